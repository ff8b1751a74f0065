# Compiler settings shared by every target. No -ffast-math and no -march=native:
# both make the sound differ between machines.

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
    set(CMAKE_C_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
    set(CMAKE_CXX_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
endif()

set(BRENNIX_SANITIZE "" CACHE STRING "Sanitizers to build with: address,undefined or thread")
if(BRENNIX_SANITIZE)
    add_compile_options(-fsanitize=${BRENNIX_SANITIZE} -fno-omit-frame-pointer -g)
    add_link_options(-fsanitize=${BRENNIX_SANITIZE})
endif()

set(CMAKE_INTERPROCEDURAL_OPTIMIZATION OFF)

# A warning in the system's own code (the core's sources, the plug-in's entry, the
# tests, the galleries and the benchmarks) fails the build. The framework's modules are
# compiled as Debian ships them, without -Werror, and their headers are system headers
# everywhere (cmake/BrennixCore.cmake), so a warning that a compiler
# finds in them stays theirs. Off for a compiler that knows warnings this one does not,
# and by default in sanitizer builds, where GCC's flow-based warnings misfire.
if(BRENNIX_SANITIZE)
    set(BRENNIX_WERROR_DEFAULT OFF)
else()
    set(BRENNIX_WERROR_DEFAULT ON)
endif()
option(BRENNIX_WERROR "Fail the build on a warning in the system's own code" ${BRENNIX_WERROR_DEFAULT})

# The system's own warning set and, with BRENNIX_WERROR, -Werror, for every source of
# <target> (a target that compiles none of the framework's module sources).
function(brennix_own_code target)
    target_link_libraries(${target} PRIVATE juce::juce_recommended_warning_flags)
    if(BRENNIX_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

# The same for the listed sources only, in a target that also compiles the framework's
# module sources.
function(brennix_own_sources)
    if(BRENNIX_WERROR)
        set_property(SOURCE ${ARGN} APPEND PROPERTY COMPILE_OPTIONS -Werror)
    endif()
endfunction()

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

# brennix_core: the framework's modules and all of the system's own code, compiled
# once. The plug-in, the standalone program, the tests and the benchmarks link it.
#
# The framework's module targets are interface libraries that add their sources to
# whatever links them, so the core links them privately and re-exports only their
# include directories and compile definitions.

file(GLOB_RECURSE BRENNIX_CORE_SOURCES CONFIGURE_DEPENDS
    "${CMAKE_SOURCE_DIR}/processor/*.cpp"
    "${CMAKE_SOURCE_DIR}/engine/*.cpp"
    "${CMAKE_SOURCE_DIR}/widgetkit/*.cpp"
    "${CMAKE_SOURCE_DIR}/uicore/*.cpp"
    "${CMAKE_SOURCE_DIR}/panels/*.cpp"
    "${CMAKE_SOURCE_DIR}/editor/*.cpp")

# The folders depend downwards only (cmake/BrennixLayers.cmake has the table): a file
# that includes from a layer above its own stops the configure step. The test
# layers.check reads the tree again at every test run, since an edited include
# does not configure again.
include(BrennixLayers)
brennix_find_upward_includes("${CMAKE_SOURCE_DIR}" BRENNIX_UPWARD_INCLUDES)
if(BRENNIX_UPWARD_INCLUDES)
    list(JOIN BRENNIX_UPWARD_INCLUDES "\n" BRENNIX_UPWARD_REPORT)
    message(FATAL_ERROR "Includes from a layer above:\n${BRENNIX_UPWARD_REPORT}")
endif()

add_library(brennix_core STATIC ${BRENNIX_CORE_SOURCES})
brennix_own_sources(${BRENNIX_CORE_SOURCES})

target_include_directories(brennix_core PUBLIC "${CMAKE_SOURCE_DIR}")

target_link_libraries(brennix_core
    PRIVATE
        juce::juce_core
        juce::juce_events
        juce::juce_data_structures
        juce::juce_graphics
        juce::juce_gui_basics
        juce::juce_gui_extra
        juce::juce_audio_basics
        juce::juce_audio_formats
        juce::juce_audio_processors
        juce::juce_audio_devices
        juce::juce_audio_utils
        juce::juce_dsp
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags
    PUBLIC
        PkgConfig::BRENNIX_SYSLIBS)

if(TARGET brennix_resources)
    target_link_libraries(brennix_core PUBLIC brennix_resources)
endif()

target_compile_definitions(brennix_core
    PUBLIC
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        # The host tests load the built bundle through the framework's own VST3
        # hosting classes, which live in the same compiled modules.
        JUCE_PLUGINHOST_VST3=1
        JUCE_MODAL_LOOPS_PERMITTED=1)

target_include_directories(brennix_core INTERFACE
    $<TARGET_PROPERTY:brennix_core,INCLUDE_DIRECTORIES>)
target_compile_definitions(brennix_core INTERFACE
    $<TARGET_PROPERTY:brennix_core,COMPILE_DEFINITIONS>)

# The framework's headers are system headers (-isystem) to the core and to everything
# that links the framework or the core: the warnings a compiler finds in them are not
# the system's own and do not fail its build.
foreach(framework_target IN ITEMS
        juce_core juce_events juce_data_structures juce_graphics juce_gui_basics juce_gui_extra
        juce_audio_basics juce_audio_formats juce_audio_processors juce_audio_devices
        juce_audio_utils juce_dsp juce_audio_plugin_client
        juce_vst3_headers juce_lilv_headers juce_ara_headers)
    if(TARGET ${framework_target})
        set(framework_includes "$<TARGET_PROPERTY:${framework_target},INTERFACE_INCLUDE_DIRECTORIES>")
        set_property(TARGET ${framework_target} APPEND PROPERTY INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${framework_includes}")
        set_property(TARGET brennix_core APPEND PROPERTY INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${framework_includes}")
    endif()
endforeach()

# Linux system libraries the framework's modules call.
find_package(Threads REQUIRED)
pkg_check_modules(BRENNIX_LINUX_LIBS REQUIRED IMPORTED_TARGET alsa freetype2 fontconfig)
target_link_libraries(brennix_core PUBLIC PkgConfig::BRENNIX_LINUX_LIBS Threads::Threads ${CMAKE_DL_LIBS})

# The plug-in, in two libraries built once and linked by the VST3, the standalone program, the
# tests and the benchmarks:
# - quorvane_engine: engine/, compiled with engine/ alone on its include path, so that nothing
#   in it can include the editor (tools/check-layers.sh checks the layers inside it);
# - Quorvane, JUCE's shared-code library: the JUCE modules and the editor (gui/), on top.

juce_add_plugin (Quorvane
    PRODUCT_NAME "Quorvane"
    COMPANY_NAME "Maelric Audio"
    BUNDLE_ID "com.maelricaudio.quorvane"
    VERSION ${PROJECT_VERSION}
    PLUGIN_MANUFACTURER_CODE Brvt
    PLUGIN_CODE Brva
    FORMATS VST3 Standalone
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT TRUE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS TRUE
    VST3_CATEGORIES Fx
    COPY_PLUGIN_AFTER_BUILD FALSE
    NEEDS_CURL FALSE
    NEEDS_WEB_BROWSER FALSE)

file (GLOB_RECURSE QUORVANE_GUI_SOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/gui/*.cpp")
target_sources (Quorvane PRIVATE ${QUORVANE_GUI_SOURCES})

# The editor's sources include each other by their path from gui/ (#include "look/ThemeColours.h").
# Private: what builds on the editor takes it through quorvane_use_shared_code.
target_include_directories (Quorvane PRIVATE "${CMAKE_SOURCE_DIR}/gui")

# JUCE's headers and the shared code's module configuration, without the JUCE module sources
# (compiled once, into Quorvane) and without the shared code's include path (the editor's).
add_library (quorvane_juce_headers INTERFACE)
target_include_directories (quorvane_juce_headers INTERFACE
    $<TARGET_PROPERTY:Quorvane,JUCE_GENERATED_SOURCES_DIRECTORY>
    $<TARGET_PROPERTY:juce::juce_audio_utils,INTERFACE_INCLUDE_DIRECTORIES>)
target_compile_definitions (quorvane_juce_headers INTERFACE $<TARGET_PROPERTY:Quorvane,COMPILE_DEFINITIONS>)
target_compile_options (quorvane_juce_headers INTERFACE $<TARGET_PROPERTY:Quorvane,COMPILE_OPTIONS>)

# The engine.
file (GLOB_RECURSE QUORVANE_ENGINE_SOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/engine/*.cpp")
add_library (quorvane_engine STATIC ${QUORVANE_ENGINE_SOURCES})

# Sources include each other by their path from engine/ (#include "dsp/SweepFilter.h").
target_include_directories (quorvane_engine PUBLIC "${CMAKE_SOURCE_DIR}/engine")
target_link_libraries (quorvane_engine PRIVATE quorvane_juce_headers)

# Nothing in the engine reads floating-point exception flags: telling the compiler so lets
# it vectorise the DSP loops that hold selects. Results stay the same (no reassociation).
if (NOT MSVC)
    target_compile_options (quorvane_engine PRIVATE -fno-trapping-math)
endif()

# The editor and the plug-in formats build on the engine; the engine in turn needs JUCE's
# compiled modules and the editor's QuorvaneProcessor::createEditor from the shared code, so
# its link (never its include path) takes Quorvane back.
target_link_libraries (Quorvane PUBLIC quorvane_engine)
target_link_libraries (quorvane_engine INTERFACE $<LINK_ONLY:Quorvane>)

if (EXISTS "${CMAKE_SOURCE_DIR}/cmake/QuorvaneResources.cmake")
    include (QuorvaneResources)
endif()

target_compile_definitions (Quorvane
    PUBLIC
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_ALSA=1
        JUCE_JACK=1
        JUCE_MODAL_LOOPS_PERMITTED=0
        JUCE_STRICT_REFCOUNTEDPOINTER=1)

target_link_libraries (Quorvane
    PRIVATE
        juce::juce_audio_utils
        juce::juce_audio_processors
        juce::juce_audio_devices
        juce::juce_audio_formats
        juce::juce_gui_extra
    PUBLIC
        PkgConfig::QUORVANE_SYSTEM_LIBS
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags)

# The Windows build reads no audio files, and its JUCE has no FLAC or Ogg Vorbis code.
if (CMAKE_SYSTEM_NAME STREQUAL "Windows")
    target_compile_definitions (Quorvane PUBLIC JUCE_USE_FLAC=0 JUCE_USE_OGGVORBIS=0)
endif()

# Everything that links the shared code (tests, benchmarks) sees JUCE's headers
# and the same module configuration.
set_target_properties (Quorvane PROPERTIES JUCE_IS_PLUGIN TRUE)

# Instrumented builds exist for the tests and fuzzers; the deliverables are built normally.
if (QUORVANE_SANITIZERS OR QUORVANE_FUZZ)
    set_target_properties (Quorvane_VST3 Quorvane_Standalone PROPERTIES EXCLUDE_FROM_ALL TRUE)
endif()

# An instrumented plug-in takes the sanitizer runtime from the host program that loads it
# (our VST3 host checks), so its own link leaves those symbols open.
if (QUORVANE_SANITIZERS AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
    target_link_options (Quorvane_VST3 PRIVATE "-Wl,-z,undefs")
endif()

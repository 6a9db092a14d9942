# Helpers for targets that use the compiled shared code without compiling JUCE again.
include_guard (GLOBAL)

# Builds on the engine alone: links it and takes its include path (engine/) and JUCE's
# headers and configuration, but not the JUCE module sources (those are compiled once, into
# the shared code) nor the editor's include path: an engine test cannot include the editor.
function (quorvane_use_engine target)
    target_link_libraries (${target} PRIVATE quorvane_engine quorvane_juce_headers)
endfunction()

# Builds on the editor too: links the shared-code library and takes its include paths (gui/
# and engine/) and JUCE configuration, but not the JUCE module sources.
function (quorvane_use_shared_code target)
    target_link_libraries (${target} PRIVATE Quorvane)
    target_include_directories (${target} PRIVATE $<TARGET_PROPERTY:Quorvane,INCLUDE_DIRECTORIES>)
    target_compile_definitions (${target} PRIVATE $<TARGET_PROPERTY:Quorvane,COMPILE_DEFINITIONS>)
    target_compile_options (${target} PRIVATE $<TARGET_PROPERTY:Quorvane,COMPILE_OPTIONS>)
endfunction()

# Runs every test of a test program on a virtual display of its own: an Xvfb started for the
# CTest run by a fixture of the given name (tests/gui/virtual-display.sh), which the program is
# run under. The program's discovered tests then need FIXTURES_REQUIRED <fixture>.
function (quorvane_run_on_virtual_display target fixture)
    set (script "${CMAKE_SOURCE_DIR}/tests/gui/virtual-display.sh")
    set (dir "${CMAKE_CURRENT_BINARY_DIR}/virtual-display")
    add_test (NAME ${fixture}.Start COMMAND "${script}" start "${dir}")
    add_test (NAME ${fixture}.Stop COMMAND "${script}" stop "${dir}")
    set_tests_properties (${fixture}.Start PROPERTIES FIXTURES_SETUP ${fixture} TIMEOUT 30)
    set_tests_properties (${fixture}.Stop PROPERTIES FIXTURES_CLEANUP ${fixture} TIMEOUT 30)
    set_target_properties (${target} PROPERTIES CROSSCOMPILING_EMULATOR "${script};run;${dir}")
endfunction()

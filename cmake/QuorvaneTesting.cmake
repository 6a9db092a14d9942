# Helpers for targets that use the compiled shared code without compiling JUCE again.
include_guard (GLOBAL)

# Links the shared-code library and takes its include paths and JUCE configuration,
# but not the JUCE module sources (those are compiled once, into the shared code).
function (quorvane_use_shared_code target)
    target_link_libraries (${target} PRIVATE Quorvane)
    target_include_directories (${target} PRIVATE $<TARGET_PROPERTY:Quorvane,INCLUDE_DIRECTORIES>)
    target_compile_definitions (${target} PRIVATE $<TARGET_PROPERTY:Quorvane,COMPILE_DEFINITIONS>)
    target_compile_options (${target} PRIVATE $<TARGET_PROPERTY:Quorvane,COMPILE_OPTIONS>)
endfunction()

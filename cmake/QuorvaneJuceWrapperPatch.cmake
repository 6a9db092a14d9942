# JUCE's VST3 wrapper, compiled from a patched copy in the build tree while the JUCE in use has
# the fault that cmake/juce-vst3-run-loops.patch mends (Linux: closing one of two open editors
# froze the other). A JUCE whose wrapper no longer has the faulty line is compiled as it ships;
# a wrapper that still has it but no longer takes the patch stops the configure step.
include_guard (GLOBAL)

set (QUORVANE_VST3_WRAPPER_PATCH "${CMAKE_CURRENT_LIST_DIR}/juce-vst3-run-loops.patch")
set (QUORVANE_VST3_WRAPPER_FAULT "hostRunLoops.erase (runLoop);")

# JUCE compiles its VST3 wrapper into the VST3 target through this interface library, from
# juce_audio_plugin_client_VST3.cpp, which includes VST3/juce_VST3_Wrapper.cpp.
get_target_property (quorvane_wrapper_sources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
set (quorvane_wrapper_unit ${quorvane_wrapper_sources})
list (FILTER quorvane_wrapper_unit INCLUDE REGEX "/juce_audio_plugin_client_VST3\\.cpp$")
if (NOT quorvane_wrapper_unit)
    message (FATAL_ERROR "JUCE's VST3 wrapper was not found among the sources of juce_audio_plugin_client_VST3: "
                         "see cmake/QuorvaneJuceWrapperPatch.cmake")
endif()

get_filename_component (quorvane_client_folder "${quorvane_wrapper_unit}" DIRECTORY)
set (quorvane_wrapper "${quorvane_client_folder}/VST3/juce_VST3_Wrapper.cpp")
set_property (DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
              "${quorvane_wrapper}" "${QUORVANE_VST3_WRAPPER_PATCH}")

file (READ "${quorvane_wrapper}" quorvane_wrapper_text)
string (FIND "${quorvane_wrapper_text}" "${QUORVANE_VST3_WRAPPER_FAULT}" quorvane_fault_at)
if (quorvane_fault_at EQUAL -1)
    message (STATUS "JUCE's VST3 wrapper keeps each editor's run loop apart: compiled as JUCE ships it")
    return()
endif()

# The copy, with Unix line ends (JUCE's own files have Windows ones), patched in a scratch folder
# and then copied where it is compiled only when it changed, so a new configure run does not
# rebuild the plug-in.
set (quorvane_copy_folder "${CMAKE_BINARY_DIR}/juce-vst3-wrapper")
set (quorvane_scratch_folder "${CMAKE_BINARY_DIR}/CMakeFiles/juce-vst3-wrapper")
file (REMOVE_RECURSE "${quorvane_scratch_folder}")
string (REPLACE "\r\n" "\n" quorvane_wrapper_text "${quorvane_wrapper_text}")
file (WRITE "${quorvane_scratch_folder}/VST3/juce_VST3_Wrapper.cpp" "${quorvane_wrapper_text}")

find_program (QUORVANE_PATCH_PROGRAM patch)
if (NOT QUORVANE_PATCH_PROGRAM)
    message (FATAL_ERROR "The patch program is needed to build JUCE's VST3 wrapper (Debian package patch)")
endif()
execute_process (
    COMMAND "${QUORVANE_PATCH_PROGRAM}" --batch --forward --fuzz=0 --no-backup-if-mismatch -p1
            -d "${quorvane_scratch_folder}" -i "${QUORVANE_VST3_WRAPPER_PATCH}"
    RESULT_VARIABLE quorvane_patch_result
    OUTPUT_VARIABLE quorvane_patch_output
    ERROR_VARIABLE quorvane_patch_output)
file (READ "${quorvane_scratch_folder}/VST3/juce_VST3_Wrapper.cpp" quorvane_wrapper_text)
string (FIND "${quorvane_wrapper_text}" "${QUORVANE_VST3_WRAPPER_FAULT}" quorvane_fault_at)
if (NOT quorvane_patch_result EQUAL 0 OR NOT quorvane_fault_at EQUAL -1)
    message (FATAL_ERROR "${quorvane_wrapper} still closes every editor's run loop when one editor closes, "
                         "and cmake/juce-vst3-run-loops.patch does not apply to it:\n${quorvane_patch_output}")
endif()

file (MAKE_DIRECTORY "${quorvane_copy_folder}/VST3")
file (COPY_FILE "${quorvane_scratch_folder}/VST3/juce_VST3_Wrapper.cpp" "${quorvane_copy_folder}/VST3/juce_VST3_Wrapper.cpp"
      ONLY_IF_DIFFERENT)
configure_file ("${quorvane_wrapper_unit}" "${quorvane_copy_folder}/juce_audio_plugin_client_VST3.cpp" COPYONLY)

# The VST3 target compiles the patched copy instead of JUCE's file. The copy's own relative
# includes ("../utility/...") resolve through JUCE's folder of the wrapper.
list (TRANSFORM quorvane_wrapper_sources REPLACE "^.*/juce_audio_plugin_client_VST3\\.cpp$"
      "${quorvane_copy_folder}/juce_audio_plugin_client_VST3.cpp")
set_property (TARGET juce_audio_plugin_client_VST3 PROPERTY INTERFACE_SOURCES "${quorvane_wrapper_sources}")
target_include_directories (juce_audio_plugin_client_VST3 INTERFACE "${quorvane_client_folder}/VST3")

message (STATUS "JUCE's VST3 wrapper: compiled from ${quorvane_copy_folder}, patched with "
                "cmake/juce-vst3-run-loops.patch")

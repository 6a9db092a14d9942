# JUCE's VST3 wrapper, compiled from a patched copy in the build tree while the JUCE in use has
# a fault that one of the patches below mends:
# - cmake/juce-vst3-run-loops.patch (Linux): closing one of two open editors froze the other;
# - cmake/juce-vst3-state-trailer.patch: a damaged or hostile size field in the private-data
#   section that the wrapper appends to the state made a restore read outside the host's buffer.
# Each patch is applied only while the wrapper still has its faulty line; a JUCE whose wrapper
# has none of them is compiled as it ships. A wrapper that still has a faulty line but no longer
# takes its patch stops the configure step.
include_guard (GLOBAL)

# Each patch, the line that only the faulty wrapper holds (no semicolons: these are CMake lists),
# and what goes wrong without it.
set (QUORVANE_VST3_WRAPPER_PATCHES juce-vst3-run-loops.patch juce-vst3-state-trailer.patch)
set (QUORVANE_VST3_WRAPPER_FAULTS
     "hostRunLoops.erase (runLoop)"
     "size -= privateDataSize + jucePrivDataIdentifierSize + sizeof (uint64)")
set (QUORVANE_VST3_WRAPPER_SYMPTOMS
     "closes every editor's run loop when one editor closes"
     "trusts the size field of the private data appended to the state")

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
set (quorvane_patch_files ${QUORVANE_VST3_WRAPPER_PATCHES})
list (TRANSFORM quorvane_patch_files PREPEND "${CMAKE_CURRENT_LIST_DIR}/")
set_property (DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
              "${quorvane_wrapper}" ${quorvane_patch_files})

# The patches whose fault this wrapper has, by their index in the lists above.
file (READ "${quorvane_wrapper}" quorvane_wrapper_text)
set (quorvane_needed_patches)
list (LENGTH QUORVANE_VST3_WRAPPER_PATCHES quorvane_patch_count)
math (EXPR quorvane_last_patch "${quorvane_patch_count} - 1")
foreach (quorvane_index RANGE ${quorvane_last_patch})
    list (GET QUORVANE_VST3_WRAPPER_FAULTS ${quorvane_index} quorvane_fault)
    string (FIND "${quorvane_wrapper_text}" "${quorvane_fault}" quorvane_fault_at)
    if (NOT quorvane_fault_at EQUAL -1)
        list (APPEND quorvane_needed_patches ${quorvane_index})
    endif()
endforeach()

if (NOT quorvane_needed_patches)
    message (STATUS "JUCE's VST3 wrapper has none of the faults that Quorvane patches: compiled as JUCE ships it")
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
set (quorvane_applied_patches)
foreach (quorvane_index ${quorvane_needed_patches})
    list (GET QUORVANE_VST3_WRAPPER_PATCHES ${quorvane_index} quorvane_patch)
    list (GET QUORVANE_VST3_WRAPPER_FAULTS ${quorvane_index} quorvane_fault)
    list (GET QUORVANE_VST3_WRAPPER_SYMPTOMS ${quorvane_index} quorvane_symptom)
    execute_process (
        COMMAND "${QUORVANE_PATCH_PROGRAM}" --batch --forward --fuzz=0 --no-backup-if-mismatch -p1
                -d "${quorvane_scratch_folder}" -i "${CMAKE_CURRENT_LIST_DIR}/${quorvane_patch}"
        RESULT_VARIABLE quorvane_patch_result
        OUTPUT_VARIABLE quorvane_patch_output
        ERROR_VARIABLE quorvane_patch_output)
    file (READ "${quorvane_scratch_folder}/VST3/juce_VST3_Wrapper.cpp" quorvane_wrapper_text)
    string (FIND "${quorvane_wrapper_text}" "${quorvane_fault}" quorvane_fault_at)
    if (NOT quorvane_patch_result EQUAL 0 OR NOT quorvane_fault_at EQUAL -1)
        message (FATAL_ERROR "${quorvane_wrapper} still ${quorvane_symptom}, "
                             "and cmake/${quorvane_patch} does not apply to it:\n${quorvane_patch_output}")
    endif()
    list (APPEND quorvane_applied_patches "cmake/${quorvane_patch}")
endforeach()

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

list (JOIN quorvane_applied_patches " and " quorvane_applied_patches)
message (STATUS "JUCE's VST3 wrapper: compiled from ${quorvane_copy_folder}, patched with "
                "${quorvane_applied_patches}")

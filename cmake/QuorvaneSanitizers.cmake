# Optional instrumented builds: QUORVANE_SANITIZERS="address,undefined" (or "thread"), and
# QUORVANE_FUZZ=ON for libFuzzer targets (clang only). Everything in the build, the JUCE
# modules included, is instrumented the same way.
set (QUORVANE_SANITIZERS "" CACHE STRING "Sanitizers to build with, e.g. address,undefined or thread")
option (QUORVANE_FUZZ "Build the libFuzzer targets (needs clang)" OFF)

if (QUORVANE_SANITIZERS)
    add_compile_options (-fsanitize=${QUORVANE_SANITIZERS} -fno-omit-frame-pointer -fno-sanitize-recover=undefined -g1)
    add_link_options (-fsanitize=${QUORVANE_SANITIZERS})
endif()

if (QUORVANE_FUZZ)
    if (NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message (FATAL_ERROR "QUORVANE_FUZZ needs clang (libFuzzer)")
    endif()
    add_compile_options (-fsanitize=fuzzer-no-link)
endif()

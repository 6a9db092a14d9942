# The Windows x64 build (cross-compiled with MinGW-w64, see cmake/MinGW-w64-x86_64.cmake).
# JUCE's CMake package and its juceaide are the host's; the image libraries JUCE needs are
# the static MinGW builds of tools/windows-deps.sh; zlib is Debian's MinGW package.
find_package (JUCE CONFIG REQUIRED PATHS /usr/lib/x86_64-linux-gnu/cmake NO_CMAKE_FIND_ROOT_PATH)
find_package (Threads REQUIRED)

set (QUORVANE_WINDOWS_DEPS "${CMAKE_BINARY_DIR}/deps/prefix" CACHE PATH
    "Prefix holding the static MinGW libpng and libjpeg (made by tools/windows-deps.sh)")

foreach (library libpng16.a libjpeg.a)
    if (NOT EXISTS "${QUORVANE_WINDOWS_DEPS}/lib/${library}")
        message (FATAL_ERROR "${QUORVANE_WINDOWS_DEPS}/lib/${library} is missing: build the Windows "
                             "dependencies first (make windows does it, or tools/windows-deps.sh)")
    endif()
endforeach()

# Under the name the Linux build gives its pkg-config libraries, so that every target links
# the same name on both platforms.
add_library (PkgConfig::QUORVANE_SYSTEM_LIBS INTERFACE IMPORTED)
set_target_properties (PkgConfig::QUORVANE_SYSTEM_LIBS PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${QUORVANE_WINDOWS_DEPS}/include"
    INTERFACE_LINK_LIBRARIES "${QUORVANE_WINDOWS_DEPS}/lib/libpng16.a;${QUORVANE_WINDOWS_DEPS}/lib/libjpeg.a;z")

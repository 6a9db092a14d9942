# JUCE from Debian's juce-modules-source, plus the system libraries its Debian
# build leaves out of the modules (it strips JUCE's bundled codec sources).
if (CMAKE_SYSTEM_NAME STREQUAL "Windows")
    include (QuorvaneWindowsDependencies)
    return()
endif()

find_package (JUCE CONFIG REQUIRED)
find_package (PkgConfig REQUIRED)
find_package (Threads REQUIRED)

pkg_check_modules (QUORVANE_SYSTEM_LIBS REQUIRED IMPORTED_TARGET
    flac vorbis vorbisfile vorbisenc ogg libpng libjpeg zlib)

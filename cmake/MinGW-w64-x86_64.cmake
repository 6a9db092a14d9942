# Cross-compiling for Windows x64 with Debian's MinGW-w64 (posix thread model).
set (CMAKE_SYSTEM_NAME Windows)
set (CMAKE_SYSTEM_PROCESSOR x86_64)

set (QUORVANE_MINGW_TRIPLE x86_64-w64-mingw32)
set (CMAKE_C_COMPILER ${QUORVANE_MINGW_TRIPLE}-gcc-posix)
set (CMAKE_CXX_COMPILER ${QUORVANE_MINGW_TRIPLE}-g++-posix)
set (CMAKE_RC_COMPILER ${QUORVANE_MINGW_TRIPLE}-windres)
set (CMAKE_AR ${QUORVANE_MINGW_TRIPLE}-ar CACHE FILEPATH "")
set (CMAKE_RANLIB ${QUORVANE_MINGW_TRIPLE}-ranlib CACHE FILEPATH "")

# Libraries and headers come from the MinGW sysroot only; programs (juceaide, ...) from the host.
set (CMAKE_FIND_ROOT_PATH /usr/${QUORVANE_MINGW_TRIPLE})
set (CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set (CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set (CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set (CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Static runtime and libraries: the plug-in and the programs import only Windows system DLLs.
set (CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set (CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set (CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

#!/usr/bin/env bash
# Succeeds when this machine can build and check the Windows pair: the MinGW-w64 compiler,
# Wine and Xvfb are installed.
for tool in x86_64-w64-mingw32-g++-posix wine Xvfb xdotool; do
    command -v "$tool" > /dev/null || exit 1
done

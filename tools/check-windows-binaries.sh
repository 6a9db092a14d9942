#!/usr/bin/env bash
# Checks the Windows deliverables without running them:
#   check-windows-binaries.sh PLUGIN_DLL PROGRAM_EXE
# - the VST3 DLL exports GetPluginFactory, InitDll and ExitDll;
# - both import only DLLs that every Windows system has (everything else is linked statically).
set -uo pipefail

objdump=x86_64-w64-mingw32-objdump
dll="${1:?VST3 DLL}"
exe="${2:?program}"
failed=0

exports="$("$objdump" -p "$dll" | awk '/\[Ordinal\/Name Pointer\] Table/ { table = 1; next }
                                       table && /^\t\[/ { print $NF; next }
                                       table { table = 0 }')"
for symbol in GetPluginFactory InitDll ExitDll; do
    if ! grep -qx "$symbol" <<< "$exports"; then
        echo "$(basename "$dll") does not export $symbol (exports: $(echo $exports))"
        failed=1
    fi
done

# Windows' own DLLs (and msvcrt, which MinGW's C runtime uses and Windows ships).
system_dlls="advapi32 comdlg32 d2d1 dwrite dxgi gdi32 imm32 kernel32 msvcrt ole32 oleaut32 shell32
             shlwapi user32 uuid version wininet winmm ws2_32 wsock32 comctl32 crypt32 dwmapi opengl32
             setupapi rpcrt4 uxtheme winspool.drv ntdll bcrypt iphlpapi"
for binary in "$dll" "$exe"; do
    imports="$("$objdump" -p "$binary" | awk '/DLL Name:/ { print tolower($3) }')"
    if [ -z "$imports" ]; then
        echo "$(basename "$binary"): no import table found"
        failed=1
    fi
    for import in $imports; do
        name="${import%.dll}"
        if ! grep -qw -- "$name" <<< "$system_dlls"; then
            echo "$(basename "$binary") imports $import, which Windows does not ship (not linked statically?)"
            failed=1
        fi
    done
done

if [ $failed -eq 0 ]; then
    echo "exports: $(echo $exports); imports: Windows system DLLs only"
fi
exit $failed

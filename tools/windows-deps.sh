#!/usr/bin/env bash
# Builds the static MinGW-w64 libpng and libjpeg that JUCE's image code needs on Windows
# (Debian ships neither for MinGW, and its JUCE leaves out the bundled copies).
#
#   tools/windows-deps.sh DEPS_DIR TOOLCHAIN_FILE
#
# The sources are Debian's own source packages, fetched with `apt-get source` through a
# deb-src list private to DEPS_DIR (the system's apt sources are not touched). The result
# is installed into DEPS_DIR/prefix and kept: a later run with the same recipe does nothing.
set -euo pipefail

deps_dir="$(mkdir -p "$1" && cd "$1" && pwd)"
toolchain="$(cd "$(dirname "$2")" && pwd)/$(basename "$2")"
prefix="$deps_dir/prefix"
stamp="$prefix/.recipe"
source_packages=(libjpeg-turbo libpng1.6)

# The recipe is this script plus the toolchain file: when either changes, build again.
recipe="$(cat "${BASH_SOURCE[0]}" "$toolchain" | sha256sum | cut -d' ' -f1)"

exec 9> "$deps_dir/.lock"
flock 9

if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$recipe" ]; then
    exit 0
fi

echo "Building static libjpeg and libpng for Windows into $prefix"
rm -rf "$prefix" "$deps_dir/src" "$deps_dir/build"
mkdir -p "$deps_dir/apt/lists/partial" "$deps_dir/apt/cache/archives/partial" \
         "$deps_dir/apt/sources.list.d" "$deps_dir/src" "$deps_dir/build"

# A deb-src twin of every Debian archive entry in the system's sources (same URIs, suites,
# components and keys).
{
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        awk 'BEGIN { RS = ""; FS = "\n" }
             {
                 keep = 0
                 for (i = 1; i <= NF; i++)
                     if ($i ~ /^URIs:/ && $i ~ /\/debian(-security)?\/?([ \t]|$)/) keep = 1
                 if (! keep) next
                 for (i = 1; i <= NF; i++)
                 {
                     if ($i ~ /^#/ || $i ~ /^Enabled:/) continue
                     if ($i ~ /^Types:/) print "Types: deb-src"; else print $i
                 }
                 print ""
             }' "$f"
    done
} > "$deps_dir/apt/sources.list.d/debian-src.sources"

{
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] || continue
        awk '$1 == "deb" && $0 ~ /\/debian(-security)?\/? / { $1 = "deb-src"; print }' "$f"
    done
} > "$deps_dir/apt/sources.list"

if [ ! -s "$deps_dir/apt/sources.list.d/debian-src.sources" ] && [ ! -s "$deps_dir/apt/sources.list" ]; then
    echo "No Debian archive found in the apt sources: cannot fetch ${source_packages[*]}" >&2
    exit 1
fi

apt_options=(
    -o "Dir::Etc::SourceList=$deps_dir/apt/sources.list"
    -o "Dir::Etc::SourceParts=$deps_dir/apt/sources.list.d"
    -o "Dir::State::Lists=$deps_dir/apt/lists"
    -o "Dir::Cache=$deps_dir/apt/cache"
    -o "Dir::Cache::pkgcache="
    -o "Dir::Cache::srcpkgcache="
    -o "APT::Sandbox::User=root"
    -o "Debug::NoLocking=1"
)

apt-get "${apt_options[@]}" -q update > "$deps_dir/apt/update.log" 2>&1 \
    || { cat "$deps_dir/apt/update.log" >&2; exit 1; }
# The newest source version first; when its files cannot be fetched (a mirror may carry the
# index of an update but not its files), the next older one.
fetch_source()
{
    local package="$1" version dir="$deps_dir/src/$1"
    mkdir -p "$dir"
    (cd "$dir" && apt-get "${apt_options[@]}" -q source "$package") >> "$deps_dir/apt/source.log" 2>&1 \
        && return 0
    for version in $(apt-cache "${apt_options[@]}" showsrc "$package" 2> /dev/null \
                         | awk '/^Version:/ { print $2 }' | sort -V -r -u); do
        rm -rf "$dir" && mkdir -p "$dir"
        (cd "$dir" && apt-get "${apt_options[@]}" -q source "$package=$version") \
            >> "$deps_dir/apt/source.log" 2>&1 && return 0
    done
    cat "$deps_dir/apt/source.log" >&2
    echo "Could not fetch the source package $package" >&2
    return 1
}

for package in "${source_packages[@]}"; do
    fetch_source "$package"
done

source_dir()
{
    find "$deps_dir/src/$1" -mindepth 1 -maxdepth 1 -type d -name "$1-*" | head -n 1
}

launcher=()
if command -v ccache > /dev/null; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

# Configures one library and builds only its static library target (no tools, no tests).
build_static()
{
    local name="$1" src="$2" target="$3"
    shift 3
    cmake -S "$src" -B "$deps_dir/build/$name" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DCMAKE_POSITION_INDEPENDENT_CODE=ON \
        "${launcher[@]}" "$@" > "$deps_dir/build/$name.log" 2>&1 \
        && cmake --build "$deps_dir/build/$name" --target "$target" >> "$deps_dir/build/$name.log" 2>&1 \
        || { tail -n 40 "$deps_dir/build/$name.log" >&2; exit 1; }
}

mkdir -p "$prefix/include" "$prefix/lib"

jpeg_src="$(source_dir libjpeg-turbo)"
build_static jpeg "$jpeg_src" jpeg-static \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF -DWITH_JAVA=OFF
cp "$deps_dir/build/jpeg/libjpeg.a" "$prefix/lib/"
cp "$deps_dir/build/jpeg/jconfig.h" "$prefix/include/"
# JUCE includes jpeglib.h with JPEG_INTERNALS defined, which pulls in jpegint.h.
cp "$jpeg_src/jpeglib.h" "$jpeg_src/jmorecfg.h" "$jpeg_src/jerror.h" "$jpeg_src/jpegint.h" "$prefix/include/"

# JUCE names jpeglibNamespace::boolean (it includes jpeglib.h inside a namespace, after
# <windows.h>), but the Windows jconfig.h leaves `boolean` out once the Windows headers
# have declared it. Make jconfig.h declare it always, as the type the library was built with.
jconfig="$prefix/include/jconfig.h"
awk '/^#ifndef __RPCNDR_H__/ { skip_endif = 1; next }
     skip_endif && /^#endif/ { skip_endif = 0; next }
     { print }' "$jconfig" > "$jconfig.new"
mv "$jconfig.new" "$jconfig"
if ! grep -q '^typedef unsigned char boolean;' "$jconfig"; then
    echo "jconfig.h of $jpeg_src does not declare boolean as expected" >&2
    exit 1
fi

png_src="$(source_dir libpng1.6)"
build_static png "$png_src" png_static \
    -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF
cp "$deps_dir/build/png/libpng16.a" "$prefix/lib/"
cp "$png_src/png.h" "$png_src/pngconf.h" "$deps_dir/build/png/pnglibconf.h" "$prefix/include/"

for lib in libjpeg.a libpng16.a; do
    [ -f "$prefix/lib/$lib" ] || { echo "missing $prefix/lib/$lib after the build" >&2; exit 1; }
done

# Sources and intermediate files are not needed any more; the prefix stays.
rm -rf "$deps_dir/src" "$deps_dir/build" "$deps_dir/apt"
echo "$recipe" > "$stamp"

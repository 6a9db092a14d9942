#!/usr/bin/env bash
# Checks that the includes inside engine/ run down its layers and never leave it:
#   dsp -> capture -> gesture -> state -> midi -> the processor at engine/'s root,
# each layer including only itself and the layers before it in that list. (That engine/ never
# includes the editor the build checks itself: gui/ is not on the engine's include path.)
# Prints every include that goes up, or out of engine/, and fails when there is one.
#
#   tools/check-layers.sh [ENGINE_FOLDER]    (default: engine/ beside this script)

set -u

engine="${1:-$(dirname "$0")/../engine}"
layers=(dsp capture gesture state midi root)

rank_of() {
    local i
    for i in "${!layers[@]}"; do
        [ "${layers[$i]}" = "$1" ] && echo "$i" && return
    done
    echo -1
}

# The layer of a header as an engine source names it: "dsp/SweepFilter.h" is in dsp; a bare
# name is the including file's own folder when the header is there, engine/'s root otherwise.
layer_of_include() {
    local include="$1" own_folder="$2"
    case "$include" in
        */*) echo "${include%%/*}" ;;
        *) if [ "$own_folder" != root ] && [ -e "$own_folder/$include" ]; then echo "$own_folder"; else echo root; fi ;;
    esac
}

failures=0
cd "$engine" || exit 2

while IFS= read -r file; do
    folder=$(dirname "$file")
    folder=${folder#./}
    [ "$folder" = . ] && folder=root
    own_rank=$(rank_of "$folder")
    if [ "$own_rank" -lt 0 ]; then
        echo "engine/$file: engine/$folder/ is not one of the layers (${layers[*]}): add it to tools/check-layers.sh"
        failures=$((failures + 1))
        continue
    fi

    while IFS=: read -r line include; do
        if [[ "$include" == *..* ]]; then
            echo "engine/$file:$line: includes \"$include\", outside engine/"
            failures=$((failures + 1))
            continue
        fi
        target=$(layer_of_include "$include" "$folder")
        target_rank=$(rank_of "$target")
        if [ "$target_rank" -lt 0 ]; then
            echo "engine/$file:$line: includes \"$include\", which is in no layer of engine/"
            failures=$((failures + 1))
        elif [ "$target_rank" -gt "$own_rank" ]; then
            echo "engine/$file:$line: includes \"$include\": $target is a layer above $folder" \
                 "(from the bottom: ${layers[*]})"
            failures=$((failures + 1))
        fi
    done < <(grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" | sed 's/^\([0-9]*\):[^"]*"\([^"]*\)".*/\1:\2/')
done < <(find . -name '*.h' -o -name '*.cpp' | sed 's#^\./##' | sort)

if [ "$failures" -gt 0 ]; then
    echo "$failures include(s) run against the engine's layers"
    exit 1
fi
echo "The engine's includes run down its layers (${layers[*]})"

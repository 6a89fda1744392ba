#!/usr/bin/env bash
# Fails when an include points up the layers (see ARCHITECTURE.md):
#   platform/ <- core/ <- the features <- shell/ <- app/
# A folder may include its own headers and those of the layers below it.
# Among the features only the uses listed in feature_uses are allowed:
# any other include from one feature into another fails as well.
# Usage: check-layers.sh [ROOT]
set -euo pipefail
root=${1:-"$(dirname "$0")/.."}
cd "$root"

rank() {
    case $1 in
    platform) echo 0 ;;
    core) echo 1 ;;
    assist | editor | generators | preview | dictedit) echo 2 ;;
    shell) echo 3 ;;
    app) echo 4 ;;
    *) echo 9 ;;   # tests/, bench/ or anything else: never included by the program
    esac
}

is_feature() {
    case $1 in
    assist | editor | generators | preview | dictedit) return 0 ;;
    *) return 1 ;;
    esac
}

# The includes between features that exist on purpose: "from:to".
feature_uses=" editor:assist editor:generators dictedit:assist "

bad=0
for dir in platform core assist editor generators preview dictedit shell app; do
    [ -d "$dir" ] || continue
    mine=$(rank "$dir")
    # Quoted includes that name a folder: #include "folder/File.h"
    while IFS= read -r hit; do
        [ -n "$hit" ] || continue
        target=${hit#*#include \"}
        target=${target%%/*}
        [ "$target" = "$dir" ] && continue
        if is_feature "$dir" && is_feature "$target"; then
            if [[ "$feature_uses" != *" $dir:$target "* ]]; then
                echo "layers: ${hit%%:#*} includes ${target}/ from ${dir}/, a use between features not allowed" >&2
                bad=1
            fi
        elif [ "$(rank "$target")" -gt "$mine" ]; then
            echo "layers: ${hit%%:#*} includes ${target}/ from ${dir}/" >&2
            bad=1
        fi
    done < <(grep -rnoE --include='*.cpp' --include='*.h' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"/]+/' "$dir" \
                 | sed -E 's/:[[:space:]]*#[[:space:]]*include[[:space:]]*"/:#include "/' || true)
done
if [ "$bad" -ne 0 ]; then
    echo "layers: an include points up or between features not meant to meet; features reach the main window through core/MainHost.h" >&2
    exit 1
fi
echo "layers: every include points down"

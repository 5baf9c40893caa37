#!/usr/bin/env bash
# Checks the committed help files: both exist, are compiled help archives ("ITSF"
# signature) and hold every page, the style sheet, the button pictures and the
# table of contents of their project. Lists the archive with enum_chmLib
# (libchm-bin) when it is installed; otherwise looks for the names in the
# archive's directory, which stores them uncompressed.
# Usage: check.sh [CHM_DIR]
#   CHM_DIR: where the two .chm files are (default: the folder of this script, which
#   also holds the page sources the expected names are taken from); pass a build
#   tree's or an install's help folder to check the copies there, and there also the
#   HTML pages (en/, zh/) the program opens where no viewer of compiled help is.
set -uo pipefail

help_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
chm_dir="${1:-$help_dir}"
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# check_chm FILE PROJECT_DIR HHC: every name the project's [FILES] section lists,
# plus its contents file, must be inside FILE.
check_chm() {
    local chm="$1" src="$2" hhc="$3"
    if [ ! -s "$chm" ]; then
        fail "$chm is missing or empty"
        return
    fi
    if [ "$(head -c 4 "$chm")" != "ITSF" ]; then
        fail "$chm does not start with the ITSF signature, so it is no compiled help file"
        return
    fi

    local hhp
    hhp="$(ls "$src"/*.hhp)"
    local -a wanted=("$hhc")
    mapfile -t -O 1 wanted < <(sed -n '/^\[FILES\]/,/^\[/{/^\[/d;/^[[:space:]]*$/d;p}' "$hhp" | tr -d '\r')
    # and every button picture the pages show
    mapfile -t -O "${#wanted[@]}" wanted < <(grep -oh 'img/[0-9]*\.png' "$src"/*.html | sort -u)
    if [ "${#wanted[@]}" -lt 3 ]; then
        fail "$hhp lists no pages"
        return
    fi

    local listing="" name before=$failures
    if command -v enum_chmLib >/dev/null 2>&1; then
        listing="$(enum_chmLib "$chm" 2>&1)" || { fail "enum_chmLib cannot read $chm: $listing"; return; }
        for name in "${wanted[@]}"; do
            grep -q "[[:space:]]/$name\$" <<<"$listing" || fail "$chm lacks /$name (enum_chmLib listing)"
        done
    else
        for name in "${wanted[@]}"; do
            grep -qaF "/$name" "$chm" || fail "$chm lacks /$name (directory search)"
        done
    fi
    [ "$failures" -eq "$before" ] || return
    echo "ok: $chm ($(stat -c %s "$chm") bytes, ${#wanted[@]} names checked)"
}

# check_pages LANG: CHM_DIR/LANG holds every page of the language, the style sheet and
# each picture the pages show.
check_pages() {
    local lang="$1" name before=$failures
    local -a wanted=(style.css)
    mapfile -t -O 1 wanted < <(cd "$help_dir/$lang" && ls ./*.html | sed 's|^\./||')
    mapfile -t -O "${#wanted[@]}" wanted < <(grep -oh 'img/[0-9]*\.png' "$help_dir/$lang"/*.html | sort -u)
    for name in "${wanted[@]}"; do
        [ -s "$chm_dir/$lang/$name" ] || fail "$chm_dir/$lang lacks $name"
    done
    [ "$failures" -eq "$before" ] && echo "ok: $chm_dir/$lang (${#wanted[@]} files: pages, style sheet, pictures)"
}

check_chm "$chm_dir/Quillory_Help_EN.chm" "$help_dir/en" Quillory_Help_EN.hhc
check_chm "$chm_dir/Quillory.chm" "$help_dir/zh" Quillory.hhc
if [ "$(realpath "$chm_dir")" != "$help_dir" ]; then
    check_pages en
    check_pages zh
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures help check(s) failed" >&2
    exit 1
fi

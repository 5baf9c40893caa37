#!/usr/bin/env bash
# Compiles the help pages into the two help files the program opens:
#   help/Quillory.chm          (Simplified Chinese, from help/zh)
#   help/Quillory_Help_EN.chm  (English, from help/en)
# The results are committed, so a build never needs the compiler; run this after
# changing a page and commit the .chm files with it.
set -euo pipefail

help_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
art_dir="$help_dir/../skin/art/png"

if ! command -v chmcmd >/dev/null 2>&1; then
    echo "chmcmd not found; installing fp-utils (about 250 MB)" >&2
    if [ "$(id -u)" -eq 0 ]; then
        DEBIAN_FRONTEND=noninteractive apt-get install -y fp-utils
    else
        sudo DEBIAN_FRONTEND=noninteractive apt-get install -y fp-utils
    fi
fi

stage_root="$(mktemp -d)"
trap 'rm -rf "$stage_root"' EXIT

# compile LANG PROJECT [CODEPAGE]: stage the pages with the shared style sheet and the button
# pictures they show, compile, and move the result next to this script.
compile() {
    local lang="$1" project="$2" codepage="${3:-}"
    local stage="$stage_root/$lang"
    mkdir -p "$stage/img"
    cp "$help_dir/$lang"/* "$stage/"
    cp "$help_dir/style.css" "$stage/"

    local pic
    for pic in $(grep -oh 'img/[0-9]*\.png' "$stage"/*.html | sort -u); do
        if [ ! -f "$art_dir/${pic#img/}" ]; then
            echo "error: $lang pages show $pic, but $art_dir/${pic#img/} does not exist" >&2
            exit 1
        fi
        cp "$art_dir/${pic#img/}" "$stage/$pic"
        printf '%s\n' "$pic" >> "$stage/$project"
    done

    # Viewers read the contents file as it is stored, in the code page of the
    # project's language, whatever charset it declares: hand it over in that code
    # page. The index stays UTF-8: chmcmd turns it into the archive's binary keyword
    # index (UTF-16), which is what viewers show, and it reads its input as UTF-8.
    if [ -n "$codepage" ]; then
        local f
        for f in "$stage"/*.hhc "$stage/$project"; do
            if ! iconv -f UTF-8 -t "$codepage" "$f" > "$f.converted"; then
                echo "error: $lang/$(basename "$f") holds text that $codepage cannot hold" >&2
                exit 1
            fi
            sed -i "s/charset=UTF-8/charset=$codepage/" "$f.converted"
            mv "$f.converted" "$f"
        done
    fi

    local output
    output="$(sed -n 's/^Compiled file=//p' "$stage/$project" | tr -d '\r')"
    (cd "$stage" && chmcmd --verbosity 1 "$project")
    if [ ! -s "$stage/$output" ]; then
        echo "error: chmcmd left no $output for $lang/$project" >&2
        exit 1
    fi
    # The compiler stamps a note naming another maker's tool into the archive's
    # uncompressed stamp file; overwrite that line in place with one of the same
    # length, so the archive's offsets stay valid.
    perl -0777 -pi -e 's{This archive was not made by [^\r\n]*}{
        my $t = "Compiled with the Free Pascal chm package.";
        length($t) <= length($&) ? $t . (" " x (length($&) - length($t))) : $&
    }e' "$stage/$output"
    mv "$stage/$output" "$help_dir/$output"
    echo "wrote $help_dir/$output ($(stat -c %s "$help_dir/$output") bytes)"
}

compile en Quillory_Help_EN.hhp
compile zh Quillory.hhp GB2312

"$help_dir/check.sh"

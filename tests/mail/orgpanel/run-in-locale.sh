#!/usr/bin/env bash
# Runs a GUI test program under a locale whose file names are not UTF-8.
# Where the system lacks the locale, it is generated once into a folder of
# the test's own (LOCPATH) with localedef; where it cannot be, the test is
# skipped (exit 77) with the reason.
# Usage: run-in-locale.sh <locale, e.g. zh_CN.GB18030> <locale folder>
#                         <gui-test.sh> <its arguments...>
set -uo pipefail
name=$1
folder=$2
shift 2
language=${name%%.*}
charmap=${name#*.}

takes() { [ "$(LC_ALL=$name locale charmap 2>/dev/null)" = "$charmap" ]; }

if ! takes; then
  export LOCPATH=$folder
  if ! takes; then
    if ! command -v localedef >/dev/null; then
      echo "skipped: the locale $name is not installed and localedef is missing" >&2
      exit 77
    fi
    mkdir -p "$folder"
    localedef -i "$language" -f "$charmap" "$folder/$name" >/dev/null 2>&1
    if ! takes; then
      echo "skipped: the locale $name could not be generated (no $language source or $charmap charmap)" >&2
      exit 77
    fi
  fi
fi
export LANG=$name LC_ALL=$name
unset LANGUAGE
exec bash "$@"

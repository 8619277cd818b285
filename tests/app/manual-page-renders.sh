#!/bin/sh
# manual-page-renders.sh PAGE: formats the manual page as man(1) shows it and fails, printing
# them, on any warning of the formatter (what lintian reports of a page).
set -eu
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$1" 2>&1 >/dev/null)
if [ -n "$warnings" ]; then
    printf '%s\n' "$warnings"
    exit 1
fi
LC_ALL=C.UTF-8 MANWIDTH=80 man -E UTF-8 -l "$1" | grep -q .

#!/usr/bin/env bash
# Makes the Windows edition's icon, tavelin.ico, from the drawing resources/tavelin.xpm (32×32)
# with ImageMagick (package imagemagick), in the sizes Windows asks of an application icon, and
# the same pictures one per file, icons/tavelin-SIZE.png, for the Linux package's hicolor theme.
# The 256-pixel image is the drawing with each pixel made an 8×8 square; 48, 24 and 16 are that
# image made smaller; 32 is the drawing itself. Run it after changing the drawing and commit the
# result (tavelin.png, the Linux window's icon, is `convert tavelin.xpm PNG8:tavelin.png`).
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
convert tavelin.xpm -filter point -resize 256x256 -strip PNG32:"$work/256.png"
for size in 48 24 16; do
    convert "$work/256.png" -filter Lanczos -resize "${size}x${size}" -strip PNG32:"$work/$size.png"
done
convert tavelin.xpm -strip PNG32:"$work/32.png"
convert "$work/256.png" "$work/48.png" "$work/32.png" "$work/24.png" "$work/16.png" tavelin.ico
for size in 256 48 32 24 16; do
    cp "$work/$size.png" "icons/tavelin-$size.png"
done

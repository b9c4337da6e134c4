#!/usr/bin/env bash
# Draws the program's pictures with ImageMagick and writes them to
# app/resources/: the logo (267x116 RGBA PNG with sRGB, gAMA and pHYs chunks),
# the icon as PNGs in 256, 128, 48, 32, 24 and 16 pixels, and the Windows icon
# file holding the five below 256 as 32-bit bitmaps with alpha, largest first.
# app/resources/icon.svg is the same drawing as vectors, kept by hand.
# The results are committed; run this only to change the pictures.
# Needs: tools/deps.sh pictures
set -euo pipefail
cd "$(dirname "$0")/.."
out=app/resources
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

bold=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
book=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf

# Palette, taken from the tester's own colours.
body='#3b3f62'     # the keycap's sides (the blue of the special keys, lighter)
border='#141626'
face_top='#5b6090'
face_bottom='#464a72'
green='#44ff44'    # the read-outs' green
text='#f2f2f2'

# PNG settings: 8-bit RGBA, not interlaced, 96 dpi, no time stamps or comments
# (so the files only change when the drawing does).
png_out=(-define png:color-type=6 -define png:bit-depth=8 -interlace none
         -define png:exclude-chunks=bKGD,cHRM,date,tIME,tEXt,zTXt,iTXt
         -units PixelsPerCentimeter -density 37.79)

round_() { awk "BEGIN { printf \"%d\", ($1) + 0.5 }"; }

# keycap SIZE FILE: the icon, a keycap seen from above with a green "T" on it.
# The T is made of whole-pixel rectangles so it stays sharp at 16 pixels.
keycap() {
  local s=$1 file=$2
  local m=$((s - 1))
  local r; r=$(round_ "$s * 0.18")
  local bw=$(( s >= 64 ? s / 32 : 1 ))
  local fx fy fb; fx=$(round_ "$s * 0.12"); fy=$(round_ "$s * 0.08"); fb=$(round_ "$s * 0.22")
  local tx ty tw sw sb
  tx=$(round_ "$s * 0.27"); ty=$(round_ "$s * 0.2")
  tw=$(round_ "$s * 0.14"); (( tw < 2 )) && tw=2
  sw=$(( 2 * $(round_ "$s * 0.08") )); (( sw < 2 )) && sw=2
  sb=$(round_ "$s * 0.3")
  local half=$(( bw / 2 ))
  convert -size "${s}x${s}" xc:none \
    -fill "$body" -stroke "$border" -strokewidth "$bw" \
    -draw "roundrectangle $half,$half $((m - half)),$((m - half)) $r,$r" \
    \( -size "$((s - 2 * fx))x$((s - fy - fb))" gradient:"$face_top-$face_bottom" \
       \( +clone -alpha extract -threshold -1 -fill black -colorize 100 -fill white \
          -draw "roundrectangle 0,0 $((s - 2 * fx - 1)),$((s - fy - fb - 1)) $((r * 7 / 10)),$((r * 7 / 10))" \) \
       -alpha off -compose copy_opacity -composite \) \
    -geometry "+$fx+$fy" -compose over -composite \
    +antialias -stroke none -fill "$green" \
    -draw "rectangle $tx,$ty $((m - tx)),$((ty + tw - 1))" \
    -draw "rectangle $(((s - sw) / 2)),$ty $(((s + sw) / 2 - 1)),$((m - sb))" \
    "${png_out[@]}" "$file"
}

sizes=(128 48 32 24 16)
for s in 256 "${sizes[@]}"; do keycap "$s" "$out/icon-$s.png"; done

# The logo: the keycap beside the product's name, a green rule and a tag
# line, on a transparent ground made for the dark backdrop.
keycap 72 "$work/cap.png"
name=(-font "$bold" -pointsize 28 -kerning -1)
convert -size 267x116 xc:none \
  \( -size 267x116 xc:none "${name[@]}" -fill '#000000c0' -annotate +95+58 'TASTOMAT' -blur 0x2 \) \
  -compose over -composite \
  \( "$work/cap.png" -background '#000000' -shadow 60x2+1+2 \) -geometry +11+24 -composite \
  "$work/cap.png" -geometry +10+22 -composite \
  "${name[@]}" -fill "$text" -annotate +94+56 'TASTOMAT' \
  -fill "$green" -draw 'rectangle 95,64 256,65' \
  -font "$book" -pointsize 12 -kerning 3.4 -fill '#b8b8b8' -annotate +95+84 'KEYBOARD TESTER' \
  "${png_out[@]}" "$work/logo.png"

# ImageMagick writes gAMA and pHYs but no sRGB chunk for a drawn image: add
# one (rendering intent perceptual) right after IHDR.
python3 - "$work/logo.png" "$out/logo.png" <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
ihdr_end = 8 + 8 + 13 + 4
body = b'sRGB' + bytes([0])
chunk = struct.pack('>I', 1) + body + struct.pack('>I', zlib.crc32(body))
open(sys.argv[2], 'wb').write(data[:ihdr_end] + chunk + data[ihdr_end:])
PY

# Windows icon: ImageMagick stores images under 256 pixels as bitmaps, with
# 32 bits per pixel when they carry alpha.
icons=()
for s in "${sizes[@]}"; do icons+=("$out/icon-$s.png"); done
convert "${icons[@]}" "$out/tastomat.ico"

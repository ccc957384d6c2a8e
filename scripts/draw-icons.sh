#!/usr/bin/env bash
# Draws the PNG icons of resources/res/icons from their vector sources in
# resources/icons-src (and those of resources/res/<folder> from
# resources/icons-src/<folder>): every "$Role$" placeholder takes the role's authoring
# colour (the colours the icon engine recolours from), and rsvg-convert
# renders the drawing at its own size. Run after editing a source; the PNGs
# are committed. Needs librsvg2-bin.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
src="$root/resources/icons-src"
out="$root/resources/res/icons"

# The authoring palette: role and colour, one pair a line.
palette=(
  IconBase '#888888'
  IconForeground '#000000'
  IconForegroundAlt '#181818'
  IconForegroundContrast '#8e1827'
  IconUIBase '#ffffff'
  IconUIFrame '#a9acb0'
  IconHighlight '#00e1ff'
  IconInfo '#00ff00'
  IconQuestion '#170000'
  IconWarning '#db9b11'
  IconCritical '#ff0000'
  IconSuccess '#00b61d'
)

substitutions=()
for ((i = 0; i < ${#palette[@]}; i += 2)); do
  substitutions+=(-e "s/\\\$${palette[i]}\\\$/${palette[i + 1]}/g")
done

draw() {
  local source="$1" target="$2"
  sed "${substitutions[@]}" "$source" | rsvg-convert --format=png --output="$target"
  echo "drew ${target#"$root/"}"
}

for source in "$src"/*.vsv; do
  draw "$source" "$out/$(basename "$source" .vsv).png"
done
for folder in "$src"/*/; do
  [ -d "$folder" ] || continue
  name="$(basename "$folder")"
  mkdir -p "$root/resources/res/$name"
  for source in "$folder"*.vsv; do
    draw "$source" "$root/resources/res/$name/$(basename "$source" .vsv).png"
  done
done

#!/usr/bin/env bash
# Draws the PNG icons of resources/res/icons from their vector sources in
# resources/icons-src: every "$Role$" placeholder takes the role's authoring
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

for source in "$src"/*.vsv; do
  name="$(basename "$source" .vsv)"
  sed "${substitutions[@]}" "$source" | rsvg-convert --format=png --output="$out/$name.png"
  echo "drew $name.png"
done

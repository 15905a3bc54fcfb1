#!/usr/bin/env bash
# Fetches the vector art the picture library is made from and unpacks it into plain SVG files.
#   tools/content/fetch-sources.sh [SOURCE_DIR]
# SOURCE_DIR (default .cache/content-sources/svg) then holds
#   fluent-emoji-flat/NAME.svg  the flat emoji set (MIT, Microsoft Corporation)
#   twemoji/NAME.svg  the Twemoji graphics (CC-BY 4.0, Twitter and other contributors)
#   catalog.json      per set: icon name -> category and title
#   LICENSE-fluent-emoji-flat.txt, LICENSE-twemoji.txt
# The npm packages live in .cache/content-sources/npm, which git ignores.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
CACHE="$ROOT/.cache/content-sources"
SOURCE_DIR="${1:-$CACHE/svg}"
NPM_DIR="$CACHE/npm"

FLUENT_PKG="@iconify-json/fluent-emoji-flat@1.2.6"
TWEMOJI_PKG="@twemoji/svg@15.0.0"

mkdir -p "$NPM_DIR"
if [ ! -f "$NPM_DIR/package.json" ]; then
  printf '{ "name": "pixelgem-content-sources", "private": true }\n' > "$NPM_DIR/package.json"
fi
npm install --prefix "$NPM_DIR" --no-audit --no-fund --ignore-scripts --save-exact \
  "$FLUENT_PKG" "$TWEMOJI_PKG" >/dev/null

MODULES="$NPM_DIR/node_modules"
mkdir -p "$SOURCE_DIR/fluent-emoji-flat" "$SOURCE_DIR/twemoji"

# The iconify set keeps each icon's inner SVG markup as a "body" with a shared view box. Besides the
# SVG files this writes catalog.json: for each set, icon name -> { category, title }.
node - "$MODULES/@iconify-json/fluent-emoji-flat" "$MODULES/@twemoji/svg" "$SOURCE_DIR" <<'JS'
const fs = require('fs');
const path = require('path');
const [fluentDir, twemojiDir, outDir] = process.argv.slice(2);
const set = JSON.parse(fs.readFileSync(path.join(fluentDir, 'icons.json'), 'utf8'));
const meta = JSON.parse(fs.readFileSync(path.join(fluentDir, 'metadata.json'), 'utf8'));
const chars = JSON.parse(fs.readFileSync(path.join(fluentDir, 'chars.json'), 'utf8'));
const category = {};
for (const [cat, names] of Object.entries(meta.categories || {})) for (const n of names) category[n] = cat;
const catalog = { "fluent-emoji-flat": {}, twemoji: {} };
const defW = set.width || 16, defH = set.height || 16;
for (const [name, icon] of Object.entries(set.icons || {})) {
  if (!/^[a-z0-9-]+$/.test(name) || !icon || typeof icon.body !== 'string') continue;
  const w = icon.width || defW, h = icon.height || defH;
  const l = icon.left || 0, t = icon.top || 0;
  const svg = `<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" ` +
              `width="${w}" height="${h}" viewBox="${l} ${t} ${w} ${h}">${icon.body}</svg>\n`;
  fs.writeFileSync(path.join(outDir, "fluent-emoji-flat", name + '.svg'), svg);
  catalog["fluent-emoji-flat"][name] = { category: category[name] || '', title: name };
}
// Twemoji files are named by code points; the emoji's name and category come from the other set.
const byCode = {};
for (const [code, name] of Object.entries(chars)) byCode[code.replace(/-fe0f/g, '')] = name;
for (const file of fs.readdirSync(twemojiDir)) {
  const m = /^([0-9a-f-]+)\.svg$/.exec(file);
  if (!m) continue;
  fs.copyFileSync(path.join(twemojiDir, file), path.join(outDir, 'twemoji', file));
  const title = byCode[m[1].replace(/-fe0f/g, '')] || '';
  catalog.twemoji[m[1]] = { category: category[title] || '', title };
}
fs.writeFileSync(path.join(outDir, 'catalog.json'), JSON.stringify(catalog, null, 1) + '\n');
console.log(`fluent: ${Object.keys(catalog["fluent-emoji-flat"]).length} icons, twemoji: ${Object.keys(catalog.twemoji).length} graphics`);
JS

# Neither package carries the art's licence text; the repository keeps them.
cp "$ROOT/assets/licenses/fluent-emoji-flat-MIT.txt" "$SOURCE_DIR/LICENSE-fluent-emoji-flat.txt"
cp "$ROOT/assets/licenses/twemoji-CC-BY-4.0.txt" "$SOURCE_DIR/LICENSE-twemoji.txt"
echo "sources in $SOURCE_DIR"

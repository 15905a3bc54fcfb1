#!/usr/bin/env bash
# Builds the Debian packages from a built tree (pixelgem, the game; pixelgem-tools, the tool),
# checks them with lintian, unpacks them into a scratch root (dpkg -x, no install on this machine)
# and checks what a player's machine would get: runtime dependencies only, each package with just
# the libraries of its own program, every file in its standard place, valid desktop and AppStream
# files, one version everywhere, and an installed game that starts headless and finds its shipped
# content without PIXELGEM_ASSETS.
#   PackageTest.sh BUILD_DIR APP_ID VERSION
set -euo pipefail
build=$1
app=$2
version=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1) || { cat "$scratch/cpack.log"; fail "cpack"; }
game_deb=$(ls "$scratch"/out/pixelgem_*.deb)
tools_deb=$(ls "$scratch"/out/pixelgem-tools_*.deb)
for deb in "$game_deb" "$tools_deb"; do echo "package: $(basename "$deb") ($(du -h "$deb" | cut -f1))"; done

# Debian's own checks: no error and no warning on either package.
lintian --fail-on error,warning --tag-display-limit 0 "$game_deb" "$tools_deb" >"$scratch/lintian.log" 2>&1 \
  || { cat "$scratch/lintian.log"; fail "lintian"; }
if grep -E '^[EW]: ' "$scratch/lintian.log"; then fail "lintian reported the lines above"; fi

for deb in "$game_deb" "$tools_deb"; do
  [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "$(basename "$deb") is not version $version"
  depends=$(dpkg-deb -f "$deb" Depends)
  echo "$(dpkg-deb -f "$deb" Package) depends: $depends"
  if grep -Eq -- '-dev( |,|$)' <<<"$depends"; then fail "a -dev package among the dependencies"; fi
done
game_depends=$(dpkg-deb -f "$game_deb" Depends)
for lib in libsdl2-2.0-0 libsdl2-ttf-2.0-0 libsdl2-mixer-2.0-0 libcurl4 libsqlite3-0 libpng16-16 fonts-dejavu-core; do
  grep -q "$lib" <<<"$game_depends" || fail "the game does not depend on $lib"
done
# What only the tool links stays out of the game's dependencies.
for lib in librsvg2 libcairo2 libglib2.0 libcpp-httplib; do
  if grep -q "$lib" <<<"$game_depends"; then fail "the game depends on $lib, which only the tool needs"; fi
done
grep -q "pixelgem (= $version)" <<<"$(dpkg-deb -f "$tools_deb" Depends)" || fail "the tools do not depend on this game version"

root="$scratch/root"
dpkg -x "$game_deb" "$root"
dpkg -x "$tools_deb" "$root"
for file in usr/games/pixelgem usr/bin/pixelgem-tool \
            usr/share/pixelgem/config/game_config.json usr/share/pixelgem/library.json \
            "usr/share/applications/$app.desktop" "usr/share/metainfo/$app.metainfo.xml" \
            usr/share/man/man6/pixelgem.6.gz usr/share/man/man1/pixelgem-tool.1.gz \
            usr/share/doc/pixelgem/copyright usr/share/doc/pixelgem/changelog.gz \
            usr/share/doc/pixelgem-tools/copyright usr/share/doc/pixelgem-tools/changelog.gz; do
  [ -f "$root/$file" ] || fail "$file is not in the packages"
done
# The font is the system's (fonts-dejavu-core), never a second copy.
if find "$root" -name '*.ttf' | grep -q .; then fail "a font file is in the packages: $(find "$root" -name '*.ttf')"; fi
for size in 16 24 32 48 64 128 256 512; do
  icon="$root/usr/share/icons/hicolor/${size}x${size}/apps/$app.png"
  [ -f "$icon" ] || fail "no ${size}x${size} icon"
  # The PNG header's width and height (big-endian at bytes 16 and 20).
  read -r w h < <(od -An -tu1 -j16 -N8 "$icon" | awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
  [ "$w" = "$size" ] && [ "$h" = "$size" ] || fail "the ${size}x${size} icon is ${w}x${h}"
done
desktop-file-validate "$root/usr/share/applications/$app.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$root/usr/share/metainfo/$app.metainfo.xml" >"$scratch/appstream.log" 2>&1 \
  || { cat "$scratch/appstream.log"; fail "AppStream metadata"; }
grep -q "^Exec=pixelgem" "$root/usr/share/applications/$app.desktop" || fail "the desktop entry does not start pixelgem"
# Every screenshot the metadata names is one the game drew, committed beside the metadata.
shots=$(cd "$(dirname "$0")/../../dist/screenshots" && pwd)
names=$(grep -o 'screenshots/[a-z_-]*\.png</image>' "$root/usr/share/metainfo/$app.metainfo.xml" | sed 's|screenshots/||; s|</image>||')
[ -n "$names" ] || fail "the metadata names no screenshot"
for name in $names; do
  [ "$(file -b --mime-type "$shots/$name" 2>/dev/null)" = image/png ] || fail "no screenshot dist/screenshots/$name"
done

# One version: the programs, the packages, the changelog and the manual pages say the same.
[ "$("$root/usr/games/pixelgem" --version)" = "pixelgem $version" ] || fail "pixelgem --version: $("$root/usr/games/pixelgem" --version)"
[ "$("$root/usr/bin/pixelgem-tool" --version)" = "pixelgem-tool $version" ] || fail "pixelgem-tool --version"
zcat "$root/usr/share/doc/pixelgem/changelog.gz" | head -1 | grep -qF "pixelgem ($version)" || fail "the changelog does not start with $version"
for page in man6/pixelgem.6.gz man1/pixelgem-tool.1.gz; do
  zcat "$root/usr/share/man/$page" | head -1 | grep -qF "pixelgem $version" || fail "$page is not of version $version"
done

# The installed program, started as the menu would (by name, on the PATH), headless.
log="$scratch/run.log"
(cd "$scratch" && env -u PIXELGEM_ASSETS PATH="$root/usr/games:$root/usr/bin:/usr/bin:/bin" SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
  timeout 60 pixelgem --data-dir "$scratch/data" --offline --screenshot-after 1.5 "$scratch/menu.png") >"$log" 2>&1 \
  || { cat "$log"; fail "the installed program did not run"; }
grep -q "shipped content: $root/usr/share/pixelgem" "$log" || { cat "$log"; fail "the shipped content did not come from the package"; }
if grep -q "cannot open" "$log"; then cat "$log"; fail "a shipped file could not be opened"; fi
[ -s "$scratch/menu.png" ] || fail "no screenshot"
# Each manual page names every option and command its program lists.
man_text() { zcat "$root/usr/share/man/$1.gz" | sed 's/\\-/-/g; s/\\f[BIRP]//g'; }
game_man=$(man_text man6/pixelgem.6)
tool_man=$(man_text man1/pixelgem-tool.1)
game_help=$("$root/usr/games/pixelgem" --help 2>&1) || fail "pixelgem --help"
for option in $(grep -oE -- '--[a-z][a-z-]*' <<<"$game_help" | sort -u); do
  grep -qF -- "$option" <<<"$game_man" || fail "pixelgem(6) does not describe $option"
done
tool_help=$("$root/usr/bin/pixelgem-tool" --help 2>&1) || fail "the installed tool"
for command in $(awk '/^commands:/ { listed = 1; next } listed && /^  [a-z]/ { print $1 }' <<<"$tool_help"); do
  grep -qE -- "^\.BI \"$command " <<<"$tool_man" || fail "pixelgem-tool(1) does not describe $command"
done
for option in $(sed -n '/^commands:/,$p' <<<"$tool_help" | grep -oE -- '--[a-z][a-z-]*' | sort -u); do
  grep -qF -- "$option" <<<"$tool_man" || fail "pixelgem-tool(1) does not describe $option"
done
echo "installed program ran from $root with its assets"

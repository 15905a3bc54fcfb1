#!/usr/bin/env bash
# Builds the Debian package from a built tree, unpacks it into a scratch root (dpkg -x, no
# install on this machine) and checks what a player's machine would get: runtime dependencies
# only, every file in its standard place, valid desktop and AppStream files, and an installed
# program that starts headless and finds its shipped content without PIXELGEM_ASSETS.
#   PackageTest.sh BUILD_DIR APP_ID
set -euo pipefail
build=$1
app=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1) || { cat "$scratch/cpack.log"; fail "cpack"; }
deb=$(ls "$scratch"/out/*.deb)
echo "package: $(basename "$deb") ($(du -h "$deb" | cut -f1))"

depends=$(dpkg-deb -f "$deb" Depends)
echo "depends: $depends"
for lib in libsdl2-2.0-0 libsdl2-ttf-2.0-0 libsdl2-mixer-2.0-0 libcurl4 libsqlite3-0 libpng16-16; do
  grep -q "$lib" <<<"$depends" || fail "no dependency on $lib"
done
if grep -Eq -- '-dev( |,|$)' <<<"$depends"; then fail "a -dev package among the dependencies"; fi

root="$scratch/root"
dpkg -x "$deb" "$root"
for file in usr/bin/pixelgem usr/bin/pixelgem-tool \
            usr/share/pixelgem/config/game_config.json usr/share/pixelgem/fonts/DejaVuSans.ttf \
            usr/share/pixelgem/library.json \
            "usr/share/applications/$app.desktop" "usr/share/metainfo/$app.metainfo.xml" \
            usr/share/man/man6/pixelgem.6 usr/share/man/man1/pixelgem-tool.1; do
  [ -f "$root/$file" ] || fail "$file is not in the package"
done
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

# The installed program, started as the menu would (by name, on the PATH), headless.
log="$scratch/run.log"
(cd "$scratch" && env -u PIXELGEM_ASSETS PATH="$root/usr/bin:/usr/bin:/bin" SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
  timeout 60 pixelgem --data-dir "$scratch/data" --offline --screenshot-after 1.5 "$scratch/menu.png") >"$log" 2>&1 \
  || { cat "$log"; fail "the installed program did not run"; }
grep -q "shipped content: $root/usr/share/pixelgem" "$log" || { cat "$log"; fail "the shipped content did not come from the package"; }
if grep -q "cannot open" "$log"; then cat "$log"; fail "a shipped file could not be opened"; fi
[ -s "$scratch/menu.png" ] || fail "no screenshot"
# Each manual page names every option and command its program lists. Each page is read once: a
# grep -q that stops reading early would break a pipe from sed, which pipefail counts as a failure.
man_text() { sed 's/\\-/-/g; s/\\f[BIRP]//g' "$root/usr/share/man/$1"; }
game_man=$(man_text man6/pixelgem.6)
tool_man=$(man_text man1/pixelgem-tool.1)
game_help=$("$root/usr/bin/pixelgem" --help 2>&1) || fail "pixelgem --help"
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

#!/usr/bin/env bash
# Installs the built game into a temporary DESTDIR under /usr, checks what the desktop reads of
# it (menu entry, icons, software-centre entry, man page) with the desktop's own validators, and
# plays the installed program on its installed assets from a folder that has none.
#
#   installed_game.sh BUILD_DIR SCENARIO_RUNNER SCRIPT VERSION APP_ID ICON_SIZE...
set -euo pipefail
build=$1 runner=$2 script=$3 version=$4 app_id=$5
shift 5
sizes=("$@")

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

root=$tmp/root
usr=$root/usr
if ! DESTDIR=$root cmake --install "$build" --prefix /usr >"$tmp/install.log" 2>&1; then
  cat "$tmp/install.log" >&2
  echo "FAIL: cmake --install" >&2
  exit 1
fi

# The layout.
for f in bin/shiftbot share/shiftbot/build.json share/shiftbot/icons/shiftbot_128.png \
  share/applications/shiftbot.desktop "share/metainfo/$app_id.metainfo.xml" \
  share/man/man6/shiftbot.6.gz share/doc/shiftbot/copyright share/doc/shiftbot/changelog.gz; do
  [ -e "$usr/$f" ] || fail "not installed: /usr/$f"
done
outside=$(find "$root" -mindepth 1 -maxdepth 1 ! -name usr)
[ -z "$outside" ] || fail "installed outside /usr: $outside"
for size in "${sizes[@]}"; do
  icon=$usr/share/icons/hicolor/${size}x${size}/apps/shiftbot.png
  if [ ! -f "$icon" ]; then
    fail "no ${size}x${size} icon"
    continue
  fi
  # The PNG header's width and height (big-endian, at bytes 16 and 20).
  read -r -a b < <(od -An -tu1 -j16 -N8 "$icon")
  w=$(((b[0] << 24) | (b[1] << 16) | (b[2] << 8) | b[3]))
  h=$(((b[4] << 24) | (b[5] << 16) | (b[6] << 8) | b[7]))
  [ "$w" = "$size" ] && [ "$h" = "$size" ] || fail "$icon is ${w}x${h}, not ${size}x${size}"
done
if readelf -d "$usr/bin/shiftbot" "$usr"/lib/*/shiftbot/*.so "$usr"/lib/shiftbot/*.so 2>/dev/null |
  grep -E 'R(UN)?PATH' | grep -v '\$ORIGIN' >"$tmp/paths"; then
  fail "a search path that is not relative to the program: $(cat "$tmp/paths")"
fi

# The desktop's validators: no errors, no warnings.
if ! out=$(desktop-file-validate "$usr/share/applications/shiftbot.desktop" 2>&1) || [ -n "$out" ]; then
  fail "desktop-file-validate: $out"
fi
if ! out=$(appstreamcli validate --no-net "$usr/share/metainfo/$app_id.metainfo.xml" 2>&1); then
  fail "appstreamcli validate: $out"
fi
if ! out=$(appstreamcli validate-tree --no-net "$root" 2>&1); then
  fail "appstreamcli validate-tree: $out"
fi

# The program, from a folder with no assets, with nothing of the build tree in reach.
mkdir -p "$tmp/work" "$tmp/home"
cd "$tmp/work"
export HOME=$tmp/home
unset XDG_DATA_HOME DISPLAY WAYLAND_DISPLAY
out=$("$usr/bin/shiftbot" --version 2>&1) || fail "--version exited with $?"
[ "$out" = "shiftbot $version" ] || fail "--version printed '$out', not 'shiftbot $version'"
"$runner" "$usr/bin/shiftbot" "$usr/bin/shiftbot" "$script" || fail "the scripted path to the main menu"

# The man page: formats without warnings and names every option that --help lists.
if ! MANWIDTH=80 man --warnings -l "$usr/share/man/man6/shiftbot.6.gz" >"$tmp/man.txt" 2>"$tmp/man.err" ||
  [ -s "$tmp/man.err" ]; then
  fail "man: $(cat "$tmp/man.err")"
fi
"$usr/bin/shiftbot" --help >"$tmp/help.txt"
for option in $(grep -oE '^  (-h,)?--[a-z-]+' "$tmp/help.txt" | sed 's/.*,//'); do
  grep -q -- "$option" "$tmp/man.txt" || fail "the man page does not name $option"
done

# An unpacked copy moved anywhere still finds its own assets and libraries.
mv "$root" "$tmp/moved"
"$tmp/moved/usr/bin/shiftbot" --check >"$tmp/check.txt" 2>&1 || fail "the moved copy: $(cat "$tmp/check.txt")"

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "installed game: layout, validators, man page and the scripted run all passed"

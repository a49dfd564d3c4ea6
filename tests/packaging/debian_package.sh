#!/usr/bin/env bash
# Builds the Debian package from the built tree into a temporary folder and checks it: the
# dependencies dpkg-shlibdeps found, Debian's layout for a game, lintian with no error or
# warning, and the package's files run unpacked from anywhere.
#
#   debian_package.sh BUILD_DIR VERSION
set -euo pipefail
build=$1 version=$2

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

if ! cpack --config "$build/CPackConfig.cmake" -B "$tmp/out" >"$tmp/cpack.log" 2>&1; then
  cat "$tmp/cpack.log" >&2
  echo "FAIL: cpack" >&2
  exit 1
fi
deb=$(echo "$tmp"/out/shiftbot_"$version"_*.deb)
[ -f "$deb" ] || { echo "FAIL: no shiftbot_${version}_*.deb in $(ls "$tmp/out")" >&2; exit 1; }

depends=$(dpkg-deb --field "$deb" Depends)
for lib in libc6 libstdc++6 libsdl2-2.0-0 libsdl2-mixer-2.0-0 libbullet libsqlite3-0 libgl1; do
  [[ "$depends" == *"$lib"* ]] || fail "Depends lacks $lib: $depends"
done
[ "$(dpkg-deb --field "$deb" Section)" = games ] || fail "the section is not games"

dpkg-deb --contents "$deb" | awk '{print $6}' >"$tmp/contents"
for f in ./usr/games/shiftbot ./usr/share/shiftbot/build.json ./usr/share/applications/shiftbot.desktop \
  ./usr/share/man/man6/shiftbot.6.gz ./usr/share/doc/shiftbot/copyright; do
  grep -qxF "$f" "$tmp/contents" || fail "not in the package: $f"
done
if grep -q '^\./usr/bin/' "$tmp/contents"; then fail "the package has /usr/bin"; fi

status=0
lintian --fail-on error,warning "$deb" >"$tmp/lintian.txt" 2>&1 || status=$?
tags=$(grep -v '^running with root privileges' "$tmp/lintian.txt" || true)
[ "$status" = 0 ] && [ -z "$tags" ] || fail "lintian (status $status): $tags"

dpkg-deb -x "$deb" "$tmp/x"
grep -qx 'Exec=/usr/games/shiftbot' "$tmp/x/usr/share/applications/shiftbot.desktop" ||
  fail "the menu entry does not start /usr/games/shiftbot"
mkdir "$tmp/work"
cd "$tmp/work"
out=$("$tmp/x/usr/games/shiftbot" --version 2>&1) || fail "--version of the unpacked package"
[ "$out" = "shiftbot $version" ] || fail "--version printed '$out'"
"$tmp/x/usr/games/shiftbot" --check >"$tmp/check.txt" 2>&1 ||
  fail "the unpacked package's --check: $(cat "$tmp/check.txt")"

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "debian package: dependencies, layout, lintian and the unpacked program all passed"

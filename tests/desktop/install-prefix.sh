#!/usr/bin/env bash
# Installs the build into a temporary prefix and plays from there: the installed hewn finds the
# assets installed beside it (not the source tree's), validates them and plays a headless match.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
passed=0
for f in games/hewn share/hewn/assets/build.json share/applications/org.hewngame.hewn.desktop \
         share/icons/hicolor/256x256/apps/hewn.png share/metainfo/org.hewngame.hewn.metainfo.xml \
         share/man/man6/hewn.6.gz share/doc/hewn/copyright share/doc/hewn/changelog.gz; do
  [ -e "$prefix/$f" ] || { echo "not installed: $f"; exit 1; }
done
# Installed stripped, its debug information (if the build has any) apart.
# (A sanitizer build carries its runtime and checks in the code: the size is a release's.)
size=$(stat -c %s "$prefix/games/hewn")
if ! grep -qE '^HEWN_(SANITIZE|TSAN|FUZZ):BOOL=ON' "$build/CMakeCache.txt"; then
  [ "$size" -lt 20000000 ] || { echo "the installed hewn is $size bytes (over 20 MB)"; exit 1; }
fi
if LC_ALL=C readelf -S "$prefix/games/hewn" | grep -q '\.debug_info'; then
  echo "the installed hewn keeps its debug information"
  exit 1
fi
head -c 8 "$prefix/share/icons/hicolor/256x256/apps/hewn.png" | od -An -c | grep -q 'P   N   G' \
  || { echo "the icon is not a PNG"; exit 1; }
passed=$((passed + 1))
cd "$prefix"
"$prefix/games/hewn" validate
passed=$((passed + 1))
"$prefix/games/hewn" --headless --autoplay --seconds 25 --seed 3 --prefs "$prefix/prefs.json" \
  --trace "$prefix/trace.jsonl" >/dev/null
grep -q '"ev":"score"' "$prefix/trace.jsonl" || { echo "the installed game scored nothing"; exit 1; }
grep -q '"ev":"exit","code":0' "$prefix/trace.jsonl" || { echo "the installed game did not end well"; exit 1; }
passed=$((passed + 1))
# What it validated was the installed copy: without its game scene, validation fails.
rm "$prefix/share/hewn/assets/scenes/Game.json"
if "$prefix/games/hewn" validate >/dev/null 2>&1; then
  echo "the installed hewn read assets other than its own"
  exit 1
fi
passed=$((passed + 1))
echo "$passed passed, 0 failed"

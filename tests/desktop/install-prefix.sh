#!/usr/bin/env bash
# Installs the build into a temporary prefix and plays from there: the installed hewn finds the
# assets installed beside it (not the source tree's), validates them and plays a headless match.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
passed=0
for f in bin/hewn share/hewn/assets/build.json share/applications/hewn.desktop \
         share/icons/hicolor/256x256/apps/hewn.png share/metainfo/hewn.metainfo.xml; do
  [ -e "$prefix/$f" ] || { echo "not installed: $f"; exit 1; }
done
head -c 8 "$prefix/share/icons/hicolor/256x256/apps/hewn.png" | od -An -c | grep -q 'P   N   G' \
  || { echo "the icon is not a PNG"; exit 1; }
passed=$((passed + 1))
cd "$prefix"
"$prefix/bin/hewn" validate
passed=$((passed + 1))
"$prefix/bin/hewn" --headless --autoplay --seconds 25 --seed 3 --prefs "$prefix/prefs.json" \
  --trace "$prefix/trace.jsonl" >/dev/null
grep -q '"ev":"score"' "$prefix/trace.jsonl" || { echo "the installed game scored nothing"; exit 1; }
grep -q '"ev":"exit","code":0' "$prefix/trace.jsonl" || { echo "the installed game did not end well"; exit 1; }
passed=$((passed + 1))
# What it validated was the installed copy: without its game scene, validation fails.
rm "$prefix/share/hewn/assets/scenes/Game.json"
if "$prefix/bin/hewn" validate >/dev/null 2>&1; then
  echo "the installed hewn read assets other than its own"
  exit 1
fi
passed=$((passed + 1))
echo "$passed passed, 0 failed"

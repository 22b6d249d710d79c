#!/usr/bin/env bash
# Installs whatever of scripts/packages.txt is missing. Runs apt only when something is missing.
# A stamp in build/ records the list last found complete, so later runs skip the package queries
# until the list changes; removing build/ (or the stamp) makes the next run check again.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
stamp=$here/../build/.packages-installed
sum=$(sha256sum "$here/packages.txt" | cut -d ' ' -f 1)
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$sum" ]; then
  exit 0
fi
missing=()
while read -r pkg; do
  [ -z "$pkg" ] && continue
  case "$pkg" in \#*) continue ;; esac
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$pkg")
done < "$here/packages.txt"
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
mkdir -p "$(dirname "$stamp")"
echo "$sum" >"$stamp.tmp"
mv "$stamp.tmp" "$stamp"

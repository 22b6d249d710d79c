#!/usr/bin/env bash
# Dependencies point down: a file of a layer folder includes project headers only from its own
# folder and from the folders below it. Tests, benchmarks, fuzz targets and tools may include
# anything. Usage: check_include_layers.sh ROOT   (exit 1 and the offending lines on a violation)
set -u
root=${1:?root folder}
# Each folder's rank, lowest first; a file may include a folder of lower rank or its own folder.
# Folders of one rank do not include each other. swtri stands on graphics' images, colours and
# vertices, so it ranks just above it.
ranks='platform=0 base=1 formats=2 graphics=3 sound=3 swtri=4 resources=5 widgets=6 display=6 app=7 game=8'
folders=()
for pair in $ranks; do
  [ -d "$root/${pair%%=*}" ] && folders+=("$root/${pair%%=*}")
done
[ ${#folders[@]} -gt 0 ] || exit 0
grep -rnE --include='*.cpp' --include='*.h' --include='*.hpp' --include='*.c' \
     '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[a-z0-9_]+/' "${folders[@]}" 2>/dev/null |
  awk -v root="$root/" -v ranks="$ranks" '
    BEGIN {
      n = split(ranks, pairs, " ")
      for (i = 1; i <= n; i++) { split(pairs[i], kv, "="); rank[kv[1]] = kv[2] + 0 }
      bad = 0
    }
    {
      line = $0
      if (index(line, root) == 1) line = substr(line, length(root) + 1)
      split(line, parts, "/")
      folder = parts[1]
      target = line
      sub(/^[^"]*"/, "", target)
      sub(/\/.*/, "", target)
      if (target == folder || !(target in rank) || !(folder in rank)) next
      if (rank[target] >= rank[folder]) {
        printf "%s  (%s may not include %s)\n", line, folder, target
        bad = 1
      }
    }
    END { exit bad }'
status=$?
if [ $status -ne 0 ]; then
  echo "upward or sideways includes found: move the code down, or reach up through an interface" >&2
fi
exit $status

#!/usr/bin/env bash
# Dependencies point down: a file of a layer folder includes project headers only from its own
# folder and from the folders below it. Tests, benchmarks, fuzz targets and tools may include
# anything. Usage: check_include_layers.sh ROOT   (exit 1 and the offending lines on a violation)
set -u
root=${1:?root folder}
# Each folder's rank, lowest first; a file may include a folder of lower rank or its own folder.
# Folders of one rank do not include each other. swtri stands on graphics' images, colours and
# vertices, so it ranks just above it.
declare -A rank=(
  [platform]=0
  [base]=1
  [formats]=2
  [graphics]=3 [sound]=3
  [swtri]=4
  [resources]=5
  [widgets]=6 [display]=6
  [app]=7
  [game]=8
)
status=0
for folder in "${!rank[@]}"; do
  [ -d "$root/$folder" ] || continue
  mine=${rank[$folder]}
  while IFS= read -r hit; do
    [ -z "$hit" ] && continue
    target=$(printf '%s\n' "$hit" | sed -E 's/^[^:]*:[0-9]+:[[:space:]]*#[[:space:]]*include[[:space:]]*"([a-z0-9_]+)\/.*/\1/')
    [ "$target" = "$folder" ] && continue
    theirs=${rank[$target]-}
    [ -z "$theirs" ] && continue   # not a project folder
    if [ "$theirs" -ge "$mine" ]; then
      printf '%s  (%s may not include %s)\n' "${hit#"$root"/}" "$folder" "$target"
      status=1
    fi
  done < <(grep -rnE --include='*.cpp' --include='*.h' --include='*.hpp' --include='*.c' \
             '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[a-z0-9_]+/' "$root/$folder" 2>/dev/null)
done
if [ $status -ne 0 ]; then
  echo "upward or sideways includes found: move the code down, or reach up through an interface" >&2
fi
exit $status

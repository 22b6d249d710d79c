#!/usr/bin/env bash
# Dependencies point down: a file of a layer folder includes project headers only from its own
# folder and from the folders below it. Tests, benchmarks, fuzz targets and tools may include
# anything. Usage: check_include_layers.sh ROOT   (exit 1 and the offending lines on a violation)
set -u
root=${1:?root folder}
# Each folder's rank, lowest first; a file may include a folder of lower rank or its own folder.
# Folders of one rank do not include each other, but for the pairs named in peers. swtri stands
# on graphics' images, colours and vertices, so it ranks just above it. The game's folders are
# layers of their own above the framework's (a subfolder belongs to its game folder); the
# player's files (profiles, records, high scores) sit below the screens, which use them. The
# screens are rooms, each a layer of its own (a file straight in game/screens belongs to none):
# the layout engine, the layout's effect sprites, the menus with their dialogs, the stories,
# level play, the world map. The application stands above them all; a room reaches it only
# through the screen host interface that the menus declare and the application implements.
ranks='platform=0 base=1 formats=2 graphics=3 sound=3 swtri=4 resources=5 widgets=6 display=6 app=7
       game/core=8 game/particles=9 game/world=10 game/effects=11 game/objects=12 game/enemies=13
       game/player=14 game/screens/layout=15 game/screens/sprites=16 game/screens/menus=17
       game/screens/story=18 game/screens/level=19 game/screens/map=20 game/app=21'
peers=''
folders=()
for pair in $ranks; do
  name=${pair%%=*}
  [ "${name%%/*}" = game ] && name=game
  [ -d "$root/$name" ] && [[ " ${folders[*]-} " != *" $root/$name "* ]] && folders+=("$root/$name")
done
[ ${#folders[@]} -gt 0 ] || exit 0
grep -rnE --include='*.cpp' --include='*.h' --include='*.hpp' --include='*.c' \
     '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[a-z0-9_]+/' "${folders[@]}" 2>/dev/null |
  awk -v root="$root/" -v ranks="$ranks" -v peers="$peers" '
    BEGIN {
      n = split(ranks, pairs, " ")
      for (i = 1; i <= n; i++) {
        if (pairs[i] == "") continue
        split(pairs[i], kv, "="); rank[kv[1]] = kv[2] + 0
      }
      n = split(peers, list, " ")
      for (i = 1; i <= n; i++) {
        split(list[i], ab, ":"); peer[ab[1] SUBSEP ab[2]] = 1; peer[ab[2] SUBSEP ab[1]] = 1
      }
      bad = 0
    }
    # The layer a path belongs to: its first folder, the first two for the game, the first
    # three for the screens of the game.
    function layer(path,    p) {
      split(path, p, "/")
      if (p[1] != "game") return p[1]
      return p[2] == "screens" ? p[1] "/" p[2] "/" p[3] : p[1] "/" p[2]
    }
    {
      line = $0
      if (index(line, root) == 1) line = substr(line, length(root) + 1)
      file = line
      sub(/:.*/, "", file)
      folder = layer(file)
      target = line
      sub(/^[^"]*"/, "", target)
      sub(/".*/, "", target)
      # A header straight in a folder, not below it, has no layer of its own.
      if (target !~ /\//) next
      target = layer(target)
      if (target == folder) next
      if (folder ~ /^game\// && !(folder in rank)) {
        printf "%s  (%s is not one of the game'\''s layers)\n", line, folder; bad = 1; next
      }
      if (target ~ /^game\// && !(target in rank)) {
        printf "%s  (%s is not one of the game'\''s layers)\n", line, target; bad = 1; next
      }
      if (!(target in rank) || !(folder in rank)) next
      if ((folder SUBSEP target) in peer) next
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

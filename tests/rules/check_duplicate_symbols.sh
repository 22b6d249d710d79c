#!/usr/bin/env bash
# A static archive may define a strong symbol once only: with two definitions the linker takes
# whichever member it pulls first, so the link order alone decides which one the program gets.
# Usage: check_duplicate_symbols.sh ARCHIVE...   (exit 1 and the symbols defined twice)
# NM names the symbol lister (default nm).
set -u
[ $# -gt 0 ] || { echo "usage: $0 ARCHIVE..."; exit 2; }
nm=${NM:-nm}
for archive in "$@"; do
  [ -f "$archive" ] || { echo "missing archive: $archive (build it first)"; exit 2; }
done
listing=$("$nm" -A --defined-only "$@" 2>/dev/null) || { echo "$nm could not read: $*"; exit 2; }
# Lines are "archive:member:address type name". Code and data defined globally (T, D, B, R and
# the small-data G, S) are strong; weak (W, V), common (C), unique (u) and local (lower case)
# definitions may repeat.
duplicates=$(printf '%s\n' "$listing" | awk 'NF >= 2 && $(NF-1) ~ /^[BDGRST]$/ { print $NF }' | sort | uniq -d)
[ -z "$duplicates" ] && exit 0
echo "strong symbols defined more than once:"
while IFS= read -r symbol; do
  printf '  %s\n' "$(c++filt "$symbol" 2>/dev/null || printf '%s' "$symbol")"
  printf '%s\n' "$listing" | awk -v s="$symbol" 'NF >= 2 && $NF == s { print "    " $1 }'
done <<< "$duplicates"
exit 1

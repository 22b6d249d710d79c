#!/usr/bin/env bash
# Every file the framework or the game opens goes through the platform's path resolver, so code
# above platform/ must call the plat:: wrappers, never the C library's file and folder calls.
# Usage: check_source_calls.sh ROOT   (exit 1 and the offending lines when a call is found)
set -u
root=${1:?root folder}
folders=(app widgets graphics swtri display resources formats base sound game)
status=0
for folder in "${folders[@]}"; do
  [ -d "$root/$folder" ] || continue
  while IFS= read -r hit; do
    [ -z "$hit" ] && continue
    # Strip what follows a line comment, then look for a call not qualified by plat::.
    code=${hit#*:*:}
    code=${code%%//*}
    if printf '%s\n' "$code" | grep -Eq '(^|[^:A-Za-z0-9_])(std::)?(fopen|freopen|mkdir|rmdir|chdir|getcwd)[[:space:]]*\('; then
      printf '%s\n' "$hit"
      status=1
    fi
  done < <(grep -rnE --include='*.cpp' --include='*.h' --include='*.hpp' --include='*.c' \
             '(fopen|freopen|mkdir|rmdir|chdir|getcwd)[[:space:]]*\(' "$root/$folder" 2>/dev/null)
done
if [ $status -ne 0 ]; then
  echo "direct file or folder calls found: use the plat:: wrappers" >&2
fi
exit $status

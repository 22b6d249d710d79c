#!/usr/bin/env bash
# The duplicate-symbol check must catch a function or a variable defined in two members of one
# archive, and accept what may repeat: inline functions, template instances, file-local names.
# Usage: check_duplicate_symbols_planted.sh ROOT CXX AR
set -u
root=${1:?root folder}
cxx=${2:?C++ compiler}
ar=${3:?archiver}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
shared='inline int Twice(int v) { return v * 2; }
template <typename T> T Half(T v) { return v / 2; }
static int Local() { return 1; }
namespace { int hidden = 3; }'
expect() {  # expect pass|fail TEXT-OF-A TEXT-OF-B
  local want=$1
  printf '%s\n%s\nint A() { return Twice(1) + Half(4) + Local() + hidden; }\n' "$shared" "$2" > "$work/a.cpp"
  printf '%s\n%s\nint B() { return Twice(2) + Half(8) + Local() + hidden; }\n' "$shared" "$3" > "$work/b.cpp"
  rm -f "$work/lib.a"
  "$cxx" -c "$work/a.cpp" -o "$work/a.o" && "$cxx" -c "$work/b.cpp" -o "$work/b.o" &&
    "$ar" qc "$work/lib.a" "$work/a.o" "$work/b.o" || { echo "could not build the planted archive"; exit 1; }
  if bash "$root/tests/rules/check_duplicate_symbols.sh" "$work/lib.a" >/dev/null 2>&1; then got=pass; else got=fail; fi
  if [ "$got" != "$want" ]; then
    echo "expected $want for: $2 / $3"; exit 1
  fi
}
expect pass '' ''
expect pass 'void OnMouse() {}' 'void OnClick() {}'
expect fail 'void OnMouse() {}' 'void OnMouse() {}'
expect fail 'struct Hero { void OnMouse(); }; void Hero::OnMouse() {}' \
            'struct Hero { void OnMouse(); }; void Hero::OnMouse() {}'
expect fail 'int counter = 1;' 'int counter = 2;'
expect fail 'int table[4];' 'int table[4];'
expect fail 'extern const int limit = 5;' 'extern const int limit = 5;'
if bash "$root/tests/rules/check_duplicate_symbols.sh" "$work/none.a" >/dev/null 2>&1; then
  echo "the check accepted a missing archive"; exit 1
fi
echo "ok"

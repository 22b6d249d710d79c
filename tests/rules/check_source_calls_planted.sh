#!/usr/bin/env bash
# The source-call check must catch a planted direct call: copy the checked folders, plant an
# fopen( in resources/ and expect the check to fail; the qualified form must pass.
set -u
root=${1:?root folder}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/resources"
printf 'int Load() { return plat::fopen("a", "rb") != nullptr; }\n' > "$work/resources/Good.cpp"
if ! bash "$root/tests/rules/check_source_calls.sh" "$work" >/dev/null 2>&1; then
  echo "the check rejected a plat:: call"; exit 1
fi
printf '#include <cstdio>\nvoid Bad() { FILE* f = fopen("a", "rb"); (void)f; }\n' > "$work/resources/Bad.cpp"
if bash "$root/tests/rules/check_source_calls.sh" "$work" >/dev/null 2>&1; then
  echo "the check missed a planted fopen("; exit 1
fi
printf 'void Bad() { std::mkdir ("x"); }\n' > "$work/resources/Bad.cpp"
if bash "$root/tests/rules/check_source_calls.sh" "$work" >/dev/null 2>&1; then
  echo "the check missed a planted std::mkdir ("; exit 1
fi
echo "ok"

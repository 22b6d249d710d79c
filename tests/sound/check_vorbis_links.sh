#!/usr/bin/env bash
# The program decodes Ogg Vorbis with Tremor; libvorbis, libvorbisfile, libvorbisenc and
# libopenmpt define symbols of the same names, so no binary of ours may link them directly.
# Reads the direct DT_NEEDED entries of the program, test, benchmark and fuzz binaries of a
# build folder. (What the system libraries pull in further down cannot be checked: the audio
# stack of some systems loads libvorbis itself; Tremor is linked statically with its symbols
# hidden for that reason.)
# Usage: check_vorbis_links.sh BUILD_DIR
set -u
build=${1:?build folder}
status=0
checked=0
while IFS= read -r -d '' bin; do
  name=$(basename "$bin")
  case "$name" in
    wexo_game|test_*|*_bench|*_fuzz|write_seeds) ;;
    *) continue ;;
  esac
  needed=$(readelf -d "$bin" 2>/dev/null | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
  checked=$((checked + 1))
  for lib in $needed; do
    case "$lib" in
      libvorbisfile.so*|libvorbis.so*|libvorbisenc.so*|libopenmpt.so*)
        echo "$name links $lib"
        status=1
        ;;
    esac
  done
done < <(find "$build" -maxdepth 1 -type f -perm -u+x -print0)
echo "checked $checked binaries"
exit $status

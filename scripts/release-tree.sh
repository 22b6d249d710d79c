# Sourced by the scripts that build in the Release tree, with root set to the checkout: installs
# whatever packages are missing and configures build/release once. Sets tree.
# The same Release tree as the README's benchmark command, so neither configures it away from
# the other.
tree=$root/build/release
bash "$root/scripts/install.sh"
if [ ! -f "$tree/build.ninja" ]; then
  launcher=()
  if command -v ccache >/dev/null 2>&1; then
    export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=1
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  fi
  cmake -S "$root" -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" >/dev/null
fi

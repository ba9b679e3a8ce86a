# Sourced by the build scripts: the compiler cache, when the machine has it (install-deps.sh
# installs it). Every clone of the project on one machine shares the cache: paths under the
# clone's root are hashed relative to it (base_dir), the folder a compile runs in is left out of
# the hash (hash_dir), and the compiler is told to write the clone's root as "." into what it
# outputs (-ffile-prefix-map, in CompilerOptions.cmake), so that a second clone of the same
# commit finds every object of the first. The settings go into the configured build as the
# compilers' launcher, so a build started by hand with `cmake --build` uses them too.
plusitem_launcher=()
if command -v ccache >/dev/null 2>&1; then
  plusitem_ccache="env;CCACHE_BASEDIR=$root;CCACHE_NOHASHDIR=true;ccache"
  plusitem_launcher=("-DCMAKE_C_COMPILER_LAUNCHER=$plusitem_ccache"
    "-DCMAKE_CXX_COMPILER_LAUNCHER=$plusitem_ccache")
fi

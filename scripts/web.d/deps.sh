# Sourced by scripts/web: builds the libraries the app links, from Debian's
# source packages, with Debian's emscripten, into a prefix in the user's cache.
# Everything is compiled with -pthread: a wasm module with shared memory links
# only objects built with atomics.

# Source packages, in the order they are built (a library after what it needs).
# Raised whenever a recipe below changes, so the cache is built anew.
web_recipe=2

web_source_packages=(zlib libpng1.6 freetype harfbuzz libsdl2 libsdl2-ttf libsdl2-image
  libogg libvorbis flac opus libsndfile soundtouch pugixml nlohmann-json3 kissfft libebur128 libsamplerate)

# Debian's emscripten needs three things from this node: its own modules
# (NODE_PATH), no built-in fetch (with it, loading a wasm file by path fails
# with "Failed to parse URL" and CMake's size checks come out wrong), and no
# --experimental-wasm-threads, which node 20 refuses.
web_node_wrapper() {
  local dir=$1
  mkdir -p "$dir"
  cat >"$dir/node" <<'NODE'
#!/bin/sh
for a in "$@"; do
  shift
  [ "$a" = --experimental-wasm-threads ] || set -- "$@" "$a"
done
exec /usr/bin/node --no-experimental-fetch "$@"
NODE
  chmod +x "$dir/node"
}

web_emscripten_env() {
  web_node_wrapper "$1/bin"
  export NODE_PATH=/usr/share/nodejs
  export EM_NODE_JS="$1/bin/node"
}

# The deb-src line for the machine's own mirror and suites, added once.
web_ensure_deb_src() {
  if apt-cache showsrc libsdl2 2>/dev/null | grep -q '^Version:'; then
    return 0
  fi
  local sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  local list=/etc/apt/sources.list.d/velmi-torvel-src.sources
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    # deb822: the same entries, as source entries.
    sed -n 's/^Types: deb$/Types: deb-src/p; /^URIs:/p; /^Suites:/p; /^Components:/p; /^Signed-By:/p; /^$/p' \
      /etc/apt/sources.list.d/debian.sources | "${sudo_cmd[@]}" tee "$list" >/dev/null
  else
    grep -h '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' |
      "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/velmi-torvel-src.list >/dev/null
  fi
  "${sudo_cmd[@]}" apt-get update -qq
}

web_source_version() {
  apt-cache showsrc --only-source "$1" | sed -n 's/^Version: //p' | sort -V | tail -n 1
}

# The cache key: every source version, the compiler's, and this recipe.
web_deps_key() {
  {
    for p in "${web_source_packages[@]}"; do echo "$p $(web_source_version "$p")"; done
    emcc --version 2>/dev/null | head -n 1
    echo "recipe $web_recipe"
  } | sha256sum | cut -c1-16
}

web_unpack() {
  # The upstream tarball of a source package, unpacked into src/NAME (Debian's
  # patches are for Debian's build and are left out).
  local pkg=$1 srcdir=$2
  [ -d "$srcdir/$pkg" ] && return 0
  local orig
  orig=$(ls "$srcdir/dl/${pkg}_"*.orig.tar.* | grep -v '\.asc$' | grep -v 'orig-' | head -n 1)
  mkdir -p "$srcdir/$pkg.tmp"
  tar xf "$orig" -C "$srcdir/$pkg.tmp"
  local top
  top=$(ls "$srcdir/$pkg.tmp")
  mv "$srcdir/$pkg.tmp/$top" "$srcdir/$pkg"
  rmdir "$srcdir/$pkg.tmp"
}

web_cmake_lib() {
  # NAME JOBS [CMAKE ARGS...]
  local name=$1 jobs=$2
  shift 2
  local src=$WEB_SRC/$name build=$WEB_BUILD/$name
  [ -f "$build/.installed" ] && return 0
  emcmake cmake -S "$src" -B "$build" -G Ninja -Wno-dev \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_INSTALL_PREFIX="$WEB_PREFIX" -DCMAKE_PREFIX_PATH="$WEB_PREFIX" \
    -DCMAKE_FIND_ROOT_PATH="$WEB_PREFIX" \
    -DCMAKE_C_FLAGS="-pthread" -DCMAKE_CXX_FLAGS="-pthread" \
    -DCMAKE_POLICY_DEFAULT_CMP0074=NEW "$@" >"$build.log" 2>&1 &&
    cmake --build "$build" -j "$jobs" >>"$build.log" 2>&1 &&
    cmake --install "$build" >>"$build.log" 2>&1 &&
    touch "$build/.installed" || {
    echo "web: building $name failed; the last lines of $build.log:" >&2
    tail -n 30 "$build.log" >&2
    return 1
  }
}

web_zlib() {
  # zlib's own build files do not know emscripten; its sources need nothing but a compiler.
  local src=$WEB_SRC/zlib build=$WEB_BUILD/zlib
  [ -f "$build/.installed" ] && return 0
  mkdir -p "$build" "$WEB_PREFIX/lib" "$WEB_PREFIX/include"
  (
    cd "$build" &&
      for f in adler32 crc32 deflate infback inffast inflate inftrees trees zutil compress uncompr gzclose gzlib gzread gzwrite; do
        emcc -O2 -pthread -DHAVE_UNISTD_H -DHAVE_STDARG_H -c "$src/$f.c" -o "$f.o" || exit 1
      done &&
      emar rcs "$WEB_PREFIX/lib/libz.a" ./*.o &&
      cp "$src/zlib.h" "$src/zconf.h" "$WEB_PREFIX/include/"
  ) >"$build.log" 2>&1 && touch "$build/.installed" || {
    echo "web: building zlib failed, see $build.log" >&2
    return 1
  }
}

web_opus() {
  # Opus's CMake files fail their checks under emscripten; its autotools build does not.
  local jobs=$1 src=$WEB_SRC/opus build=$WEB_BUILD/opus
  [ -f "$build/.installed" ] && return 0
  mkdir -p "$build"
  (
    cd "$build" &&
      emconfigure "$src/configure" --prefix="$WEB_PREFIX" --disable-shared --enable-static --disable-doc \
        --disable-extra-programs --disable-stack-protector --disable-intrinsics --disable-rtcd CFLAGS="-O2 -pthread" &&
      emmake make -j "$jobs" && emmake make install
  ) >"$build.log" 2>&1 && touch "$build/.installed" || {
    echo "web: building opus failed; the last lines of $build.log:" >&2
    tail -n 30 "$build.log" >&2
    return 1
  }
}

web_chain_images_fonts() {
  local j=$1 zlib=(-DZLIB_LIBRARY="$WEB_PREFIX/lib/libz.a" -DZLIB_INCLUDE_DIR="$WEB_PREFIX/include")
  web_zlib &&
    web_cmake_lib libpng1.6 "$j" "${zlib[@]}" -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF &&
    web_cmake_lib freetype "$j" "${zlib[@]}" -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
      -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON &&
    web_cmake_lib harfbuzz "$j" -DHB_HAVE_FREETYPE=ON -DHB_BUILD_SUBSET=OFF -DHB_HAVE_GLIB=OFF \
      -DHB_HAVE_ICU=OFF -DHB_BUILD_UTILS=OFF
}

web_chain_sound() {
  local j=$1
  web_cmake_lib libogg "$j" -DINSTALL_DOCS=OFF -DBUILD_TESTING=OFF &&
    web_cmake_lib libvorbis "$j" &&
    web_cmake_lib flac "$j" -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF \
      -DBUILD_DOCS=OFF -DINSTALL_MANPAGES=OFF -DBUILD_CXXLIBS=OFF -DWITH_OGG=ON -DWITH_STACK_PROTECTOR=OFF -DWITH_FORTIFY_SOURCE=OFF &&
    web_opus "$j" &&
    web_cmake_lib libsndfile "$j" -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF \
      -DENABLE_CPACK=OFF -DENABLE_MPEG=OFF -DENABLE_EXTERNAL_LIBS=ON -DINSTALL_MANPAGES=OFF &&
    # -Ofast, SoundTouch's own choice, makes emscripten's clang refuse the build.
    sed -i 's/set(COMPILE_OPTIONS -Ofast)/set(COMPILE_OPTIONS -O3 -ffast-math)/' "$WEB_SRC/soundtouch/CMakeLists.txt" &&
    web_cmake_lib soundtouch "$j" -DSOUNDSTRETCH=OFF -DSOUNDTOUCH_DLL=OFF -DOPENMP=OFF &&
    web_cmake_lib pugixml "$j" -DPUGIXML_BUILD_TESTS=OFF &&
    web_cmake_lib nlohmann-json3 "$j" -DJSON_BuildTests=OFF -DJSON_Install=ON &&
    # What compares a learner's attempt with the reciter's.
    web_cmake_lib kissfft "$j" -DCMAKE_INSTALL_INCLUDEDIR=include -DCMAKE_INSTALL_LIBDIR=lib -DKISSFFT_DATATYPE=float -DKISSFFT_STATIC=ON -DKISSFFT_TEST=OFF \
      -DKISSFFT_TOOLS=OFF -DKISSFFT_OPENMP=OFF &&
    web_cmake_lib libebur128 "$j" -DBUILD_STATIC_LIBS=ON -DENABLE_TESTS=OFF &&
    web_cmake_lib libsamplerate "$j" -DBUILD_TESTING=OFF -DLIBSAMPLERATE_EXAMPLES=OFF -DLIBSAMPLERATE_INSTALL=ON
}

web_sdl_options=(-DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=ON -DSDL_PTHREADS=ON
  -DSDL_ATOMIC=ON -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_SENSOR=OFF -DSDL_HIDAPI=OFF
  -DSDL_POWER=OFF -DSDL_LOCALE=OFF -DSDL_MISC=ON)

# Builds what is missing into $WEB_PREFIX; JOBS is the whole build's share of
# the machine, split among three chains that run side by side.
web_build_deps() {
  local jobs=$1 dl=$WEB_SRC/dl
  mkdir -p "$dl" "$WEB_BUILD" "$WEB_PREFIX"
  local missing=()
  for p in "${web_source_packages[@]}"; do
    ls "$dl/${p}_"*.dsc >/dev/null 2>&1 || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    (cd "$dl" && apt-get source --download-only -qq "${missing[@]}" 2>&1 | grep -v '^W: Download is performed unsandboxed') || true
  fi
  for p in "${web_source_packages[@]}"; do web_unpack "$p" "$WEB_SRC" || return 1; done

  local big=$(((jobs + 1) / 2)) small=$(((jobs + 3) / 4))
  web_cmake_lib libsdl2 "$big" "${web_sdl_options[@]}" &
  local sdl=$!
  web_chain_images_fonts "$small" &
  local fonts=$!
  web_chain_sound "$small" &
  local sound=$!
  local ok=0
  wait $sdl || ok=1
  wait $fonts || ok=1
  wait $sound || ok=1
  [ $ok -eq 0 ] || return 1
  local zlib=(-DZLIB_LIBRARY="$WEB_PREFIX/lib/libz.a" -DZLIB_INCLUDE_DIR="$WEB_PREFIX/include")
  web_cmake_lib libsdl2-ttf "$jobs" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=ON -DSDL2TTF_SAMPLES=OFF \
    "${zlib[@]}" &
  local ttf=$!
  web_cmake_lib libsdl2-image "$jobs" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
    -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF \
    -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=OFF \
    -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF -DSDL2IMAGE_WEBP=OFF \
    -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_AVIF=OFF &
  local image=$!
  wait $ttf || ok=1
  wait $image || ok=1
  [ $ok -eq 0 ]
}

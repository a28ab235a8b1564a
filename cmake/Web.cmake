# The libraries of the browser build, as the targets the layers link on the
# desktop, and the page the app becomes. Included from the top CMakeLists.txt
# when building with emscripten (cmake/web-toolchain.cmake).

# CMake 3.25 knows no whole-archive linking for emscripten; wasm-ld takes the
# GNU flags.
set(CMAKE_LINK_LIBRARY_USING_WHOLE_ARCHIVE "LINKER:--whole-archive" "<LINK_ITEM>" "LINKER:--no-whole-archive")
set(CMAKE_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)

find_package(SDL2 REQUIRED CONFIG)
find_package(SDL2_ttf REQUIRED CONFIG)
find_package(SDL2_image REQUIRED CONFIG)
find_package(PNG REQUIRED)
find_package(pugixml REQUIRED CONFIG)
find_package(nlohmann_json REQUIRED CONFIG)
find_package(Threads REQUIRED)
find_package(SoundTouch REQUIRED CONFIG)
# Static builds export only their -static targets.
foreach(lib SDL2_ttf SDL2_image)
  if(NOT TARGET ${lib}::${lib})
    add_library(${lib}::${lib} INTERFACE IMPORTED)
    target_link_libraries(${lib}::${lib} INTERFACE ${lib}::${lib}-static)
  endif()
endforeach()

# libsndfile with the codecs it was built with, in link order.
add_library(PkgConfig::SNDFILE INTERFACE IMPORTED)
target_include_directories(PkgConfig::SNDFILE INTERFACE ${VT_WEB_PREFIX}/include)
foreach(lib sndfile vorbisenc vorbis FLAC opus ogg)
  find_library(VT_WEB_LIB_${lib} NAMES ${lib} PATHS ${VT_WEB_PREFIX}/lib NO_DEFAULT_PATH REQUIRED)
  target_link_libraries(PkgConfig::SNDFILE INTERFACE ${VT_WEB_LIB_${lib}})
endforeach()
add_library(PkgConfig::SOUNDTOUCH INTERFACE IMPORTED)
target_link_libraries(PkgConfig::SOUNDTOUCH INTERFACE SoundTouch::SoundTouch)
# The sources include SoundTouch.h as its pkg-config file has it: from its own folder.
target_include_directories(PkgConfig::SOUNDTOUCH INTERFACE ${VT_WEB_PREFIX}/include/soundtouch)

# The comparison of a learner's attempt: FFT, loudness and resampling.
add_library(PkgConfig::KISSFFT INTERFACE IMPORTED)
target_include_directories(PkgConfig::KISSFFT INTERFACE ${VT_WEB_PREFIX}/include/kissfft)
target_compile_definitions(PkgConfig::KISSFFT INTERFACE kiss_fft_scalar=float)
foreach(pair "KISSFFT;kissfft-float" "EBUR128;ebur128" "SAMPLERATE;samplerate")
  list(GET pair 0 target)
  list(GET pair 1 lib)
  if(NOT TARGET PkgConfig::${target})
    add_library(PkgConfig::${target} INTERFACE IMPORTED)
    target_include_directories(PkgConfig::${target} INTERFACE ${VT_WEB_PREFIX}/include)
  endif()
  find_library(VT_WEB_LIB_${lib} NAMES ${lib} PATHS ${VT_WEB_PREFIX}/lib NO_DEFAULT_PATH REQUIRED)
  target_link_libraries(PkgConfig::${target} INTERFACE ${VT_WEB_LIB_${lib}})
endforeach()

# The fonts the pack names, from the Debian packages scripts/deps installs.
set(VT_WEB_FONTS
    /usr/share/fonts/opentype/fonts-hosny-amiri/Amiri-Regular.ttf
    /usr/share/fonts/opentype/fonts-hosny-amiri/Amiri-Bold.ttf
    /usr/share/fonts/truetype/scheherazade/Scheherazade-Regular.ttf
    /usr/share/fonts/truetype/scheherazade/Scheherazade-Bold.ttf
    /usr/share/fonts/truetype/noto/NotoSans-Regular.ttf
    /usr/share/fonts/truetype/noto/NotoSans-Bold.ttf
    /usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf
    /usr/share/fonts/truetype/noto/NotoSansDevanagari-Bold.ttf)

function(vt_web_page target)
  # SHELL: keeps each pair together (CMake drops repeated options otherwise).
  set(files "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content@/content")
  foreach(font ${VT_WEB_FONTS})
    get_filename_component(name ${font} NAME)
    list(APPEND files "SHELL:--preload-file ${font}@/fonts/${name}")
  endforeach()
  target_link_options(${target} PRIVATE
    ${files}
    -lidbfs.js
    "SHELL:-s PTHREAD_POOL_SIZE=8"
    "SHELL:-s ALLOW_MEMORY_GROWTH=1"
    # Growth with threads slows only JavaScript reading the memory, which the app hardly does.
    -Wno-pthreads-mem-growth
    "SHELL:-s INITIAL_MEMORY=268435456"
    "SHELL:-s FORCE_FILESYSTEM=1"
    "SHELL:-s MIN_WEBGL_VERSION=2"
    "SHELL:-s EXPORTED_FUNCTIONS=_main,_vt_web_audible_samples,_vt_web_probe"
    "SHELL:-s EXPORTED_RUNTIME_METHODS=FS,IDBFS,addRunDependency,removeRunDependency,ccall"
    "SHELL:-s EXIT_RUNTIME=0"
    # What SDL's web audio calls from its JavaScript (it resumes the audio on the first tap or key).
    "SHELL:-s DEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/web/library-funcs.json"
    "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/pre.js")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/pre.js)
  # The page itself is ours (emscripten's own writer of .html fails here).
  set(page)
  foreach(file index.html shell.js)
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${file}
      COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/web/${file} ${CMAKE_BINARY_DIR}/${file}
      DEPENDS ${CMAKE_SOURCE_DIR}/web/${file})
    list(APPEND page ${CMAKE_BINARY_DIR}/${file})
  endforeach()
  add_custom_target(${target}-page ALL DEPENDS ${page})
endfunction()

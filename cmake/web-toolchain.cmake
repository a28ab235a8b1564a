# The browser build: Debian's emscripten, with the libraries scripts/web built
# into VT_WEB_PREFIX (passed on the command line or in the environment).
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
if(NOT VT_WEB_PREFIX AND DEFINED ENV{VT_WEB_PREFIX})
  set(VT_WEB_PREFIX "$ENV{VT_WEB_PREFIX}")
endif()
if(NOT VT_WEB_PREFIX)
  message(FATAL_ERROR "VT_WEB_PREFIX names no folder: build the web libraries with scripts/web first")
endif()
# CMake's own test projects (try_compile) load this file too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VT_WEB_PREFIX)
set(VT_WEB_PREFIX "${VT_WEB_PREFIX}" CACHE PATH "Where scripts/web installed the libraries built for the browser")
# Ahead of the sysroot, which holds a CMake package of its own SDL2 port.
list(PREPEND CMAKE_FIND_ROOT_PATH "${VT_WEB_PREFIX}")
list(APPEND CMAKE_PREFIX_PATH "${VT_WEB_PREFIX}")
# Every object of a module with shared memory (threads) is built with atomics.
set(CMAKE_C_FLAGS_INIT "-pthread -fexceptions")
set(CMAKE_CXX_FLAGS_INIT "-pthread -fexceptions")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-pthread -fexceptions")

# Builds the browser edition: Debian's clang 14 for wasm32-wasi, a reactor module (no main; the
# page calls its exported functions) without exceptions, whose runtime Debian's WebAssembly C++
# library lacks. `make web` configures with this file; the packages are scripts/install-web-deps'.
#   cmake -S . -B build-web -DCMAKE_TOOLCHAIN_FILE=cmake/wasm32-wasi.cmake
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
set(KELVORN_WEB ON CACHE BOOL "Build the browser edition" FORCE)

find_program(KELVORN_WASM_CLANG NAMES clang++-14 clang++ REQUIRED)
set(CMAKE_CXX_COMPILER ${KELVORN_WASM_CLANG})
# The libraries need LLVM's archiver: GNU ar leaves WebAssembly archives without an index.
find_program(KELVORN_WASM_AR NAMES llvm-ar-14 llvm-ar REQUIRED)
find_program(KELVORN_WASM_RANLIB NAMES llvm-ranlib-14 llvm-ranlib REQUIRED)
set(CMAKE_AR ${KELVORN_WASM_AR} CACHE FILEPATH "The archiver for WebAssembly libraries" FORCE)
set(CMAKE_RANLIB ${KELVORN_WASM_RANLIB} CACHE FILEPATH "The archive indexer" FORCE)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
set(CMAKE_EXECUTABLE_SUFFIX .wasm)
# The compiler checks only compile: a module links against the exports it is given.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# Debian puts the WASI headers in /usr/include/wasm32-wasi and the libraries in
# /usr/lib/wasm32-wasi. A sysroot of links to those two alone keeps the host's /usr/include out of
# the search: a header WASI lacks is then an error, not the host's header picked up in silence.
set(KELVORN_WASI_INCLUDE /usr/include/wasm32-wasi CACHE PATH "The WASI C and C++ headers")
set(KELVORN_WASI_LIB /usr/lib/wasm32-wasi CACHE PATH "The WASI C and C++ libraries")
set(sysroot ${CMAKE_BINARY_DIR}/wasi-sysroot)
file(MAKE_DIRECTORY ${sysroot}/lib)
file(CREATE_LINK ${KELVORN_WASI_INCLUDE} ${sysroot}/include SYMBOLIC)
file(CREATE_LINK ${KELVORN_WASI_LIB} ${sysroot}/lib/wasm32-wasi SYMBOLIC)
set(CMAKE_SYSROOT ${sysroot})

# No exceptions and no run-time type information: nothing here needs them, and the module is
# smaller without. (`make web` builds MinSizeRel: the download counts more than the speed.)
set(CMAKE_CXX_FLAGS_INIT "-fno-exceptions -fno-rtti")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-mexec-model=reactor")

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

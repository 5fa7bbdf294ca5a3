# The browser edition: the web entry over the pure libraries, as a WebAssembly module shrunk by
# wasm-opt, and the static site around it in site/: the page, its scripts and stylesheet, the
# module, and xterm.js with its stylesheet and its WebGL renderer, installed by npm ci from the
# pinned package-lock.json.
find_program(KELVORN_WASM_OPT wasm-opt REQUIRED)
find_program(KELVORN_NPM npm REQUIRED)

add_executable(kelvorn_web ${CMAKE_CURRENT_LIST_DIR}/web_entry.cpp)
set_target_properties(kelvorn_web PROPERTIES OUTPUT_NAME kelvorn-unoptimized SUFFIX .wasm)
target_include_directories(kelvorn_web PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/generated)
target_link_libraries(kelvorn_web PRIVATE kelvorn_frontend)
# A WebAssembly stack has no guard page: one that overflows writes over the module's data. 1 MB
# instead of the linker's 64 kB leaves room to spare for a level built by value.
target_link_options(kelvorn_web PRIVATE -Wl,-z,stack-size=1048576)
add_dependencies(kelvorn_web kelvorn_version)
kelvorn_warnings(kelvorn_web)

set(KELVORN_SITE ${CMAKE_BINARY_DIR}/site)
set(npm_dir ${CMAKE_BINARY_DIR}/npm)
set(xterm_dir ${npm_dir}/node_modules/@xterm/xterm)
set(webgl_dir ${npm_dir}/node_modules/@xterm/addon-webgl)
set(npm_stamp ${npm_dir}/node_modules/.package-lock.json)
file(MAKE_DIRECTORY ${npm_dir})

add_custom_command(
  OUTPUT ${KELVORN_SITE}/kelvorn.wasm
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KELVORN_SITE}
  COMMAND ${KELVORN_WASM_OPT} -Oz --strip-debug --strip-producers $<TARGET_FILE:kelvorn_web>
          -o ${KELVORN_SITE}/kelvorn.wasm
  DEPENDS kelvorn_web
  COMMENT "Shrinking the WebAssembly module"
  VERBATIM)

# npm ci in the build folder: the source tree gets no node_modules. The tests take
# playwright-core from here too.
add_custom_command(
  OUTPUT ${npm_stamp}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PROJECT_SOURCE_DIR}/package.json
          ${PROJECT_SOURCE_DIR}/package-lock.json ${npm_dir}
  COMMAND ${KELVORN_NPM} ci --no-audit --no-fund --loglevel=error
  WORKING_DIRECTORY ${npm_dir}
  DEPENDS ${PROJECT_SOURCE_DIR}/package.json ${PROJECT_SOURCE_DIR}/package-lock.json
  COMMENT "Installing the pinned npm packages (npm ci)"
  VERBATIM)

set(page_files index.html kelvorn.css kelvorn.js kelvorn_module.js controls.js)
set(site_files)
foreach(file ${page_files})
  list(APPEND site_files ${KELVORN_SITE}/${file})
  add_custom_command(
    OUTPUT ${KELVORN_SITE}/${file}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_LIST_DIR}/${file} ${KELVORN_SITE}/${file}
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/${file}
    VERBATIM)
endforeach()
# xterm.js and its WebGL renderer from their module builds, as plain scripts: a third smaller.
add_custom_command(
  OUTPUT ${KELVORN_SITE}/xterm.js ${KELVORN_SITE}/xterm-webgl.js ${KELVORN_SITE}/xterm.css
  COMMAND ${CMAKE_COMMAND} -DINPUT=${xterm_dir}/lib/xterm.mjs -DNAME=Terminal
          -DOUTPUT=${KELVORN_SITE}/xterm.js -P ${CMAKE_CURRENT_LIST_DIR}/module_as_script.cmake
  COMMAND ${CMAKE_COMMAND} -DINPUT=${webgl_dir}/lib/addon-webgl.mjs -DNAME=WebglAddon
          -DOUTPUT=${KELVORN_SITE}/xterm-webgl.js -P ${CMAKE_CURRENT_LIST_DIR}/module_as_script.cmake
  COMMAND ${CMAKE_COMMAND} -E copy ${xterm_dir}/css/xterm.css ${KELVORN_SITE}
  DEPENDS ${npm_stamp} ${CMAKE_CURRENT_LIST_DIR}/module_as_script.cmake
  VERBATIM)

# The module alone (make web-module): what the byte-identity test needs, no npm package.
add_custom_target(kelvorn_module DEPENDS ${KELVORN_SITE}/kelvorn.wasm)
add_custom_target(kelvorn_site ALL
  DEPENDS ${KELVORN_SITE}/kelvorn.wasm ${site_files} ${KELVORN_SITE}/xterm.js
          ${KELVORN_SITE}/xterm-webgl.js ${KELVORN_SITE}/xterm.css)

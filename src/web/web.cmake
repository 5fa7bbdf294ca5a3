# The browser edition: the web entry over the pure libraries, as a WebAssembly module shrunk by
# wasm-opt (kelvorn.wasm), and the site around it. The page's files, the module, xterm.js with its
# stylesheet and its WebGL renderer (installed by npm ci from the pinned package-lock.json) and the
# icons are staged in stage/; tools/site/ makes of them the site a host serves, in site/ (hashed
# names, compressed copies, the service worker's list), and the page as one file, kelvorn.html.
find_program(KELVORN_WASM_OPT wasm-opt REQUIRED)
find_program(KELVORN_NPM npm REQUIRED)
find_program(KELVORN_NODE node REQUIRED)
# tools/site/publish.js runs these two for the site's compressed copies.
find_program(KELVORN_GZIP gzip REQUIRED)
find_program(KELVORN_BROTLI brotli REQUIRED)

# The module shrunk for download, at `output` (made by `target`_shrunk): the game's web entry,
# plus the definitions given.
function(kelvorn_web_module target output)
  add_executable(${target} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/web_entry.cpp)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${target}-unoptimized SUFFIX .wasm)
  target_compile_definitions(${target} PRIVATE ${ARGN})
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/generated)
  target_link_libraries(${target} PRIVATE kelvorn_frontend)
  # A WebAssembly stack has no guard page: one that overflows writes over the module's data. 1 MB
  # instead of the linker's 64 kB leaves room to spare for a level built by value.
  target_link_options(${target} PRIVATE -Wl,-z,stack-size=1048576)
  add_dependencies(${target} kelvorn_version)
  kelvorn_warnings(${target})
  get_filename_component(folder ${output} DIRECTORY)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${KELVORN_WASM_OPT} -Oz --strip-debug --strip-producers $<TARGET_FILE:${target}>
            -o ${output}
    DEPENDS ${target}
    COMMENT "Shrinking the WebAssembly module ${output}"
    VERBATIM)
  add_custom_target(${target}_shrunk ALL DEPENDS ${output})
endfunction()

set(module ${CMAKE_BINARY_DIR}/kelvorn.wasm)
set(stage ${CMAKE_BINARY_DIR}/stage)
set(KELVORN_SITE ${CMAKE_BINARY_DIR}/site)
set(one_file ${CMAKE_BINARY_DIR}/kelvorn.html)
set(tools ${PROJECT_SOURCE_DIR}/tools/site)
# What the site ships, and the tests' variant beside it, outside the site: the same module with
# the exports only tests call (kelvorn_seed).
kelvorn_web_module(kelvorn_web ${module})
kelvorn_web_module(kelvorn_web_test ${CMAKE_BINARY_DIR}/test/kelvorn-test.wasm KELVORN_TEST_EXPORTS)

set(npm_dir ${CMAKE_BINARY_DIR}/npm)
set(xterm_dir ${npm_dir}/node_modules/@xterm/xterm)
set(npm_stamp ${npm_dir}/node_modules/.package-lock.json)
# The stage holds exactly what this configuration stages: a file an older one staged (a script
# since joined into another, say) would otherwise go on into the site.
file(REMOVE_RECURSE ${stage} ${CMAKE_BINARY_DIR}/icons.stamp)
file(MAKE_DIRECTORY ${npm_dir} ${stage})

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

set(page_files index.html kelvorn_module.js offline.js service-worker.js)
set(staged ${stage}/kelvorn.wasm ${stage}/kelvorn.js ${stage}/xterm.js ${stage}/xterm-webgl.js
           ${stage}/xterm.css)
# The stylesheet and the manifest take their colours from the palette, the stylesheet its fonts
# from the module: tools/site/stylesheet.js and palette.js write them into the stage.
set(palette ${CMAKE_CURRENT_LIST_DIR}/palette.json ${tools}/palette.js)
list(APPEND staged ${stage}/kelvorn.css ${stage}/manifest.webmanifest)
add_custom_command(
  OUTPUT ${stage}/kelvorn.css
  COMMAND ${KELVORN_NODE} ${tools}/stylesheet.js ${CMAKE_CURRENT_LIST_DIR}/kelvorn.css ${module}
          ${stage}/kelvorn.css
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/kelvorn.css ${tools}/stylesheet.js ${palette}
          ${CMAKE_CURRENT_LIST_DIR}/kelvorn_module.js ${module}
  VERBATIM)
add_custom_command(
  OUTPUT ${stage}/manifest.webmanifest
  COMMAND ${KELVORN_NODE} ${tools}/palette.js ${CMAKE_CURRENT_LIST_DIR}/manifest.webmanifest
          ${stage}/manifest.webmanifest
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/manifest.webmanifest ${palette}
  VERBATIM)
# The plain scripts minified by esbuild (their top-level names stay: other scripts use them), the
# page as it is.
set(esbuild ${npm_dir}/node_modules/.bin/esbuild)
foreach(file ${page_files})
  list(APPEND staged ${stage}/${file})
  if(file MATCHES "\\.js$")
    set(make_it ${esbuild} ${CMAKE_CURRENT_LIST_DIR}/${file} --minify --legal-comments=none
                --log-level=warning --outfile=${stage}/${file})
  else()
    set(make_it ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_LIST_DIR}/${file} ${stage}/${file})
  endif()
  add_custom_command(
    OUTPUT ${stage}/${file}
    COMMAND ${make_it}
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/${file} ${npm_stamp}
    VERBATIM)
endforeach()

# Scripts joined from ES modules by esbuild into one plain script each, strict and minified:
#   kelvorn_script(OUTPUT ENTRY DEPENDS...)
# The packages they import come from the build's node_modules.
function(kelvorn_script output entry)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=${npm_dir}/node_modules
            ${esbuild} ${entry} --bundle --format=iife --minify --legal-comments=none
            "--banner:js='use strict';" --log-level=warning --outfile=${output}
    DEPENDS ${entry} ${npm_stamp} ${ARGN}
    VERBATIM)
endfunction()
# The page's own modules (page/, the entry boot.js), as kelvorn.js.
file(GLOB page_modules CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/page/*.js)
kelvorn_script(${stage}/kelvorn.js ${CMAKE_CURRENT_LIST_DIR}/page/boot.js ${page_modules}
               ${CMAKE_CURRENT_LIST_DIR}/palette.json)
# xterm.js and its WebGL renderer from their module builds: a third smaller than their scripts.
kelvorn_script(${stage}/xterm.js ${CMAKE_CURRENT_LIST_DIR}/xterm_script.js)
kelvorn_script(${stage}/xterm-webgl.js ${CMAKE_CURRENT_LIST_DIR}/xterm_webgl_script.js)
add_custom_command(
  OUTPUT ${stage}/xterm.css
  COMMAND ${CMAKE_COMMAND} -E copy ${xterm_dir}/css/xterm.css ${stage}
  DEPENDS ${npm_stamp}
  VERBATIM)
# The bench's floor page makes its terminal as the page does (bench/web/).
kelvorn_script(${CMAKE_BINARY_DIR}/bench/floor.js ${PROJECT_SOURCE_DIR}/bench/web/floor.js
               ${page_modules} ${CMAKE_CURRENT_LIST_DIR}/palette.json)
add_custom_command(
  OUTPUT ${stage}/kelvorn.wasm
  COMMAND ${CMAKE_COMMAND} -E copy ${module} ${stage}/kelvorn.wasm
  DEPENDS ${module}
  VERBATIM)
# The icons the manifest names, whatever their names: a stamp stands for them.
set(icons_stamp ${CMAKE_BINARY_DIR}/icons.stamp)
add_custom_command(
  OUTPUT ${icons_stamp}
  COMMAND ${KELVORN_NODE} ${tools}/icon.js ${stage}/manifest.webmanifest ${stage}
  COMMAND ${CMAKE_COMMAND} -E touch ${icons_stamp}
  DEPENDS ${tools}/icon.js ${stage}/manifest.webmanifest ${palette}
  COMMENT "Drawing the icons"
  VERBATIM)

add_custom_command(
  OUTPUT ${KELVORN_SITE}/index.html
  COMMAND ${KELVORN_NODE} ${tools}/publish.js ${stage} ${KELVORN_SITE}
  DEPENDS ${tools}/publish.js ${tools}/site.js ${staged} ${icons_stamp}
  COMMENT "Making the site: hashed names, gzip and brotli copies, the service worker's list"
  VERBATIM)
add_custom_command(
  OUTPUT ${one_file}
  COMMAND ${KELVORN_NODE} ${tools}/one_file.js ${stage} ${one_file}
  DEPENDS ${tools}/one_file.js ${tools}/site.js ${staged} ${icons_stamp}
  COMMENT "Making the page into one file, kelvorn.html"
  VERBATIM)

# The modules alone (make web-module), the site's and the tests' variant: what the byte-identity
# test needs, no npm package.
add_custom_target(kelvorn_module)
add_dependencies(kelvorn_module kelvorn_web_shrunk kelvorn_web_test_shrunk)
add_custom_target(kelvorn_site ALL DEPENDS ${KELVORN_SITE}/index.html ${one_file}
                                          ${CMAKE_BINARY_DIR}/bench/floor.js)
add_dependencies(kelvorn_site kelvorn_web_shrunk)

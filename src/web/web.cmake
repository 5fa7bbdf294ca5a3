# The browser edition: the web entry over the pure libraries, as a WebAssembly module shrunk by
# wasm-opt, and the static site around it in site/: the page, its scripts and stylesheet, the
# module and xterm.js with its stylesheet, installed by npm ci from the pinned package-lock.json.
find_program(KELVORN_WASM_OPT wasm-opt REQUIRED)
find_program(KELVORN_NPM npm REQUIRED)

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

set(KELVORN_SITE ${CMAKE_BINARY_DIR}/site)
# What the site ships, and the tests' variant beside it, outside the site: the same module with
# the exports only tests call (kelvorn_seed).
kelvorn_web_module(kelvorn_web ${KELVORN_SITE}/kelvorn.wasm)
kelvorn_web_module(kelvorn_web_test ${CMAKE_BINARY_DIR}/test/kelvorn-test.wasm KELVORN_TEST_EXPORTS)

set(npm_dir ${CMAKE_BINARY_DIR}/npm)
set(xterm_dir ${npm_dir}/node_modules/@xterm/xterm)
set(npm_stamp ${npm_dir}/node_modules/.package-lock.json)
file(MAKE_DIRECTORY ${npm_dir})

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

set(page_files index.html kelvorn.css kelvorn.js kelvorn_module.js)
set(site_files)
foreach(file ${page_files})
  list(APPEND site_files ${KELVORN_SITE}/${file})
  add_custom_command(
    OUTPUT ${KELVORN_SITE}/${file}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_LIST_DIR}/${file} ${KELVORN_SITE}/${file}
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/${file}
    VERBATIM)
endforeach()
add_custom_command(
  OUTPUT ${KELVORN_SITE}/xterm.js ${KELVORN_SITE}/xterm.css
  COMMAND ${CMAKE_COMMAND} -E copy ${xterm_dir}/lib/xterm.js ${xterm_dir}/css/xterm.css
          ${KELVORN_SITE}
  DEPENDS ${npm_stamp}
  VERBATIM)

# The modules alone (make web-module), the site's and the tests' variant: what the byte-identity
# test needs, no npm package.
add_custom_target(kelvorn_module)
add_dependencies(kelvorn_module kelvorn_web_shrunk kelvorn_web_test_shrunk)
add_custom_target(kelvorn_site ALL
  DEPENDS ${site_files} ${KELVORN_SITE}/xterm.js ${KELVORN_SITE}/xterm.css)
add_dependencies(kelvorn_site kelvorn_web_shrunk)

# Every fuzz target's seeds (corpus/<name>/, the name without _fuzz) replayed once through its
# entry function in the ordinary build: the target's source linked with a small main instead of
# libFuzzer, so `make test` needs no clang. `make fuzz` still explores from the same seeds.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VTERM REQUIRED IMPORTED_TARGET vterm)

file(GLOB KELVORN_FUZZ_REPLAY_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*_fuzz.cpp)
foreach(source ${KELVORN_FUZZ_REPLAY_SOURCES})
  get_filename_component(name ${source} NAME_WE)
  string(REGEX REPLACE "_fuzz$" "" corpus ${name})
  add_executable(${name}_replay ${source} ${CMAKE_CURRENT_LIST_DIR}/replay_main.cpp)
  target_link_libraries(${name}_replay PRIVATE kelvorn_tui PkgConfig::VTERM)
  kelvorn_warnings(${name}_replay)
  add_test(NAME fuzz.${corpus}.seeds
           COMMAND ${name}_replay ${CMAKE_CURRENT_LIST_DIR}/corpus/${corpus})
endforeach()

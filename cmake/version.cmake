# The game's version text and the Debian version made from it. Only the rules live here: writing
# the version header is kelvorn_version.cmake's, packing a source release dist.cmake's.
#
# The text is fixed when the game is built: the source tree's revision (`git describe --always`)
# when the sources are a git checkout of their own, else the version baked into a source release
# (its VERSION file), else the project's version.

# Only plain revision names: nothing that could break the C++ string or the file names they go into.
set(KELVORN_VERSION_PATTERN "^[A-Za-z0-9._+-]+$")

# The file of a source release that holds its version text.
set(KELVORN_VERSION_FILE VERSION)

# kelvorn_version_text(<out> SOURCE_DIR <dir> FALLBACK <version> [GIT_EXECUTABLE <git>] [DIRTY])
# DIRTY marks a revision with uncommitted changes (`-dirty`), as the game's own build does.
function(kelvorn_version_text out)
  cmake_parse_arguments(arg "DIRTY" "SOURCE_DIR;FALLBACK;GIT_EXECUTABLE" "" ${ARGN})
  set(text "${arg_FALLBACK}")
  kelvorn_git_describe(describe "${arg_SOURCE_DIR}" "${arg_GIT_EXECUTABLE}" ${arg_DIRTY})
  if(describe)
    set(text "${describe}")
  elseif(EXISTS "${arg_SOURCE_DIR}/${KELVORN_VERSION_FILE}")
    file(STRINGS "${arg_SOURCE_DIR}/${KELVORN_VERSION_FILE}" baked LIMIT_COUNT 1)
    string(STRIP "${baked}" baked)
    if(baked MATCHES "${KELVORN_VERSION_PATTERN}")
      set(text "${baked}")
    endif()
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# kelvorn_git_describe(<out> <dir> <git> <dirty>): `git describe` of `dir` when it is the top of a
# git checkout, otherwise empty: sources unpacked inside some other repository do not take that
# repository's revision.
function(kelvorn_git_describe out dir git dirty)
  set(${out} "" PARENT_SCOPE)
  if(NOT git)
    return()
  endif()
  execute_process(
    COMMAND "${git}" rev-parse --show-toplevel
    WORKING_DIRECTORY "${dir}"
    OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE result ERROR_QUIET)
  if(NOT result EQUAL 0)
    return()
  endif()
  file(REAL_PATH "${top}" top)
  file(REAL_PATH "${dir}" dir_top)
  if(NOT top STREQUAL dir_top)
    return()
  endif()
  set(flags --always)
  if(dirty)
    list(APPEND flags --dirty)
  endif()
  execute_process(
    COMMAND "${git}" describe ${flags}
    WORKING_DIRECTORY "${dir}"
    OUTPUT_VARIABLE describe OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE result ERROR_QUIET)
  if(result EQUAL 0 AND describe MATCHES "${KELVORN_VERSION_PATTERN}")
    set(${out} "${describe}" PARENT_SCOPE)
  endif()
endfunction()

# kelvorn_debian_version(<out> <text> <fallback>): the version text as a Debian version, which
# must start with a digit, may hold only letters, digits and . + ~, and must sort as releases do:
#   0.1.0                    -> 0.1.0
#   v0.2.0-3-g1a2b3c4-dirty  -> 0.2.0+3.g1a2b3c4.dirty   (the tag, then commits since it and revision)
#   1a2b3c4 (no tag yet)     -> <fallback>+g1a2b3c4      (the project's version, then the revision)
#   0.2.0-rc1                -> 0.2.0~rc1                (a tag's suffix marks a pre-release)
function(kelvorn_debian_version out text fallback)
  set(after "")
  if(text MATCHES "^(.*)-dirty$")
    set(text "${CMAKE_MATCH_1}")
    set(dirty TRUE)
  endif()
  if(text MATCHES "^(.+)-([0-9]+)-g([0-9a-f]+)$")
    set(tag "${CMAKE_MATCH_1}")
    set(after "${CMAKE_MATCH_2}.g${CMAKE_MATCH_3}")
  elseif(text MATCHES "^g?([0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f]+)$")
    set(tag "")
    set(after "g${CMAKE_MATCH_1}")
  else()
    set(tag "${text}")
  endif()
  string(REGEX REPLACE "^[vV]" "" tag "${tag}")
  string(REPLACE "-" "~" tag "${tag}")
  string(REGEX REPLACE "[^A-Za-z0-9.+~]" "." tag "${tag}")
  if(NOT tag MATCHES "^[0-9]")
    # No release tag: the project's version, with the name after it.
    string(REGEX REPLACE "[^A-Za-z0-9.]" "." name "${tag}")
    if(name AND after)
      set(after "${name}.${after}")
    elseif(name)
      set(after "${name}")
    endif()
    set(tag "${fallback}")
  endif()
  if(dirty)
    if(after)
      string(APPEND after ".dirty")
    else()
      set(after "dirty")
    endif()
  endif()
  if(after)
    set(${out} "${tag}+${after}" PARENT_SCOPE)
  else()
    set(${out} "${tag}" PARENT_SCOPE)
  endif()
endfunction()

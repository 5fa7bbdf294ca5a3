# Packs the source release, <OUTPUT_DIR>/kelvorn-<version>.tar.gz: the committed sources (HEAD)
# with their version text baked into a VERSION file, which the build reads where there is no git.
#   cmake -DSOURCE_DIR=<git checkout> -DOUTPUT_DIR=<folder> -P dist.cmake

include(${CMAKE_CURRENT_LIST_DIR}/version.cmake)
find_program(GIT_EXECUTABLE git)
# The revision of what is committed: changes not yet committed are not in the release.
kelvorn_git_describe(text "${SOURCE_DIR}" "${GIT_EXECUTABLE}" FALSE)
if(NOT text)
  message(FATAL_ERROR "A source release is made from a git checkout of the game, with git "
                      "installed; ${SOURCE_DIR} is not one.")
endif()

execute_process(
  COMMAND "${GIT_EXECUTABLE}" status --porcelain --untracked-files=no
  WORKING_DIRECTORY "${SOURCE_DIR}"
  OUTPUT_VARIABLE changes)
if(changes)
  message(NOTICE "Uncommitted changes are left out: the release holds the last commit, ${text}.")
endif()

file(REAL_PATH "${OUTPUT_DIR}" output_dir BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}")
set(stage "${output_dir}/dist")
file(REMOVE_RECURSE "${stage}")
file(MAKE_DIRECTORY "${stage}")
file(WRITE "${stage}/${KELVORN_VERSION_FILE}" "${text}\n")

set(name kelvorn-${text})
set(archive "${output_dir}/${name}.tar.gz")
execute_process(
  COMMAND "${GIT_EXECUTABLE}" archive --format=tar.gz --prefix=${name}/
          --add-file=${stage}/${KELVORN_VERSION_FILE} --output=${archive} HEAD
  WORKING_DIRECTORY "${SOURCE_DIR}"
  RESULT_VARIABLE result)
file(REMOVE_RECURSE "${stage}")
if(NOT result EQUAL 0)
  file(REMOVE "${archive}")
  message(FATAL_ERROR "git archive failed")
endif()
file(RELATIVE_PATH shown "${CMAKE_CURRENT_SOURCE_DIR}" "${archive}")
message(NOTICE "Wrote ${shown} (version ${text}).")

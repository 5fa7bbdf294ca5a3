# Where the game's version text comes from, tried on small hand-made source trees: a git checkout
# of its own gives its revision (a baked-in VERSION file there is ignored), a source release gives
# its VERSION file's text, anything else the project's version, and text that could break the C++
# string it goes into is refused.
#   cmake -DRULES=<cmake/version.cmake> -DGIT_EXECUTABLE=<git> -DWORK_DIR=<empty folder>
#         -P version_text_test.cmake

cmake_minimum_required(VERSION 3.20)
include(${RULES})
set(FALLBACK 0.1.0)
file(REMOVE_RECURSE "${WORK_DIR}")

function(expect_text dir expected)
  cmake_parse_arguments(arg "DIRTY" "" "" ${ARGN})
  set(dirty)
  file(RELATIVE_PATH where "${WORK_DIR}" "${dir}")
  if(arg_DIRTY)
    set(dirty DIRTY)
    string(APPEND where " (DIRTY)")
  endif()
  kelvorn_version_text(got SOURCE_DIR "${dir}" FALLBACK ${FALLBACK} GIT_EXECUTABLE
                       "${GIT_EXECUTABLE}" ${dirty})
  if(NOT got MATCHES "${expected}")
    message(SEND_ERROR "${where}: got '${got}', expected to match '${expected}'")
  endif()
endfunction()

function(git dir)
  execute_process(
    COMMAND "${GIT_EXECUTABLE}" -c user.name=Tester -c user.email=tester@example.org
            -c init.defaultBranch=main -c commit.gpgSign=false -c tag.gpgSign=false ${ARGN}
    WORKING_DIRECTORY "${dir}" RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE error)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "git ${ARGN}: ${error}")
  endif()
endfunction()

# Source releases, and trees that are neither a release nor a checkout.
foreach(case "plain;" "release;0.3.0-2-gabc1234\n" "spaces;  0.3.0  \n\n"
             "empty;" "quote;0.3.0\" + x\n" "newline;0.3.0\nextra\n")
  list(GET case 0 name)
  list(GET case 1 content)
  file(MAKE_DIRECTORY "${WORK_DIR}/${name}")
  if(content)
    file(WRITE "${WORK_DIR}/${name}/VERSION" "${content}")
  endif()
endforeach()
expect_text("${WORK_DIR}/plain" "^0\\.1\\.0$")
expect_text("${WORK_DIR}/release" "^0\\.3\\.0-2-gabc1234$")
expect_text("${WORK_DIR}/spaces" "^0\\.3\\.0$")
expect_text("${WORK_DIR}/empty" "^0\\.1\\.0$")
expect_text("${WORK_DIR}/quote" "^0\\.1\\.0$")
expect_text("${WORK_DIR}/newline" "^0\\.3\\.0$")

# A checkout: its revision, marked dirty only when asked, and its tags once there are some.
set(repo "${WORK_DIR}/repo")
file(MAKE_DIRECTORY "${repo}")
git("${repo}" init -q)
file(WRITE "${repo}/game.txt" "one\n")
file(WRITE "${repo}/VERSION" "9.9.9\n")
git("${repo}" add game.txt)
git("${repo}" commit -q -m one)
expect_text("${repo}" "^[0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f]+$")
git("${repo}" tag -a 0.3.0 -m 0.3.0)
expect_text("${repo}" "^0\\.3\\.0$" DIRTY)
file(WRITE "${repo}/game.txt" "two\n")
expect_text("${repo}" "^0\\.3\\.0-dirty$" DIRTY)
expect_text("${repo}" "^0\\.3\\.0$")
git("${repo}" commit -q -a -m two)
expect_text("${repo}" "^0\\.3\\.0-1-g[0-9a-f]+$" DIRTY)

# A release unpacked inside some other checkout keeps its own version.
file(MAKE_DIRECTORY "${repo}/unpacked")
file(WRITE "${repo}/unpacked/VERSION" "0.2.0\n")
expect_text("${repo}/unpacked" "^0\\.2\\.0$")
file(REMOVE "${repo}/unpacked/VERSION")
expect_text("${repo}/unpacked" "^0\\.1\\.0$")

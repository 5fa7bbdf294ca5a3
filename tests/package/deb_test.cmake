# Makes the Debian package from this build, as `make package` does, and checks what lintian does
# not: its name and version are the game's, its files are where Debian keeps games, with the
# permissions and owner they must have, and the game in it is the build's that has that version.
#   cmake -DCPACK_CONFIG=<CPackConfig.cmake> -DWORK_DIR=<folder> -DRULES=<cmake/version.cmake>
#         -DVERSION_FILE=<the build's version text> -DFALLBACK=<project version>
#         -DGAME=<the build's game> -DSTRIP=<strip> -P deb_test.cmake

cmake_minimum_required(VERSION 3.20)
include(${RULES})
find_program(DPKG_DEB dpkg-deb REQUIRED)
find_program(DPKG dpkg REQUIRED)

function(run out)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output
                  ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed:\n${output}")
  endif()
  set(${out} "${output}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${WORK_DIR}")
run(output cpack --config "${CPACK_CONFIG}" -B "${WORK_DIR}")
file(GLOB debs "${WORK_DIR}/*.deb")

# The name: kelvorn_<the game's version as a Debian version>_<this machine's architecture>.deb.
file(STRINGS "${VERSION_FILE}" text LIMIT_COUNT 1)
kelvorn_debian_version(version "${text}" "${FALLBACK}")
run(arch ${DPKG} --print-architecture)
string(STRIP "${arch}" arch)
set(deb "${WORK_DIR}/kelvorn_${version}_${arch}.deb")
if(NOT debs STREQUAL deb)
  message(FATAL_ERROR "Made ${debs}, expected ${deb}")
endif()

run(fields ${DPKG_DEB} --field "${deb}" Package Version Architecture Section Depends)
foreach(line "Package: kelvorn" "Version: ${version}" "Architecture: ${arch}" "Section: games")
  string(FIND "\n${fields}" "\n${line}\n" at)
  if(at EQUAL -1)
    message(SEND_ERROR "No '${line}' among the package's fields:\n${fields}")
  endif()
endforeach()
# Found by dpkg-shlibdeps: the C library at least (a build with libc++ or the sanitizers needs
# their libraries too).
if(NOT fields MATCHES "\nDepends: ([^\n]*, )?libc6 \\(>= [0-9.]+\\)")
  message(SEND_ERROR "The package does not depend on the C library:\n${fields}")
endif()

# Every file and folder, with its permissions and owner: nothing missing, nothing more.
run(listing ${DPKG_DEB} --contents "${deb}")
string(REGEX REPLACE "\n$" "" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(found)
foreach(line ${lines})
  string(REGEX REPLACE " +" " " line "${line}")
  string(REPLACE " " ";" fields "${line}")
  list(GET fields 0 mode)
  list(GET fields 1 owner)
  list(GET fields 5 path)
  list(APPEND found "${mode} ${owner} ${path}")
endforeach()
set(expected)
foreach(dir usr/ usr/games/ usr/share/ usr/share/applications/ usr/share/doc/
            usr/share/doc/kelvorn/ usr/share/man/ usr/share/man/man6/)
  list(APPEND expected "drwxr-xr-x root/root ./${dir}")
endforeach()
foreach(program kelvorn kelvorn-map)
  list(APPEND expected "-rwxr-xr-x root/root ./usr/games/${program}")
endforeach()
foreach(file share/applications/kelvorn.desktop share/doc/kelvorn/changelog.gz
             share/doc/kelvorn/copyright share/man/man6/kelvorn.6.gz share/man/man6/kelvorn-map.6.gz)
  list(APPEND expected "-rw-r--r-- root/root ./usr/${file}")
endforeach()
list(SORT found)
list(SORT expected)
if(NOT found STREQUAL expected)
  string(REPLACE ";" "\n  " found "${found}")
  string(REPLACE ";" "\n  " expected "${expected}")
  message(SEND_ERROR "The package holds\n  ${found}\nexpected\n  ${expected}")
endif()

# The game in it is this build's, whose version the package names, stripped.
run(output ${DPKG_DEB} --extract "${deb}" "${WORK_DIR}/root")
run(output ${CMAKE_COMMAND} -E copy "${GAME}" "${WORK_DIR}/kelvorn.stripped")
run(output ${STRIP} "${WORK_DIR}/kelvorn.stripped")
file(SHA256 "${WORK_DIR}/kelvorn.stripped" built)
file(SHA256 "${WORK_DIR}/root/usr/games/kelvorn" packed)
if(NOT packed STREQUAL built)
  message(SEND_ERROR "/usr/games/kelvorn is not this build's game (${GAME}), stripped")
endif()

# The game's version text as a Debian version, over a table of the texts git describe and a source
# release give: each must come out as written here, and as a valid Debian version.
#   cmake -DRULES=<cmake/version.cmake> -P debian_version_test.cmake

cmake_minimum_required(VERSION 3.20)
include(${RULES})

# Each case: the version text, then the Debian version made of it with the project's version 0.1.0.
set(cases
  "0.1.0"                        "0.1.0"
  "0.1.0-dirty"                  "0.1.0+dirty"
  "0.1.0-12-g1a2b3c4"            "0.1.0+12.g1a2b3c4"
  "v0.2.0-3-g1a2b3c4-dirty"      "0.2.0+3.g1a2b3c4.dirty"
  "V1.0"                         "1.0"
  "g1a2b3c"                      "0.1.0+g1a2b3c"
  "1a2b3c4"                      "0.1.0+g1a2b3c4"
  "1234567"                      "0.1.0+g1234567"
  "b2f77fa-dirty"                "0.1.0+gb2f77fa.dirty"
  "0.2.0-rc1"                    "0.2.0~rc1"
  "0.2.0-rc1-5-gdeadbee"         "0.2.0~rc1+5.gdeadbee"
  "release_2-4-gabcdef0"         "0.1.0+release.2.4.gabcdef0"
  "nightly"                      "0.1.0+nightly"
  "2"                            "2"
  "1.2_3"                        "1.2.3"
)

list(LENGTH cases count)
math(EXPR last "${count} - 1")
foreach(i RANGE 0 ${last} 2)
  math(EXPR j "${i} + 1")
  list(GET cases ${i} text)
  list(GET cases ${j} expected)
  kelvorn_debian_version(got "${text}" "0.1.0")
  if(NOT got STREQUAL expected)
    message(SEND_ERROR "'${text}' gave '${got}', expected '${expected}'")
  endif()
  # Debian's rule for a version without an epoch or a revision.
  if(NOT got MATCHES "^[0-9][A-Za-z0-9.+~]*$")
    message(SEND_ERROR "'${text}' gave '${got}', not a Debian version")
  endif()
endforeach()

# Versions must sort as the releases do, by dpkg's own comparison.
find_program(DPKG dpkg REQUIRED)
foreach(pair "0.2.0-rc1;0.2.0" "0.1.0;0.1.0-3-gabcdef0" "0.1.0-3-gabcdef0;0.1.0-12-g1234567"
             "1a2b3c4;0.2.0" "0.1.0-12-g1234567;0.1.0-12-g1234567-dirty")
  list(GET pair 0 older)
  list(GET pair 1 newer)
  kelvorn_debian_version(older_version "${older}" "0.1.0")
  kelvorn_debian_version(newer_version "${newer}" "0.1.0")
  execute_process(COMMAND ${DPKG} --compare-versions "${older_version}" lt "${newer_version}"
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(SEND_ERROR "'${older}' (${older_version}) does not sort before "
                       "'${newer}' (${newer_version})")
  endif()
endforeach()

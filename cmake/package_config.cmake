# Read by CPack when it makes the Debian package (package.cmake sets the CPACK_KELVORN_* values):
# the package's version from the version text baked into this build's game, and the files made
# for the package alone: the changelog and the manuals, gzipped as Debian wants them.

include(${CPACK_KELVORN_SOURCE_DIR}/cmake/version.cmake)

if(NOT EXISTS "${CPACK_KELVORN_VERSION_FILE}")
  message(FATAL_ERROR "No version text at ${CPACK_KELVORN_VERSION_FILE}: build the game first")
endif()
file(STRINGS "${CPACK_KELVORN_VERSION_FILE}" text LIMIT_COUNT 1)
kelvorn_debian_version(version "${text}" "${CPACK_KELVORN_FALLBACK_VERSION}")
set(CPACK_PACKAGE_VERSION "${version}")
set(CPACK_DEBIAN_PACKAGE_VERSION "${version}")

# Fixed-size, reproducible gzip: best compression and no name or time stamp inside.
function(gzip_to source destination)
  execute_process(COMMAND gzip -9 -n -c "${source}" OUTPUT_FILE "${destination}"
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "gzip ${source} failed")
  endif()
endfunction()

set(dir "${CPACK_KELVORN_PACKAGE_DIR}")
file(MAKE_DIRECTORY "${dir}")
foreach(page kelvorn.6 kelvorn-map.6)
  gzip_to("${CPACK_KELVORN_SOURCE_DIR}/man/${page}" "${dir}/${page}.gz")
endforeach()

# A native package's changelog, in Debian's format: one entry for the version packaged. Its date
# is SOURCE_DATE_EPOCH's when that is set, so a rebuild can give the same package.
string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE "${dir}/changelog" "kelvorn (${version}) unstable; urgency=medium

  * The game at version ${text}.

 -- ${CPACK_PACKAGE_CONTACT}  ${date}
")
gzip_to("${dir}/changelog" "${dir}/changelog.gz")

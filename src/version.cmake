# The version line's text, fixed when the game is built (cmake/version.cmake has the rules), and
# the same text alone for the package. The terminal and the browser editions include the same
# generated header.
set(KELVORN_VERSION_HEADER ${CMAKE_CURRENT_BINARY_DIR}/generated/kelvorn_version.hpp)
set(KELVORN_VERSION_TEXT ${CMAKE_CURRENT_BINARY_DIR}/generated/kelvorn_version.txt)
find_package(Git QUIET)
add_custom_target(kelvorn_version
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DOUTPUT=${KELVORN_VERSION_HEADER}
          -DTEXT_OUTPUT=${KELVORN_VERSION_TEXT}
          -DFALLBACK=${PROJECT_VERSION} -DGIT_EXECUTABLE=${GIT_EXECUTABLE}
          -P ${PROJECT_SOURCE_DIR}/cmake/kelvorn_version.cmake
  BYPRODUCTS ${KELVORN_VERSION_HEADER} ${KELVORN_VERSION_TEXT}
  VERBATIM)
set_target_properties(kelvorn_version PROPERTIES KELVORN_TEXT_FILE ${KELVORN_VERSION_TEXT})

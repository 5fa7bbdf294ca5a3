# The version line's text, fixed when the game is built: the source tree's revision, or the
# project's version where the sources are not a git checkout of their own. The terminal and the
# browser editions include the same generated header.
set(KELVORN_VERSION_HEADER ${CMAKE_CURRENT_BINARY_DIR}/generated/kelvorn_version.hpp)
find_package(Git QUIET)
add_custom_target(kelvorn_version
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DOUTPUT=${KELVORN_VERSION_HEADER}
          -DFALLBACK=${PROJECT_VERSION} -DGIT_EXECUTABLE=${GIT_EXECUTABLE}
          -P ${PROJECT_SOURCE_DIR}/cmake/kelvorn_version.cmake
  BYPRODUCTS ${KELVORN_VERSION_HEADER}
  VERBATIM)

# The game itself: the terminal driver of the session.

# The version line's text, fixed when the game is built (cmake/version.cmake has the rules), and
# the same text alone for the package.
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

add_executable(kelvorn ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
target_include_directories(kelvorn PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/generated)
target_link_libraries(kelvorn PRIVATE kelvorn_frontend kelvorn_posix)
add_dependencies(kelvorn kelvorn_version)
kelvorn_warnings(kelvorn)
kelvorn_static_runtime(kelvorn)

install(TARGETS kelvorn RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/man/kelvorn.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

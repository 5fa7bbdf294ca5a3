# The game itself: the entry with its play and end loops.

# The version line's text, fixed when the build is configured: the source tree's revision, or the
# project's version where the sources are not a git checkout of their own.
set(KELVORN_VERSION_TEXT ${PROJECT_VERSION})
find_package(Git QUIET)
if(GIT_FOUND)
  execute_process(
    COMMAND ${GIT_EXECUTABLE} rev-parse --show-toplevel
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    OUTPUT_VARIABLE kelvorn_git_top OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE kelvorn_git_result ERROR_QUIET)
  if(kelvorn_git_result EQUAL 0)
    file(REAL_PATH "${kelvorn_git_top}" kelvorn_git_top)
    file(REAL_PATH "${PROJECT_SOURCE_DIR}" kelvorn_source_top)
  endif()
  if(kelvorn_git_result EQUAL 0 AND kelvorn_git_top STREQUAL kelvorn_source_top)
    execute_process(
      COMMAND ${GIT_EXECUTABLE} describe --always --dirty
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      OUTPUT_VARIABLE kelvorn_describe OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE kelvorn_git_result ERROR_QUIET)
    if(kelvorn_git_result EQUAL 0 AND kelvorn_describe MATCHES "^[A-Za-z0-9._+-]+$")
      set(KELVORN_VERSION_TEXT ${kelvorn_describe})
    endif()
  endif()
endif()
message(STATUS "Kelvorn version text: ${KELVORN_VERSION_TEXT}")
file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/generated/kelvorn_version.hpp
     CONTENT "// Generated when the build was configured.
#pragma once

#include <string_view>

namespace kelvorn::version {

inline constexpr std::string_view TEXT = \"@KELVORN_VERSION_TEXT@\";

}  // namespace kelvorn::version
" @ONLY)

add_executable(kelvorn ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
target_include_directories(kelvorn PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/generated)
target_link_libraries(kelvorn PRIVATE kelvorn_frontend)
kelvorn_warnings(kelvorn)
if(NOT KELVORN_SANITIZE)
  # The C++ runtime linked in: the game maps fewer pages and starts faster.
  target_link_options(kelvorn PRIVATE -static-libstdc++ -static-libgcc)
endif()

install(TARGETS kelvorn RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/man/kelvorn.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

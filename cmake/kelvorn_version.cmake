# Writes the header that holds the game's version text, at build time (the text's rules are in
# version.cmake), and the same text alone in a file beside it for the package. Both are rewritten
# only when the text changes, so an unchanged revision rebuilds nothing.
#   cmake -DSOURCE_DIR=... -DOUTPUT=<header> -DTEXT_OUTPUT=<text file> -DFALLBACK=...
#         [-DGIT_EXECUTABLE=...] -P kelvorn_version.cmake

include(${CMAKE_CURRENT_LIST_DIR}/version.cmake)
kelvorn_version_text(text SOURCE_DIR "${SOURCE_DIR}" FALLBACK "${FALLBACK}"
                     GIT_EXECUTABLE "${GIT_EXECUTABLE}" DIRTY)

function(write_if_different path content)
  file(WRITE "${path}.new" "${content}")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E copy_if_different "${path}.new" "${path}")
  file(REMOVE "${path}.new")
endfunction()

write_if_different("${OUTPUT}" "// Generated when the game was built.
#pragma once

#include <string_view>

namespace kelvorn::version {

inline constexpr std::string_view TEXT = \"${text}\";

}  // namespace kelvorn::version
")
write_if_different("${TEXT_OUTPUT}" "${text}\n")

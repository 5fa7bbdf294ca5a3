# An ES module built into one file, with one export at its end, turned into a plain script that
# puts that export on the page as a global (the page loads plain scripts, in order):
#   cmake -DINPUT=x.mjs -DNAME=Terminal -DOUTPUT=x.js -P module_as_script.cmake
# xterm.js and its renderers publish such builds a third smaller than their script builds.
file(READ "${INPUT}" source)
set(export_pattern "export{([A-Za-z0-9_$]+) as ${NAME}};")
string(REGEX MATCHALL "export{[^}]*}" exports "${source}")
list(LENGTH exports export_count)
if(NOT export_count EQUAL 1 OR NOT source MATCHES "${export_pattern}")
  message(FATAL_ERROR "${INPUT}: expected one closing `export{... as ${NAME}}`, found: ${exports}")
endif()
string(REGEX REPLACE "${export_pattern}" "globalThis.${NAME}=\\1;" source "${source}")
# Its source map is not part of the site.
string(REGEX REPLACE "\n//# sourceMappingURL=[^\n]*" "" source "${source}")
# A module's code is strict and its names its own: so is a strict function's.
file(WRITE "${OUTPUT}" "(function(){'use strict';\n${source}\n})();\n")

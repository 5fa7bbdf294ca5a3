# The game's layers, written down once: the folders each library is built from, and which layers
# the files of each layer may include. The build gives every library an include root that holds only
# its own folders; the layer test reads every #include under src/ and tools/ against the arrows.

# The libraries and their folders under src/; a library exports exactly these folders' headers.
# All but the POSIX one are pure: they build for any platform, a browser's included.
set(KELVORN_LIBRARIES kelvorn_core kelvorn_tui kelvorn_frontend kelvorn_posix)
set(KELVORN_FOLDERS_kelvorn_core rules dungeon)
set(KELVORN_FOLDERS_kelvorn_tui tui)
set(KELVORN_FOLDERS_kelvorn_frontend frontend)
set(KELVORN_FOLDERS_kelvorn_posix posix)

# The arrows. A layer is a folder under src/, `entry` (src/main.cpp) or `tools`; `*` is any file.
# The terminal layer knows nothing of the game, the rules and the generator nothing of the screens,
# and only the terminal's driver reaches the POSIX terminal.
set(KELVORN_LAYERS rules dungeon tui frontend posix entry tools)
set(KELVORN_ARROWS_rules rules)
set(KELVORN_ARROWS_dungeon dungeon rules)
set(KELVORN_ARROWS_tui tui)
set(KELVORN_ARROWS_frontend frontend rules tui)
set(KELVORN_ARROWS_posix posix tui)
set(KELVORN_ARROWS_entry *)
set(KELVORN_ARROWS_tools tools frontend rules dungeon tui)

# The operating system's own headers, which only these layers may include: everything else is
# pure C++ and builds anywhere. (A regular expression over the path inside <...>.)
set(KELVORN_SYSTEM_HEADERS "^(termios|unistd|poll|signal|pwd|fcntl|grp|dirent|dlfcn|pthread|spawn|sys/.*)\\.h$")
set(KELVORN_SYSTEM_LAYERS posix entry)
# Arrows of single files: the game builds its levels with the generator.
set(KELVORN_FILE_ARROWS_src/rules/game.cpp dungeon)

# Gives a library its include root: links to its own folders only, so `#include "<folder>/..."`
# finds the headers of this library and of the libraries it links, and no others.
function(kelvorn_export_headers target)
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  file(MAKE_DIRECTORY ${root})
  foreach(folder ${KELVORN_FOLDERS_${target}})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${folder} ${root}/${folder} SYMBOLIC)
  endforeach()
  target_include_directories(${target} PUBLIC ${root})
endfunction()

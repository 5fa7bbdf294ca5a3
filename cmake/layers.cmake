# The game's layers, written down once: the folders each library is built from, which layers the
# files of each layer may include, and which standard headers. The build gives every library an
# include root that holds only its own folders; the layer test reads every #include under src/ and
# tools/ against these lists.

# The libraries and their folders under src/; a library exports exactly these folders' headers.
# All but the POSIX one are pure: they build for any platform, a browser's included.
set(KELVORN_LIBRARIES kelvorn_core kelvorn_tui kelvorn_frontend kelvorn_posix)
set(KELVORN_FOLDERS_kelvorn_core rules dungeon)
set(KELVORN_FOLDERS_kelvorn_tui tui)
set(KELVORN_FOLDERS_kelvorn_frontend frontend)
set(KELVORN_FOLDERS_kelvorn_posix posix)
set(KELVORN_POSIX_LIBRARIES kelvorn_posix)

# The arrows. A layer is a folder under src/, `entry` (src/main.cpp) or `tools`; `*` is any file,
# `generated` a header the build writes (included with quotes, like every header of ours).
# The terminal layer knows nothing of the game, the rules and the generator nothing of the screens,
# and only the terminal's driver reaches the POSIX terminal. `web` is the browser's driver (the
# WebAssembly module's entry), which only the pure layers may reach.
set(KELVORN_LAYERS rules dungeon tui frontend posix web entry tools)
set(KELVORN_GENERATED_HEADERS kelvorn_version.hpp)
set(KELVORN_ARROWS_rules rules)
set(KELVORN_ARROWS_dungeon dungeon rules)
set(KELVORN_ARROWS_tui tui)
set(KELVORN_ARROWS_frontend frontend rules tui)
set(KELVORN_ARROWS_posix posix tui)
set(KELVORN_ARROWS_web web frontend rules tui generated)
set(KELVORN_ARROWS_entry *)
set(KELVORN_ARROWS_tools tools frontend rules dungeon tui)
# Arrows of single files: the game builds its levels with the generator.
set(KELVORN_FILE_ARROWS_src/rules/game.cpp dungeon)

# The standard headers and the system's, in groups, C++ and C forms together. `pure` reaches
# nothing outside the program; every other group is named after what of the process it reaches.
# An include in angle brackets must be in a group its layer (or its file) may include: a header of
# our own is written with quotes.
set(KELVORN_HEADERS_pure
    algorithm any array bit bitset charconv compare concepts deque functional initializer_list
    iterator limits map memory numeric optional set span string string_view tuple type_traits
    utility variant vector
    climits limits.h cmath math.h cstddef stddef.h cstdint stdint.h cstring string.h)
set(KELVORN_HEADERS_signals csignal signal.h)
set(KELVORN_HEADERS_environment cstdlib stdlib.h)
set(KELVORN_HEADERS_files cstdio stdio.h fstream filesystem iostream)
set(KELVORN_HEADERS_threads
    atomic barrier condition_variable future latch mutex semaphore shared_mutex stop_token thread
    threads.h pthread.h)
set(KELVORN_HEADERS_clocks chrono ctime time.h)
set(KELVORN_HEADERS_errors cerrno errno.h exception system_error)
set(KELVORN_HEADERS_randomness random)
set(KELVORN_HEADERS_system fcntl.h poll.h pwd.h termios.h unistd.h sys/ioctl.h)
set(KELVORN_HEADER_GROUPS
    pure signals environment files threads clocks errors randomness system)

# What each layer may include in angle brackets: groups, or single headers as <name>. The pure
# layers (everything the browser's module is built from too) reach nothing of the process: the
# drivers read the environment and the clock and hand them in. The time's type comes with <chrono>,
# whose clocks pure code never reads (see below).
set(KELVORN_PURE_LAYERS rules dungeon tui frontend web)
set(KELVORN_MAY_INCLUDE_rules pure)
set(KELVORN_MAY_INCLUDE_dungeon pure)
set(KELVORN_MAY_INCLUDE_tui pure <chrono>)
set(KELVORN_MAY_INCLUDE_frontend pure <chrono>)
set(KELVORN_MAY_INCLUDE_web pure)
set(KELVORN_MAY_INCLUDE_posix ${KELVORN_HEADER_GROUPS})
set(KELVORN_MAY_INCLUDE_entry ${KELVORN_HEADER_GROUPS})
set(KELVORN_MAY_INCLUDE_tools pure files clocks errors)
# Single files of pure layers: an internal error is written to standard error and ends the
# process, as the rules require; the random source is seeded from the operating system.
set(KELVORN_MAY_INCLUDE_src/rules/fatal.cpp <cstdio> <cstdlib>)
set(KELVORN_MAY_INCLUDE_src/rules/random.hpp <random>)

# What no file of a pure layer calls, whatever its headers declare: the environment, the system's
# clocks, sleeping. (A regular expression over each line, its // comment left out.)
set(KELVORN_PROCESS_CALLS "(getenv|setenv|putenv|[A-Za-z_]*::now[ \t]*\\(|sleep_for|sleep_until|this_thread)")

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

# The Debian package, built by CPack's DEB generator (`make package`): the game and kelvorn-map in
# /usr/games, their manuals gzipped in section 6, the copyright, a changelog and a desktop entry
# that opens the game in a terminal. Only the package gets this layout: its install rules belong to
# the `deb` component, which `cmake --install` leaves out, so that keeps bin/ and share/man/man6/.
#
# The package's version is the game's: the text the build baked into the game (written beside its
# header), turned into a Debian version when the package is made (cmake/package_config.cmake).
#
# lintian (run by `make test`) finds no error and no warning in it, so no warning is overridden.
# Its notes at the info level (`lintian -I`) are left as they are:
#   - binary-has-unneeded-section .comment: the compiler's name, from the runtime objects linked in.
#   - desktop-entry-lacks-icon-entry: the game has no icon; the terminal it opens in shows its own.
#   - hardening-no-bindnow, hardening-no-fortify-functions: the build adds no hardening flags of its
#     own; a packager passes Debian's (dpkg-buildflags) in CMAKE_CXX_FLAGS and the linker flags.

set(KELVORN_PACKAGE_MAINTAINER "The Kelvorn developers <kelvorn@example.org>"
    CACHE STRING "The Maintainer field of the Debian package")

# Files made when the package is made (the changelog and the gzipped manuals) go here.
set(KELVORN_PACKAGE_DIR ${PROJECT_BINARY_DIR}/package)
set(packaging ${PROJECT_SOURCE_DIR}/packaging)

install(TARGETS kelvorn kelvorn-map RUNTIME DESTINATION games COMPONENT deb EXCLUDE_FROM_ALL)
install(FILES ${KELVORN_PACKAGE_DIR}/kelvorn.6.gz ${KELVORN_PACKAGE_DIR}/kelvorn-map.6.gz
        DESTINATION share/man/man6 COMPONENT deb EXCLUDE_FROM_ALL)
install(FILES ${packaging}/copyright ${KELVORN_PACKAGE_DIR}/changelog.gz
        DESTINATION share/doc/kelvorn COMPONENT deb EXCLUDE_FROM_ALL)
install(FILES ${packaging}/kelvorn.desktop DESTINATION share/applications COMPONENT deb
        EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelvorn)
set(CPACK_PACKAGE_VENDOR "The Kelvorn developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "dungeon crawler for the text terminal")
string(JOIN "\n" CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "A single-player game for the text terminal: go down through four dungeon"
  "levels, generated at random every time the game starts, to the exit on the"
  "fourth. Rats, spiders, snakes, orcs and skeletons keep moving while you"
  "think; chests hold gold, and potions heal you at once or wait in an"
  "inventory of two."
  "The game runs full-screen in any UTF-8 terminal of at least 120 x 43 cells."
  "The package also holds kelvorn-map, which prints a game's dungeon as text.")
set(CPACK_PACKAGE_CONTACT "${KELVORN_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# Only the package's own component, from this build as it is: CPack builds nothing first, so the
# version it reads is the one in the game it packs (`make package` builds what the package needs).
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};deb;/")
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

# Read by package_config.cmake when the package is made.
get_target_property(CPACK_KELVORN_VERSION_FILE kelvorn_version KELVORN_TEXT_FILE)
set(CPACK_KELVORN_FALLBACK_VERSION ${PROJECT_VERSION})
set(CPACK_KELVORN_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_KELVORN_PACKAGE_DIR ${KELVORN_PACKAGE_DIR})
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/package_config.cmake)

include(CPack)

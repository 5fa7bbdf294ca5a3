# The game itself: the terminal driver of the session.

add_executable(kelvorn ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
target_include_directories(kelvorn PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/generated)
target_link_libraries(kelvorn PRIVATE kelvorn_frontend kelvorn_posix)
add_dependencies(kelvorn kelvorn_version)
kelvorn_warnings(kelvorn)
if(NOT KELVORN_SANITIZE AND NOT KELVORN_FUZZ AND NOT KELVORN_LIBCXX)
  # The GNU C++ runtime linked in: the game maps fewer pages and starts faster. libc++ is linked
  # as the system ships it.
  target_link_options(kelvorn PRIVATE -static-libstdc++ -static-libgcc)
endif()

install(TARGETS kelvorn RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/man/kelvorn.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

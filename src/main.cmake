# The game itself: the terminal driver of the session.

add_executable(kelvorn ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
target_include_directories(kelvorn PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/generated)
target_link_libraries(kelvorn PRIVATE kelvorn_frontend kelvorn_posix)
add_dependencies(kelvorn kelvorn_version)
kelvorn_warnings(kelvorn)
kelvorn_static_runtime(kelvorn)

install(TARGETS kelvorn RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/man/kelvorn.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

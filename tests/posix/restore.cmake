# The restore paths on a real terminal: a probe takes the terminal over inside tmux and leaves it in
# one of four ways; the script then checks the terminal mode, the alternate screen and the cursor.
add_executable(kelvorn_restore_probe ${CMAKE_CURRENT_SOURCE_DIR}/probe/restore_probe.cpp)
target_link_libraries(kelvorn_restore_probe PRIVATE kelvorn_posix)
kelvorn_warnings(kelvorn_restore_probe)
foreach(way exit error term segv)
  add_test(NAME posix_restore_${way}
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/restore_test.sh
                   $<TARGET_FILE:kelvorn_restore_probe> ${way})
  set_tests_properties(posix_restore_${way} PROPERTIES TIMEOUT 60 LABELS tmux)
endforeach()

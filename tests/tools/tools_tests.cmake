# The picture writer and the picture tool. Included by tools/pictures.cmake at the end of the
# top-level directory, once testing is enabled there.
# GoogleTest as the test folders have it: built from its sources (a global target) or installed.
if(NOT TARGET GTest::gtest)
  find_package(GTest REQUIRED)
endif()
include(GoogleTest)

file(GLOB KELVORN_TOOLS_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
add_executable(kelvorn_tools_tests ${KELVORN_TOOLS_TESTS})
target_link_libraries(kelvorn_tools_tests PRIVATE kelvorn_svg GTest::gtest GTest::gtest_main)
kelvorn_warnings(kelvorn_tools_tests)
gtest_discover_tests(kelvorn_tools_tests DISCOVERY_TIMEOUT 60)

# The picture tool's test runs the built tool.
add_dependencies(kelvorn_tools_tests kelvorn-pictures)
target_compile_definitions(kelvorn_tools_tests
                           PRIVATE KELVORN_PICTURES_PATH="$<TARGET_FILE:kelvorn-pictures>")

# Pictures of the game: the frame-to-SVG writer, the tool that makes the README's pictures
# (`make pictures`, a build tool, not installed) and kelvorn-map's pictures of a seeded dungeon.

add_library(kelvorn_svg STATIC ${CMAKE_CURRENT_LIST_DIR}/svg_picture.cpp)
target_include_directories(kelvorn_svg PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(kelvorn_svg PUBLIC kelvorn_tui)
kelvorn_warnings(kelvorn_svg)

add_executable(kelvorn-pictures EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/kelvorn_pictures.cpp)
target_link_libraries(kelvorn-pictures PRIVATE kelvorn_frontend kelvorn_svg)
kelvorn_warnings(kelvorn-pictures)

target_link_libraries(kelvorn-map PRIVATE kelvorn_frontend kelvorn_svg)


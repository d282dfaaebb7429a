# The data tools: mkdata makes the default data files from data/src, png2scx
# turns a PNG into a picture in the game's colours.
add_executable(mkdata tools/mkdata.cpp)
target_include_directories(mkdata PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(mkdata PRIVATE PNG::PNG)

add_executable(png2scx tools/png2scx.cpp tools/palettemap.cpp)
target_include_directories(png2scx PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(png2scx PRIVATE PNG::PNG)

# Remakes the committed files in data/ after an edit of data/src.
add_custom_target(data
  COMMAND mkdata --src ${CMAKE_CURRENT_SOURCE_DIR}/data/src --out ${CMAKE_CURRENT_SOURCE_DIR}/data
  DEPENDS mkdata
  COMMENT "Making data/ from data/src")

# The tests that run the tools need them built first; the test targets exist
# only once tests/ has been read, hence the deferred call.
function(splash_tools_for_tests)
  if(TARGET test_data)
    add_dependencies(test_data mkdata png2scx)
  endif()
endfunction()
cmake_language(DEFER CALL splash_tools_for_tests)

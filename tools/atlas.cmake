# splash-atlas: every shot the game allows, as a table and a picture
# (tools/atlas.cpp). Included from the top-level CMakeLists.txt, after
# splash_core and splash_record exist.
find_package(Threads REQUIRED)
add_executable(splash-atlas ${CMAKE_CURRENT_LIST_DIR}/atlas.cpp)
target_link_libraries(splash-atlas PRIVATE splash_core splash_headless_backend splash_record Threads::Threads)

# Its test runs it beside splash-headless; the test target exists only once
# tests/ has been read, hence the deferred call.
function(splash_atlas_for_tests)
  if(TARGET test_atlas)
    add_dependencies(test_atlas splash-atlas)
    target_compile_definitions(test_atlas PRIVATE SPLASH_ATLAS="$<TARGET_FILE:splash-atlas>")
  endif()
endfunction()
cmake_language(DEFER CALL splash_atlas_for_tests)

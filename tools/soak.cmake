# The soak run: the game for a long run with a random player (tools/soak.cpp).
# Included from the top-level CMakeLists.txt, after splash_core exists.
add_executable(soak ${CMAKE_CURRENT_LIST_DIR}/soak.cpp)
target_link_libraries(soak PRIVATE splash_core splash_headless_backend splash_tools)
if(SPLASH_TESTS)
  # A short run with every test; tools/soak.sh makes the long ones.
  add_test(NAME soak_short COMMAND soak --data ${CMAKE_CURRENT_LIST_DIR}/../data --frames 30000)
endif()

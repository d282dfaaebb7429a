# extcalc: the game's arithmetic on the command line (tools/extcalc.cpp).
# Included from the top-level CMakeLists.txt, after splash_arith exists.
add_executable(extcalc ${CMAKE_CURRENT_LIST_DIR}/extcalc.cpp)
target_link_libraries(extcalc PRIVATE splash_arith)

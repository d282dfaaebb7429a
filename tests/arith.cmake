# The arithmetic's own tests (tests/arith): the software Extended against the
# x87, sine and cosine against MPFR, and extcalc. Included from tests/CMakeLists.txt.

# Bit for bit against the hardware, where there is an x87 to ask.
if(SPLASH_HAVE_X87_LONG_DOUBLE)
  add_executable(extended_vs_x87 arith/extended_vs_x87.cpp)
  target_link_libraries(extended_vs_x87 PRIVATE splash_arith GTest::gtest_main)
  gtest_discover_tests(extended_vs_x87 DISCOVERY_TIMEOUT 60)
endif()

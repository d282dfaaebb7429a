# The arithmetic's own tests (tests/arith): the software Extended against the
# x87, sine and cosine against MPFR, and extcalc. Included from tests/CMakeLists.txt.

# Bit for bit against the hardware, where there is an x87 to ask.
if(SPLASH_HAVE_X87_LONG_DOUBLE)
  add_executable(extended_vs_x87 arith/extended_vs_x87.cpp)
  target_link_libraries(extended_vs_x87 PRIVATE splash_arith GTest::gtest_main)
  gtest_discover_tests(extended_vs_x87 DISCOVERY_TIMEOUT 60)
endif()

# Sine and cosine against MPFR, a test-only dependency (scripts/setup.sh test).
find_path(MPFR_INCLUDE_DIR mpfr.h)
find_library(MPFR_LIBRARY mpfr)
find_library(GMP_LIBRARY gmp)
if(MPFR_INCLUDE_DIR AND MPFR_LIBRARY AND GMP_LIBRARY)
  add_executable(mpfr_sincos arith/mpfr_sincos.cpp)
  target_include_directories(mpfr_sincos PRIVATE ${MPFR_INCLUDE_DIR})
  splash_test_links(mpfr_sincos
    ${MPFR_LIBRARY} ${GMP_LIBRARY})
  gtest_discover_tests(mpfr_sincos DISCOVERY_TIMEOUT 60)
  # Writes arith/sincos_tables.h (see the file).
  add_executable(trig-tables arith/trig_tables.cpp)
  target_include_directories(trig-tables PRIVATE ${CMAKE_SOURCE_DIR} ${MPFR_INCLUDE_DIR})
  target_link_libraries(trig-tables PRIVATE ${MPFR_LIBRARY} ${GMP_LIBRARY})
  # extcalc against the x87 and MPFR.
  if(SPLASH_HAVE_X87_LONG_DOUBLE)
    add_executable(extcalc_reference arith/extcalc_reference.cpp)
    target_include_directories(extcalc_reference PRIVATE ${MPFR_INCLUDE_DIR})
    target_link_libraries(extcalc_reference PRIVATE splash_arith ${MPFR_LIBRARY} ${GMP_LIBRARY})
    add_test(NAME extcalc_answers COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/arith/extcalc_check.sh
      $<TARGET_FILE:extcalc> $<TARGET_FILE:extcalc_reference>)
  endif()
else()
  message(STATUS "MPFR not found: sine and cosine are not checked against it (scripts/setup.sh test installs it)")
endif()

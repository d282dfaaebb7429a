# The golden runs: one test for each line of traces.txt, which runs
# splash-headless (through the emulator in a cross build) and compares the
# SHA-256 of its trace with the table.
set(SPLASH_GOLDEN_TABLE ${CMAKE_CURRENT_LIST_DIR}/traces.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${SPLASH_GOLDEN_TABLE})
file(STRINGS ${SPLASH_GOLDEN_TABLE} SPLASH_GOLDEN_LINES REGEX "^[a-z0-9-]+ ")
foreach(line ${SPLASH_GOLDEN_LINES})
  string(REGEX MATCH "^[a-z0-9-]+" name "${line}")
  add_test(NAME golden_${name}
    COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/check.sh --only ${name} ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:splash-headless>)
  set_tests_properties(golden_${name} PROPERTIES LABELS golden)
endforeach()

# The 8x8 font: platform/font8x8.txt is the drawing, tools/mkfont turns it into
# the byte table that platform/font.cpp (in splash_core) includes. A malformed
# drawing makes mkfont fail and with it the build.
set(SPLASH_FONT_SOURCE ${PROJECT_SOURCE_DIR}/platform/font8x8.txt)
set(SPLASH_FONT_DIR ${PROJECT_BINARY_DIR}/generated/font)
set(SPLASH_FONT_TABLE ${SPLASH_FONT_DIR}/font8x8.inc)

add_executable(mkfont tools/mkfont.cpp)

add_custom_command(
  OUTPUT ${SPLASH_FONT_TABLE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${SPLASH_FONT_DIR}
  COMMAND mkfont ${SPLASH_FONT_SOURCE} ${SPLASH_FONT_TABLE}
  DEPENDS mkfont ${SPLASH_FONT_SOURCE}
  COMMENT "Building the 8x8 font table from platform/font8x8.txt"
  VERBATIM)
add_custom_target(splash_font_table DEPENDS ${SPLASH_FONT_TABLE})

target_sources(splash_core PRIVATE ${SPLASH_FONT_TABLE})
target_include_directories(splash_core PRIVATE ${SPLASH_FONT_DIR})
add_dependencies(splash_core splash_font_table)

# fontsheet: the whole font as a PNG picture, to look at the glyphs.
if(SPLASH_PICTURES)
  add_executable(fontsheet tools/fontsheet.cpp platform/font.cpp ${SPLASH_FONT_TABLE})
  target_include_directories(fontsheet PRIVATE ${PROJECT_SOURCE_DIR} ${SPLASH_FONT_DIR})
  target_link_libraries(fontsheet PRIVATE splash_tools)
endif()

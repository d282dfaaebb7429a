# The Windows build's own parts. Included from the top-level CMakeLists.txt
# when the target is Windows: SDL2 as the static library of
# scripts/mingw-deps.sh (SPLASH_SDL2, SDL2_FOUND); once the programs exist,
# splash_windows_programs() gives each its version information and icon, the
# UTF-8 code page (splash_windows, host/CMakeLists.txt) and, to the window's
# program, the GUI subsystem.
find_package(SDL2 CONFIG QUIET)
if(TARGET SDL2::SDL2-static)
  set(SDL2_FOUND TRUE)
  set(SPLASH_SDL2 SDL2::SDL2-static)
endif()

function(splash_windows_programs)
  set(descriptions
    "splash|Splash, the game in a window"
    "splash-headless|Splash without a window: traces, pictures and frames"
    "splash-atlas|Splash's atlas of every shot"
    "png2scx|Splash's converter from PNG to SCX pictures"
    "mkdata|Splash's data file maker"
    "extcalc|Splash's arithmetic calculator"
    "soak|Splash's soak run"
    "mkicon|Splash's icon maker"
    "fontsheet|Splash's font sheet")
  foreach(entry ${descriptions})
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 program)
    list(GET parts 1 description)
    if(NOT TARGET ${program})
      continue()
    endif()
    set(SPLASH_RC_PROGRAM "${program}")
    set(SPLASH_RC_DESCRIPTION "${description}")
    set(SPLASH_RC_ICON "")
    if(TARGET icons AND NOT program STREQUAL "mkicon")
      set(SPLASH_RC_ICON "1 ICON \"${SPLASH_ICO}\"")
    endif()
    set(rc "${CMAKE_CURRENT_BINARY_DIR}/generated/rc/${program}.rc")
    configure_file(${PROJECT_SOURCE_DIR}/dist/windows/program.rc.in "${rc}" @ONLY)
    target_sources(${program} PRIVATE "${rc}")
    # windres names no dependencies: the manifest and the icon by hand.
    set(rc_depends "${PROJECT_SOURCE_DIR}/dist/windows/splash.manifest")
    if(TARGET icons AND NOT program STREQUAL "mkicon")
      list(APPEND rc_depends "${SPLASH_ICO}")
      add_dependencies(${program} icons)
    endif()
    set_source_files_properties("${rc}" PROPERTIES OBJECT_DEPENDS "${rc_depends}")
    target_link_libraries(${program} PRIVATE splash_windows)
  endforeach()
  if(TARGET splash)
    # No console window when started from Explorer; host/windows_gui.cpp
    # finds the caller's console or shows a message box.
    set_target_properties(splash PROPERTIES WIN32_EXECUTABLE ON)
    target_link_libraries(splash PRIVATE splash_windows_gui)
  endif()
endfunction()

# For the tests under wine (tests/scripts/windows_wine.sh), which this build
# runs without tests/: a program started as Explorer starts it.
add_executable(explorer_launch WIN32 tests/support/explorer_launch.cpp)

# Installing Splash as a game: programs, default data, desktop entry, icons,
# AppStream metainfo and manual pages (cmake --install), and the Debian
# package (cpack -G DEB). Included from the top-level CMakeLists.txt once the
# programs exist.
include(GNUInstallDirs)

# Debian's policy for games puts the game in /usr/games (on Debian's default
# PATH); the tools are not games and go to bin.
set(SPLASH_INSTALL_GAMESDIR "games" CACHE STRING "Folder of the game splash, relative to the prefix")
# AppStream wants a reverse-DNS name; the desktop entry and the icon use it too.
set(SPLASH_APP_ID "org.example.Splash" CACHE STRING "AppStream id of the game")
set(SPLASH_DATA_DIR "${CMAKE_INSTALL_DATADIR}/splash")
if(IS_ABSOLUTE "${SPLASH_INSTALL_GAMESDIR}")
  set(SPLASH_FULL_GAMESDIR "${SPLASH_INSTALL_GAMESDIR}")
else()
  set(SPLASH_FULL_GAMESDIR "${CMAKE_INSTALL_PREFIX}/${SPLASH_INSTALL_GAMESDIR}")
endif()
set(SPLASH_INSTALLED_DATA "${CMAKE_INSTALL_FULL_DATADIR}/splash")
# Seen from the programs' folders, so that a moved install finds its data.
file(RELATIVE_PATH SPLASH_DATA_FROM_GAMES "${SPLASH_FULL_GAMESDIR}" "${SPLASH_INSTALLED_DATA}")
file(RELATIVE_PATH SPLASH_DATA_FROM_BIN "${CMAKE_INSTALL_FULL_BINDIR}" "${SPLASH_INSTALLED_DATA}")

set(SPLASH_GENERATED "${CMAKE_CURRENT_BINARY_DIR}/generated")
configure_file(cmake/splash_build_info.h.in "${SPLASH_GENERATED}/splash_build_info.h" @ONLY)

# --version of every program, and the data folder lookup of those that play.
add_library(splash_version OBJECT platform/version.cpp)
target_include_directories(splash_version PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} "${SPLASH_GENERATED}")
add_library(splash_install OBJECT platform/install.cpp)
target_include_directories(splash_install PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} "${SPLASH_GENERATED}")

foreach(program splash splash-headless png2scx mkdata extcalc splash-atlas)
  if(TARGET ${program})
    target_link_libraries(${program} PRIVATE splash_version)
  endif()
endforeach()
foreach(program splash splash-headless)
  if(TARGET ${program})
    target_link_libraries(${program} PRIVATE splash_install)
  endif()
endforeach()
function(splash_install_for_tests)
  if(TARGET test_install)
    target_link_libraries(test_install PRIVATE splash_install)
    target_compile_definitions(test_install PRIVATE SPLASH_DATA_FROM_BIN="${SPLASH_DATA_FROM_BIN}"
      SPLASH_VERSION="${PROJECT_VERSION}")
    add_dependencies(test_install png2scx mkdata)
  endif()
endfunction()
cmake_language(DEFER CALL splash_install_for_tests)

# The icon: the corner of the game's first frames, drawn by the game itself
# (a build that writes pictures, run where it is built, or under wine for
# Windows, whose programs carry it as an .ico file).
if(SPLASH_PICTURES AND (NOT CMAKE_CROSSCOMPILING OR WIN32))
  add_executable(mkicon tools/mkicon.cpp tools/icofile.cpp)
  target_link_libraries(mkicon PRIVATE splash_core splash_headless_backend splash_version splash_tools)
  set(SPLASH_ICON_SIZES 16 22 24 32 48 64 128 256)
  set(SPLASH_ICONS "")
  foreach(size ${SPLASH_ICON_SIZES})
    list(APPEND SPLASH_ICONS "${CMAKE_CURRENT_BINARY_DIR}/icons/hicolor/${size}x${size}/apps/${SPLASH_APP_ID}.png")
  endforeach()
  set(SPLASH_ICO "${CMAKE_CURRENT_BINARY_DIR}/icons/splash.ico")
  add_custom_command(OUTPUT ${SPLASH_ICONS} ${SPLASH_ICO}
    COMMAND mkicon --data ${CMAKE_CURRENT_SOURCE_DIR}/data --out ${CMAKE_CURRENT_BINARY_DIR}/icons/hicolor
      --name ${SPLASH_APP_ID} --ico ${SPLASH_ICO}
    DEPENDS mkicon data/zeiger.scx data/kanal.scx data/gfx2.pal
    COMMENT "Making the icons from the game's first frames")
  add_custom_target(icons ALL DEPENDS ${SPLASH_ICONS} ${SPLASH_ICO})
endif()

set(SPLASH_RELEASE_DATE "2026-12-22")
configure_file(dist/splash.desktop.in "${SPLASH_GENERATED}/${SPLASH_APP_ID}.desktop" @ONLY)
configure_file(dist/splash.metainfo.xml.in "${SPLASH_GENERATED}/${SPLASH_APP_ID}.metainfo.xml" @ONLY)

if(TARGET splash)
  install(TARGETS splash RUNTIME DESTINATION "${SPLASH_INSTALL_GAMESDIR}")
  install(FILES dist/man/splash.6 DESTINATION "${CMAKE_INSTALL_MANDIR}/man6")
  install(FILES "${SPLASH_GENERATED}/${SPLASH_APP_ID}.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
  install(FILES "${SPLASH_GENERATED}/${SPLASH_APP_ID}.metainfo.xml" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
  if(TARGET icons)
    install(DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/icons/hicolor" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons")
  endif()
endif()
install(TARGETS splash-headless RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(FILES dist/man/splash-headless.1 DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
if(TARGET png2scx)
  install(TARGETS png2scx RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
  install(FILES dist/man/png2scx.1 DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
endif()
install(FILES data/zeiger.scx data/kanal.scx data/gfx2.pal DESTINATION "${SPLASH_DATA_DIR}")

# The Debian package. Its prefix is the configured one, so that the folders
# compiled into the programs are where the package puts them: configure with
# -DCMAKE_INSTALL_PREFIX=/usr for it (scripts/package.sh does).
# Debian's own "splash" is another program; this one is the toy.
set(CPACK_PACKAGE_NAME "splash-toy")
set(CPACK_PACKAGE_VENDOR "Splash")
set(CPACK_PACKAGE_CONTACT "Splash developers <splash@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "physics toy: fire a ball into the water and watch it splash")
set(CPACK_PACKAGE_DESCRIPTION "A needle at the lower left swings up and down; one key fixes its angle, a second\n\
fixes the power and fires a ball. The ball flies under gravity and, where it\n\
lands in the water, throws up twenty droplets that bounce lower and lower.\n\
A 320x200 picture in 256 colours, at the VGA's own 70 frames a second.")
set(CPACK_PACKAGING_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
set(CPACK_GENERATOR "DEB")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "games")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)

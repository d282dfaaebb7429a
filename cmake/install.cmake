# Installing Splash as a game: programs, default data, desktop entry, icons,
# AppStream metainfo and manual pages (cmake --install), and the Debian
# package (cpack -G DEB). Included from the top-level CMakeLists.txt once the
# programs exist.

# The icon: the corner of the game's first frames, drawn by the game itself
# (a build that writes pictures, run where it is built, or under wine for
# Windows, whose programs carry it as an .ico file).
if(TARGET mkicon)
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
# The same day as Debian's changelog writes it.
set(SPLASH_RELEASE_DATE_DEBIAN "Tue, 22 Dec 2026 00:00:00 +0000")
# Debian's own "splash" is another program; this one is the toy.
set(SPLASH_PACKAGE_NAME "splash-toy")
set(SPLASH_CONTACT "The Splash developers <splash@example.org>")
configure_file(dist/splash.desktop.in "${SPLASH_GENERATED}/${SPLASH_APP_ID}.desktop" @ONLY)
configure_file(dist/splash.metainfo.xml.in "${SPLASH_GENERATED}/${SPLASH_APP_ID}.metainfo.xml" @ONLY)

# Files installed compressed, as Debian's policy asks (gzip -9n: no name or
# time in the file, so the same bytes every build).
set(SPLASH_GZIPPED "")
function(splash_gzip source gzipped)
  add_custom_command(OUTPUT "${gzipped}" COMMAND gzip -9n -c "${source}" > "${gzipped}" DEPENDS "${source}"
    COMMENT "Compressing ${gzipped}" VERBATIM)
  set(SPLASH_GZIPPED ${SPLASH_GZIPPED} "${gzipped}" PARENT_SCOPE)
endfunction()

# A page's exit codes (SPLASH_EXIT_STATUS, in roff) from the manual's table
# "Exit codes": the rows of program and of every program, in their order.
function(splash_exit_status program)
  file(READ "${CMAKE_CURRENT_SOURCE_DIR}/docs/playing.md" readme)
  string(REPLACE ";" "@SEMICOLON@" readme "${readme}")
  string(FIND "${readme}" "\n### Exit codes\n" start)
  if(start LESS 0)
    message(FATAL_ERROR "docs/playing.md has no table of exit codes")
  endif()
  string(SUBSTRING "${readme}" ${start} -1 readme)
  string(REPLACE "\n" ";" lines "${readme}")
  set(roff "")
  set(table FALSE)
  foreach(line IN LISTS lines)
    if(line MATCHES "^\\| Code \\| Programs \\| Meaning \\|$")
      set(table TRUE)
    elseif(table AND NOT line MATCHES "^\\|")
      break()
    elseif(table AND line MATCHES "^\\| ([^|]+) \\| ([^|]+) \\| ([^|]+) \\|$")
      set(code "${CMAKE_MATCH_1}")
      set(meaning "${CMAKE_MATCH_3}")
      string(REPLACE ", " ";" programs "${CMAKE_MATCH_2}")
      if(programs STREQUAL "every program" OR program IN_LIST programs)
        foreach(var code meaning)
          string(REPLACE "\\" "\\e" ${var} "${${var}}")
          string(REPLACE "-" "\\-" ${var} "${${var}}")
          string(REPLACE "–" "\\(en" ${var} "${${var}}")
          string(REGEX REPLACE "`([^`]*)`" "\\\\fB\\1\\\\fR" ${var} "${${var}}")
          string(REPLACE "@SEMICOLON@" ";" ${var} "${${var}}")
        endforeach()
        # A sentence of its own.
        string(SUBSTRING "${meaning}" 0 1 first)
        string(SUBSTRING "${meaning}" 1 -1 rest)
        string(TOUPPER "${first}" first)
        set(meaning "${first}${rest}")
        string(APPEND roff ".TP\n.B \"${code}\"\n${meaning}.\n")
      endif()
    endif()
  endforeach()
  if(roff STREQUAL "")
    message(FATAL_ERROR "docs/playing.md's exit codes have no row for ${program}")
  endif()
  string(REGEX REPLACE "\n$" "" roff "${roff}")
  set(SPLASH_EXIT_STATUS "${roff}" PARENT_SCOPE)
endfunction()

# The manual pages, with this build's version, data folder and exit codes:
# one source, dist/man/PAGE.in, for every prefix.
set(SPLASH_MAN_PAGES splash.6 splash-headless.1 png2scx.1)
foreach(page ${SPLASH_MAN_PAGES})
  string(REGEX REPLACE "\\.[0-9]$" "" program "${page}")
  splash_exit_status(${program})
  configure_file("dist/man/${page}.in" "${SPLASH_GENERATED}/man/${page}" @ONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS docs/playing.md)
  splash_gzip("${SPLASH_GENERATED}/man/${page}" "${SPLASH_GENERATED}/man/${page}.gz")
endforeach()
# splash-atlas's page only for the Windows manual (scripts/windows-manual.sh),
# which holds every program of the zip; the package has no splash-atlas.
splash_exit_status(splash-atlas)
configure_file("dist/man/splash-atlas.1.in" "${SPLASH_GENERATED}/man/splash-atlas.1" @ONLY)
# The pages' OPTIONS and the documents' option tables, written again from the
# programs' own definitions: cmake --build BUILD --target options (the test
# script_option_tables says when they are stale).
if(NOT CMAKE_CROSSCOMPILING AND TARGET splash AND TARGET splash-atlas)
  add_custom_target(options COMMAND "${CMAKE_SOURCE_DIR}/scripts/options.sh" "${CMAKE_BINARY_DIR}"
    COMMENT "Writing the option lists of dist/man and docs" VERBATIM)
  add_dependencies(options splash splash-headless splash-atlas png2scx)
endif()
# The package's changelog and copyright; lintian reads its overrides from there too.
configure_file(dist/debian/changelog.in "${SPLASH_GENERATED}/debian/changelog" @ONLY)
splash_gzip("${SPLASH_GENERATED}/debian/changelog" "${SPLASH_GENERATED}/debian/changelog.gz")
configure_file(dist/debian/lintian-overrides "${SPLASH_GENERATED}/debian/${SPLASH_PACKAGE_NAME}" @ONLY)
add_custom_target(compressed ALL DEPENDS ${SPLASH_GZIPPED})
set(SPLASH_DOC_DIR "${CMAKE_INSTALL_DATADIR}/doc/${SPLASH_PACKAGE_NAME}")
install(FILES dist/debian/copyright "${SPLASH_GENERATED}/debian/changelog.gz" DESTINATION "${SPLASH_DOC_DIR}")
install(FILES "${SPLASH_GENERATED}/debian/${SPLASH_PACKAGE_NAME}" DESTINATION "${CMAKE_INSTALL_DATADIR}/lintian/overrides")

if(TARGET splash)
  install(TARGETS splash RUNTIME DESTINATION "${SPLASH_INSTALL_GAMESDIR}")
  install(FILES "${SPLASH_GENERATED}/man/splash.6.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man6")
  install(FILES "${SPLASH_GENERATED}/${SPLASH_APP_ID}.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
  install(FILES "${SPLASH_GENERATED}/${SPLASH_APP_ID}.metainfo.xml" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
  if(TARGET icons)
    install(DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/icons/hicolor" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons")
  endif()
endif()
install(TARGETS splash-headless RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(FILES "${SPLASH_GENERATED}/man/splash-headless.1.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
if(TARGET png2scx)
  install(TARGETS png2scx RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
  install(FILES "${SPLASH_GENERATED}/man/png2scx.1.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
endif()
install(FILES data/zeiger.scx data/kanal.scx data/gfx2.pal DESTINATION "${SPLASH_DATA_DIR}")

# The Debian package. Its prefix is the configured one, so that the folders
# compiled into the programs are where the package puts them: configure with
# -DCMAKE_INSTALL_PREFIX=/usr for it (scripts/package.sh does).
set(CPACK_PACKAGE_NAME "${SPLASH_PACKAGE_NAME}")
set(CPACK_PACKAGE_VENDOR "Splash")
set(CPACK_PACKAGE_CONTACT "${SPLASH_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "physics toy: fire a ball into the water and watch it splash")
set(CPACK_PACKAGE_DESCRIPTION "A needle at the lower left swings up and down; one key fixes its angle,\n\
a second fixes the power and fires a ball. The ball flies under gravity\n\
and, where it lands in the water, throws up twenty droplets that bounce\n\
lower and lower. A 320x200 picture in 256 colours, at the VGA's own 70\n\
frames a second.")
set(CPACK_PACKAGING_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
set(CPACK_GENERATOR "DEB")
# dpkg names the machine the package is for; a cross build's is the target's.
if(CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE "arm64")
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "games")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)

# Where things are installed and what the programs are told of it: the
# version and the installed data folder, in generated/splash_build_info.h.
# Included from the top-level CMakeLists.txt before the folders.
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


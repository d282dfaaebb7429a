# CLI11, the command-line library of every program: header-only, so one copy
# of its headers serves the native, cross and WebAssembly builds. The headers
# are staged in the build folder, so that a cross compiler reaches them
# without the host's whole /usr/include on its path.
#   target_link_libraries(PROGRAM PRIVATE splash_cli11)
find_path(SPLASH_CLI11_INCLUDE CLI/CLI.hpp PATHS /usr/include /usr/local/include NO_CMAKE_FIND_ROOT_PATH
  DOC "the folder that holds CLI/CLI.hpp (Debian: libcli11-dev)")
if(NOT SPLASH_CLI11_INCLUDE)
  message(FATAL_ERROR "CLI11 is missing: scripts/setup.sh play installs it (Debian: libcli11-dev)")
endif()
set(SPLASH_CLI11_STAGED "${CMAKE_BINARY_DIR}/cli11")
file(COPY "${SPLASH_CLI11_INCLUDE}/CLI" DESTINATION "${SPLASH_CLI11_STAGED}")
add_library(splash_cli11 INTERFACE)
target_include_directories(splash_cli11 SYSTEM INTERFACE "${SPLASH_CLI11_STAGED}")

# The game as WebAssembly, built with emscripten (emcmake cmake --preset web),
# in place of the native tree: included from the top-level CMakeLists.txt.
#   splash.js + splash.wasm  - the page's game, one module instance per game
#   splash-headless.js       - splash-headless for node, real files through node's
# scripts/web.sh drives this build. The arithmetic is the software Extended:
# WebAssembly has no x87 long double.
set(ROOT "${CMAKE_SOURCE_DIR}")
find_program(SPLASH_NODE NAMES node nodejs REQUIRED)

add_compile_options(-Wall -Wextra -Werror -ffp-contract=off -fno-fast-math)
add_compile_definitions(SPLASH_SOFT_EXTENDED=1)

# The node runner is not installed: its default data is the tree's own.
set(SPLASH_INSTALLED_DATA "${ROOT}/data")
set(SPLASH_DATA_FROM_GAMES "")
set(SPLASH_DATA_FROM_BIN "")
set(SPLASH_GENERATED "${CMAKE_CURRENT_BINARY_DIR}/generated")
configure_file("${ROOT}/cmake/splash_build_info.h.in" "${SPLASH_GENERATED}/splash_build_info.h" @ONLY)
include(${ROOT}/cmake/cli11.cmake)

set(NODE_TOOL_LINK -sENVIRONMENT=node -sNODERAWFS -sSINGLE_FILE -sEXIT_RUNTIME)

# The folders' own libraries, with the native build's source lists; no
# libpng or giflib here, so the recorder writes traces only.
set(SPLASH_ROOT ${ROOT})
set(SPLASH_PICTURES OFF)
set(SDL2_FOUND OFF)
foreach(folder files platform arith screen imagefiles game host programs)
  add_subdirectory(${ROOT}/${folder} ${folder})
endforeach()

set(WEB_LINK -O2 -sASYNCIFY -sASYNCIFY_IGNORE_INDIRECT "-sASYNCIFY_IMPORTS=['WebNextAnimationFrame']" -sEXIT_RUNTIME -sALLOW_MEMORY_GROWTH
  -sTOTAL_STACK=1048576)

# The page's game. The page makes one instance per game, from one compiled
# module, and writes the data files into /game before main runs. The keys
# are the PC's (host/pckeys.cpp), as in the window, the gamepads' rule too
# (host/gamepad.cpp); no SDL is involved. Its recordings are read and
# written by programs/replay.cpp, built here without exceptions, as the rest
# of the page.
add_executable(splash ${ROOT}/programs/splash_web.cpp ${ROOT}/programs/replay.cpp)
target_link_libraries(splash PRIVATE splash_web_backend splash_game splash_imagefiles splash_files)
target_link_options(splash PRIVATE ${WEB_LINK} -sENVIRONMENT=web -sMODULARIZE -sEXPORT_NAME=createSplash
  -sINVOKE_RUN=0
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_SplashMapPicture,_SplashTraceOn,_SplashPrepareReplay,_SplashRecording,_SplashTrace,_SplashTraceSha256
  -sEXPORTED_RUNTIME_METHODS=FS,callMain,UTF8ToString,stringToUTF8,lengthBytesUTF8
  "SHELL:--embed-file ${ROOT}/data/kanal.scx@/default/kanal.scx"
  "SHELL:--embed-file ${ROOT}/data/zeiger.scx@/default/zeiger.scx"
  "SHELL:--embed-file ${ROOT}/data/gfx2.pal@/default/gfx2.pal")
set_target_properties(splash PROPERTIES SUFFIX ".js")

# splash-headless for node, with the same command line; traces only, as in
# every build without libpng and giflib.
add_executable(splash-headless)
splash_headless_program(splash-headless)
# The command line (CLI11) says what is wrong through exceptions, which
# emscripten leaves out unless asked; only what parses it takes them.
foreach(target splash_files splash_programs splash-headless)
  target_compile_options(${target} PRIVATE -fexceptions)
endforeach()
target_link_options(splash-headless PRIVATE -fexceptions)
target_link_options(splash-headless PRIVATE ${WEB_LINK} ${NODE_TOOL_LINK})
set_target_properties(splash-headless PROPERTIES SUFFIX ".js")

# The game as WebAssembly, built with emscripten (emcmake cmake --preset web),
# in place of the native tree: included from the top-level CMakeLists.txt.
#   splash.js + splash.wasm  - the page's game, one module instance per game
#   splash-headless.js       - splash-headless for node, real files through node's
# scripts/web.sh drives this build. The arithmetic is the software Extended:
# WebAssembly has no x87 long double.
set(ROOT "${CMAKE_SOURCE_DIR}")
find_program(SPLASH_NODE NAMES node nodejs REQUIRED)

# Bulk memory: the frame's clear and copies are single memory.fill and
# memory.copy instructions instead of loops; it asks for a BackBuffer without
# thread_local (screen/display.h). -flto lets the game's steps be inlined
# across its libraries.
add_compile_options(-Wall -Wextra -Werror -ffp-contract=off -fno-fast-math -mbulk-memory -flto)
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

# wasm-opt would inline every function with one caller into RunGame (the
# node runner's loop), which never returns, so the engine could never swap
# its body for optimised code: only small ones are inlined so.
set(WEB_LINK -O3 -flto -mbulk-memory -sBINARYEN_EXTRA_PASSES=--one-caller-inline-max-function-size=50 -sEXIT_RUNTIME
  -sALLOW_MEMORY_GROWTH -sTOTAL_STACK=1048576)

# The page's game, in a Web Worker (web/worker.js). The worker makes one
# instance per game, from one compiled module, and writes the data files into
# /game before main runs; main starts the game, and SplashStep plays the
# frames due at each animation frame. The keys
# are the PC's (host/pckeys.cpp), as in the window, the gamepads' rule too
# (host/gamepad.cpp); no SDL is involved. Its recordings are read and
# written by programs/replay.cpp, built here without exceptions, as the rest
# of the page. Study mode's hooks are programs/study_web.cpp.
add_executable(splash ${ROOT}/programs/splash_web.cpp ${ROOT}/programs/replay.cpp ${ROOT}/programs/study_web.cpp
  ${ROOT}/programs/study_game.cpp ${ROOT}/programs/atlas_shots.cpp)
target_link_libraries(splash PRIVATE splash_web_backend splash_game splash_host splash_imagefiles splash_files)
target_link_options(splash PRIVATE ${WEB_LINK} -sENVIRONMENT=worker -sMODULARIZE -sEXPORT_NAME=createSplash
  -sINVOKE_RUN=0
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_SplashMapPicture,_SplashTraceOn,_SplashPrepareReplay,_SplashRecording,_SplashTrace,_SplashTraceSha256,_SplashStudyTable,_SplashStudyOn,_SplashStudyMarks,_SplashStudyPick,_SplashStudyPad,_SplashStep
  -sEXPORTED_RUNTIME_METHODS=FS,callMain,UTF8ToString,stringToUTF8,lengthBytesUTF8
  "SHELL:--embed-file ${ROOT}/data/kanal.scx@/default/kanal.scx"
  "SHELL:--embed-file ${ROOT}/data/zeiger.scx@/default/zeiger.scx"
  "SHELL:--embed-file ${ROOT}/data/gfx2.pal@/default/gfx2.pal")
set_target_properties(splash PROPERTIES SUFFIX ".js")

# The atlas's workers (web/atlas_worker.js): splash-atlas's shots, flown by
# the same code (programs/atlas_shots.cpp), on the headless backend, one
# module instance per worker.
add_executable(atlas ${ROOT}/programs/atlas_web.cpp ${ROOT}/programs/atlas_shots.cpp)
target_link_libraries(atlas PRIVATE splash_headless_backend splash_game splash_imagefiles splash_files)
target_link_options(atlas PRIVATE -O3 -flto -mbulk-memory -sALLOW_MEMORY_GROWTH -sENVIRONMENT=worker -sMODULARIZE
  -sEXPORT_NAME=createAtlas --no-entry -sEXIT_RUNTIME -sEXPORTED_FUNCTIONS=_SplashAtlasStart,_SplashAtlasRows
  -sEXPORTED_RUNTIME_METHODS=FS,UTF8ToString)
set_target_properties(atlas PROPERTIES SUFFIX ".js")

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

#!/bin/sh
# The game in a web page, built with emscripten.
#   scripts/web.sh [build]       - build-web/site/ (the page, its icons, manifest and
#                                  offline copy) and build-web/splash-headless.js (node)
#   scripts/web.sh serve [PORT]  - build, then serve build-web/site/ on 127.0.0.1:PORT (8000)
#   scripts/web.sh traces        - build, then compare traces of node splash-headless.js with the native ones
#   scripts/web.sh golden        - build, then the golden traces (tests/golden/check.sh) under node
#   scripts/web.sh test          - build, the traces, then the page's checks in headless Chromium
#                                  and its main ones in headless Firefox ESR
#   scripts/web.sh ci            - build, the traces, the golden traces, the page's checks and
#                                  the screenshots (into a scratch folder)
#   scripts/web.sh bench         - build, then the page's CPU, start-up time and size
#   scripts/web.sh screenshots [DIR] - build, then docs/ (or DIR)/web.png, web-landscape.png, web-portrait.png
# Installs what it needs with apt-get (emscripten; what the native build needs,
# for the icons and the traces; chromium and firefox-esr for test and bench) and
# npm (playwright-core and puppeteer-core, from tests/web/package-lock.json). JOBS sets the builds'
# parallelism (default: the processor count).
set -eu
# shellcheck source=scripts/lib.sh
. "$(dirname "$0")/../scripts/lib.sh"
OUT=${SPLASH_WEB_BUILD:-$ROOT/build-web}
COMMAND=${1:-build}
[ $# -gt 0 ] && shift

need_node() {
  command -v node >/dev/null 2>&1 || need_packages nodejs
  command -v npm >/dev/null 2>&1 || need_packages npm
}

build() {
  need_packages emscripten libcli11-dev
  need_node
  # emscripten's optimiser needs Debian's node modules (acorn).
  export NODE_PATH=/usr/share/nodejs
  # emscripten's compilers go without ccache (.ci/run's launcher).
  env -u CMAKE_C_COMPILER_LAUNCHER -u CMAKE_CXX_COMPILER_LAUNCHER \
    emcmake cmake -S "$ROOT" --preset web -B "$OUT/wasm" >/dev/null
  cmake --build "$OUT/wasm" -j "$JOBS"
  native
  rm -rf "$OUT/site" "$OUT/icons"
  mkdir -p "$OUT/site/icons" "$OUT/site/screenshots" "$OUT/icons"
  cp "$ROOT/web/page.js" "$ROOT/web/worker.js" "$ROOT/web/style.css" "$ROOT/web/manifest.webmanifest" \
    "$ROOT/web/study.js" "$ROOT/web/atlas_worker.js" "$OUT/wasm/atlas.js" "$OUT/wasm/atlas.wasm" \
    "$OUT/wasm/splash.js" "$OUT/wasm/splash.wasm" "$OUT/site/"
  sed "s|@SPLASH_VERSION@|$(project_version)|" "$ROOT/web/index.html" >"$OUT/site/index.html"
  # The icons are the window's (tools/mkicon), in the sizes a browser asks for
  # (the 32 px favicon drawn at that size), and the maskable ones with the
  # picture inside the safe zone.
  "$NATIVE/mkicon" --data "$ROOT/data" --out "$OUT/icons" --sizes 32,192,512
  "$NATIVE/mkicon" --data "$ROOT/data" --out "$OUT/icons" --sizes 192,512 --maskable
  for size in 32 192 512; do cp "$OUT/icons/${size}x$size/apps/splash.png" "$OUT/site/icons/splash-$size.png"; done
  for size in 192 512; do
    cp "$OUT/icons/${size}x$size/apps/splash-maskable.png" "$OUT/site/icons/splash-maskable-$size.png"
  done
  # The manifest's screenshots: the README's (scripts/web.sh screenshots).
  cp "$ROOT/docs/web.png" "$ROOT/docs/web-portrait.png" "$OUT/site/screenshots/"
  offline_copy
  precompress
  cp "$OUT/wasm/splash-headless.js" "$OUT/splash-headless.js"
  echo "scripts/web.sh: the page is in $OUT/site/, the node runner is $OUT/splash-headless.js" >&2
}

# sw.js keeps every file of the site in a cache named from the project's
# version and the files' contents: a new build is a new cache.
project_version() {
  version=$(sed -n 's/^project(Splash VERSION \([0-9.]*\).*/\1/p' "$ROOT/CMakeLists.txt")
  [ -n "$version" ] || { echo "scripts/web.sh: no project(Splash VERSION ...) in CMakeLists.txt" >&2; return 1; }
  echo "$version"
}

offline_copy() {
  version=$(project_version)
  files=$(cd "$OUT/site" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
  hash=$(cd "$OUT/site" && cat $files | sha256sum | cut -c1-12)
  list="'./'"
  # The manifest's screenshots are for an install dialog, which is online.
  for f in $files; do case $f in screenshots/*) ;; *) list="$list, '$f'" ;; esac; done
  sed -e "s|@SPLASH_CACHE@|splash-$version-$hash|" -e "s|@SPLASH_FILES@|$list|" "$ROOT/web/sw.js" >"$OUT/site/sw.js"
}

# Every file but the pictures also as .br and .gz beside it, at the highest
# levels, for a server that sends files as they are stored (tests/web/serve.mjs,
# nginx's gzip_static and brotli_static, most static hosts).
precompress() {
  (cd "$OUT/site" && find . -type f ! -name '*.png' | LC_ALL=C sort | xargs node -e '
    const zlib = require("zlib"), fs = require("fs");
    for (const file of process.argv.slice(1)) {
      const bytes = fs.readFileSync(file);
      fs.writeFileSync(file + ".gz", zlib.gzipSync(bytes, { level: 9 }));
      fs.writeFileSync(file + ".br", zlib.brotliCompressSync(bytes, { params: {
        [zlib.constants.BROTLI_PARAM_QUALITY]: 11, [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length } }));
    }')
}

# The native programs: splash-headless, whose traces the WebAssembly runner's
# must equal, splash-atlas, whose table the page's atlas must equal, and
# mkicon for the page's icons. From the tests' build where there is one
# (SPLASH_LINUX_BUILD, default build-test), else a build of their own.
NATIVE=${SPLASH_LINUX_BUILD:-$ROOT/build-test}
native() {
  if [ ! -f "$NATIVE/CMakeCache.txt" ]; then
    NATIVE=$OUT/native
    "$ROOT/scripts/setup.sh" play
    cmake -S "$ROOT" --preset play -B "$NATIVE" >/dev/null
  fi
  cmake --build "$NATIVE" -j "$JOBS" --target splash-headless splash-atlas mkicon
}

traces() {
  echo "== the WebAssembly runner's traces against the native ones"
  "$ROOT/tests/web/traces.sh" "$NATIVE/splash-headless" "$OUT/splash-headless.js" "$ROOT/data"
}

golden() {
  echo "== the golden traces under node"
  "$ROOT/tests/golden/check.sh" node "$OUT/splash-headless.js"
}

page_tests() {
  echo "== the page in headless Chromium"
  need_packages chromium || return 1
  npm_packages || return 1
  SPLASH_SITE="$OUT/site" SPLASH_HEADLESS="$NATIVE/splash-headless" SPLASH_ATLAS="$NATIVE/splash-atlas" \
    node --test --test-concurrency=1 "$ROOT/tests/web/page.test.mjs" "$ROOT/tests/web/study.test.mjs" || return 1
  echo "== the page's main checks in headless Firefox ESR (WebDriver BiDi)"
  need_packages firefox-esr || return 1
  SPLASH_SITE="$OUT/site" SPLASH_HEADLESS="$NATIVE/splash-headless" \
    node --test --test-concurrency=1 "$ROOT/tests/web/firefox.test.mjs"
}

# The README's pictures into $1.
screenshots() {
  need_packages chromium || return 1
  npm_packages || return 1
  node "$ROOT/tests/web/screenshot.mjs" "$OUT/site" "$1"
}

# In CI, so that the pictures' script cannot break unseen: into a scratch folder.
screenshots_check() {
  echo "== the README's screenshots of the page"
  shots=$(mktemp -d)
  status=0
  screenshots "$shots" >/dev/null || status=1
  for f in web.png web-landscape.png web-portrait.png; do
    [ -s "$shots/$f" ] || { echo "scripts/web.sh: screenshot.mjs made no $f" >&2; status=1; }
  done
  rm -rf "$shots"
  return $status
}

npm_packages() {
  need_node
  (cd "$ROOT/tests/web" && npm ci --no-audit --no-fund --loglevel=error >&2)
}

case "$COMMAND" in
  build)
    build
    ;;
  serve)
    # Checked before the build, in a line of its own.
    case "${1:-8000}" in
      '' | *[!0-9]* ) echo "web.sh: the port must be a number from 0 to 65535" >&2; exit 2 ;;
    esac
    [ "${1:-8000}" -le 65535 ] || { echo "web.sh: the port must be a number from 0 to 65535" >&2; exit 2; }
    build
    need_node
    exec node "$ROOT/tests/web/serve.mjs" "$OUT/site" "${1:-8000}"
    ;;
  traces)
    build
    traces
    ;;
  golden)
    build
    golden
    ;;
  test)
    build
    status=0
    traces || status=1
    page_tests || status=1
    exit $status
    ;;
  ci)
    build
    status=0
    traces || status=1
    golden || status=1
    page_tests || status=1
    screenshots_check || status=1
    exit $status
    ;;
  screenshots)
    build
    screenshots "${1:-$ROOT/docs}"
    ;;
  bench)
    build
    need_packages chromium
    npm_packages
    SPLASH_SITE="$OUT/site" node "$ROOT/bench/web_page.mjs"
    ;;
  *)
    echo "usage: scripts/web.sh [build|serve [PORT]|traces|golden|test|ci|bench|screenshots [DIR]]" >&2
    exit 2
    ;;
esac

# Thin wrappers over the CMake presets. `make play` and `make test` install what is missing first.
JOBS ?= $(shell nproc)
PRESET ?= release
BUILD_DIR = build/$(PRESET)
# `make install` installs under PREFIX, inside DESTDIR when one is given (as packagers stage it).
PREFIX ?= /usr/local
DESTDIR ?=

DEPS_BUILD = cmake g++ make pkg-config libsdl2-dev libsdl2-mixer-dev \
             libpng-dev libplist-dev
DEPS_TEST = libgtest-dev libgmock-dev libbenchmark-dev valgrind xvfb xauth xdotool openbox wmctrl x11-utils imagemagick python3 python3-numpy \
            libx11-dev libxdamage-dev \
            sox libsox-fmt-mp3 mpg123 clang libclang-rt-14-dev clang-format clang-tidy libc++-14-dev libc++abi-14-dev \
            pocketsphinx pocketsphinx-en-us ffmpeg asterisk-core-sounds-en-g722 \
            asterisk-core-sounds-es-g722 asterisk-core-sounds-fr-g722 asterisk-core-sounds-it-g722 \
            default-jdk-headless dpkg-dev
DEPS_ASSETS = $(shell cat tools/assetgen/DEPENDS 2>/dev/null)
# The real window as a family meets it: full screen under a window manager, a sound server, and
# GCompris beside it for comparison.
DEPS_BENCH = openbox pulseaudio pulseaudio-utils util-linux gcompris-qt
# The packaging tools, what the package build's tests need (it also regenerates the assets, so
# `make deb` installs DEPS_ASSETS), and what packaging/check-licences needs to ask the generator
# its inputs.
DEPS_DIST = debhelper dpkg-dev lintian autopkgtest reuse python3-debian desktop-file-utils appstream man-db \
            libgtest-dev libgmock-dev \
            xvfb xauth python3 python3-numpy python3-pil python3-cairo python3-gi python3-gi-cairo \
            gir1.2-pango-1.0

.PHONY: all deps deps-build deps-test deps-assets deps-dist build play check test test-asan test-fuzz bench \
        assets fuzz soak format web web-serve web-test install dist deb check-dist clean

all: build

deps: deps-build deps-test deps-assets deps-dist

deps-build:
	@tools/install-deps $(DEPS_BUILD)

deps-test:
	@tools/install-deps $(DEPS_TEST)

deps-assets:
	@tools/install-deps $(DEPS_ASSETS)

deps-dist:
	@tools/install-deps $(DEPS_DIST)

build: deps-build
	cmake --preset $(PRESET) >/dev/null
	cmake --build --preset $(PRESET) -j $(JOBS)

play: build
	./$(BUILD_DIR)/host/desktop/tinystage $(ARGS)

# Tests carry the label of their area (engine, game, e2e, style, desktop, assets, jni) and `slow`
# when they take long. The quick tier is `make check`: no window, browser, sanitizer, fuzzing or
# long run, well under two minutes once built.
QUICK_TESTS = -L '^(engine|game|e2e|style)$$' -LE '^(slow|desktop)$$'
PHASES = build/test-phases-$(PRESET).txt
PHASE = tools/test-phase run $(PHASES)
# The check that game/ keeps no mutable global (tests/style) runs clang-tidy.
DEPS_TEST += clang-tidy

.PHONY: check
check: deps-build deps-test
	cmake --preset $(PRESET) >/dev/null
	cmake --build --preset $(PRESET) -j $(JOBS) -- --no-print-directory
	ctest --preset $(PRESET) -j $(JOBS) $(QUICK_TESTS)

# Every test, one phase after another, each under its own header; the last lines are one line per
# phase (tests passed and failed, time taken). A failed phase does not stop the ones after it.
test: deps-build deps-test
	@mkdir -p build && tools/test-phase start $(PHASES)
	@$(PHASE) build -- sh -c 'cmake --preset $(PRESET) >/dev/null && \
	  cmake --build --preset $(PRESET) -j $(JOBS) -- --no-print-directory' || \
	  { tools/test-phase summary $(PHASES); exit 1; }
	@-$(PHASE) "unit, game, e2e" -- ctest --preset $(PRESET) -j $(JOBS) $(QUICK_TESTS)
	@-$(PHASE) "desktop, assets, jni" -- ctest --preset $(PRESET) -j $(JOBS) \
	  -L '^(desktop|assets|jni)$$' -LE '^slow$$'
	@-$(PHASE) slow -- ctest --preset $(PRESET) -j $(JOBS) -L '^slow$$' -LE '^web$$'
	@if [ "$(PRESET)" = release ]; then \
	  $(PHASE) fuzz -- $(MAKE) --no-print-directory test-fuzz; fi; true
	@if [ "$(PRESET)" = release ]; then \
	  if tools/web/build-deps --installable; then \
	    $(PHASE) browser -- $(MAKE) --no-print-directory web-test; \
	  else echo "web-test left out: emscripten cannot be installed here"; fi; fi; true
	@tools/test-phase summary $(PHASES)

test-asan:
	$(MAKE) test PRESET=asan

# A few seconds of each fuzz target (clang's libFuzzer); `make fuzz` runs them for longer.
test-fuzz: deps-test
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz -j $(JOBS)
	ctest --preset fuzz -j $(JOBS)

fuzz: deps-test
	cmake --preset fuzz -DFUZZ_SECONDS_SHORT=$(or $(FUZZ_SECONDS),300) >/dev/null
	cmake --build --preset fuzz -j $(JOBS)
	ctest --preset fuzz -j $(JOBS)
	cmake --preset fuzz -DFUZZ_SECONDS_SHORT=10 >/dev/null

bench: deps-build deps-test
	@tools/install-deps $(DEPS_BENCH)
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)
	@if [ -x bench/run ]; then bench/run build/release; else echo "no benchmarks yet"; fi

assets: deps-assets
	/usr/bin/python3 tools/assetgen/generate.py --out assets --jobs $(JOBS)

# A million monkey events over every screen under the sanitizers; any report fails it. Its figures
# are printed at the end; a fault leaves build/asan/monkey-SEED.script, the script that replays it.
soak: deps-build deps-test
	cmake --preset asan >/dev/null
	cmake --build --preset asan -j $(JOBS)
	cd build/asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ./host/desktop/tinystage --headless --monkey $(or $(SOAK_EVENTS),1000000) --seed $(or $(SOAK_SEED),1) \
	  --assets $(CURDIR)/assets

# Reformats every tracked C++ file with the repository's .clang-format (make test checks it).
format: deps-test
	tools/check-format --list | xargs -0 -r clang-format -i --style=file

# The browser build: Debian's emscripten, the wasm libraries (built once per machine into
# ~/.cache/tinystage and reused), then the game into build/web/.
web:
	@WEB_JOBS=$(JOBS) tools/web/build

# Serves build/web/ on 127.0.0.1 (PORT, 8080 by default) and prints the address.
web-serve: web
	@tools/web/serve --port $(or $(PORT),8080)

# The browser build in Debian's headless Chromium (over the DevTools protocol) and in WebKit (over
# WebDriver) and Firefox ESR (over WebDriver BiDi); the native build is there to compare
# screenshots with.
web-test: build web
	@tools/install-deps chromium python3-websocket python3-pil python3-brotli iproute2 util-linux \
	  webkit2gtk-driver xvfb firefox-esr
	tests/web/run

# The game alone, built without the tests and without the development fallback to this tree.
install: deps-build
	cmake --preset dist -DCMAKE_INSTALL_PREFIX=$(PREFIX) >/dev/null
	cmake --build --preset dist -j $(JOBS)
	DESTDIR="$(if $(DESTDIR),$(abspath $(DESTDIR)))" cmake --install build/dist

# build/tinystage-VERSION.tar.xz, the source tarball: reproducible, and it builds, tests,
# installs and packages itself without git (packaging/dist).
dist:
	@tools/install-deps dpkg-dev xz-utils
	@packaging/dist

# tinystage and tinystage-data in build/deb/, checked by lintian.
deb: deps-build deps-dist deps-assets
	JOBS=$(JOBS) packaging/deb

# Licences, the installed tree, reproducible builds, every build type and the package (see the
# script); it installs the package on this machine and removes it again.
check-dist: deps-build deps-test deps-dist deps-assets
	JOBS=$(JOBS) packaging/check-dist

clean:
	rm -rf build

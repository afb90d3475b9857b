# Thin wrappers over the CMake presets. `make play` and `make test` install what is missing first.
JOBS ?= $(shell nproc)
PRESET ?= release
BUILD_DIR = build/$(PRESET)
# `make install` installs under PREFIX, inside DESTDIR when one is given (as packagers stage it).
PREFIX ?= /usr/local
DESTDIR ?=

DEPS_BUILD = cmake g++ make pkg-config libsdl2-dev libsdl2-mixer-dev \
             libpng-dev libplist-dev
DEPS_TEST = libgtest-dev libgmock-dev libbenchmark-dev valgrind xvfb xauth xdotool imagemagick python3 python3-numpy \
            libx11-dev libxdamage-dev \
            sox libsox-fmt-mp3 mpg123 clang libclang-rt-14-dev clang-format libc++-14-dev libc++abi-14-dev \
            pocketsphinx pocketsphinx-en-us ffmpeg asterisk-core-sounds-en-g722 default-jdk-headless
DEPS_ASSETS = $(shell cat tools/assetgen/DEPENDS 2>/dev/null)
# The real window as a family meets it: full screen under a window manager, a sound server, and
# GCompris beside it for comparison.
DEPS_BENCH = openbox pulseaudio pulseaudio-utils util-linux gcompris-qt
# The packaging tools, and what packaging/check-licences needs to ask the generator its inputs.
DEPS_DIST = debhelper dpkg-dev lintian reuse python3-debian desktop-file-utils appstream man-db \
            xvfb xauth python3 python3-numpy python3-pil python3-cairo python3-gi python3-gi-cairo \
            gir1.2-pango-1.0

.PHONY: all deps deps-build deps-test deps-assets deps-dist build play test test-asan test-fuzz bench \
        assets fuzz soak format web web-serve web-test install deb check-dist clean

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

test: deps-build deps-test
	cmake --preset $(PRESET) >/dev/null
	cmake --build --preset $(PRESET) -j $(JOBS)
	ctest --preset $(PRESET) -j $(JOBS)
	@if [ "$(PRESET)" = release ]; then $(MAKE) --no-print-directory test-fuzz; fi
	@if [ "$(PRESET)" = release ]; then \
	  if tools/web/build-deps --installable; then $(MAKE) --no-print-directory web-test; \
	  else echo "web-test left out: emscripten cannot be installed here"; fi; fi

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
	/usr/bin/python3 tools/assetgen/generate.py --out assets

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
	git ls-files --cached --others --exclude-standard '*.cpp' '*.h' | xargs clang-format -i --style=file

# The browser build: Debian's emscripten, the wasm libraries (built once per machine into
# ~/.cache/tinystage and reused), then the game into build/web/.
web:
	@WEB_JOBS=$(JOBS) tools/web/build

# Serves build/web/ on 127.0.0.1 (PORT, 8080 by default) and prints the address.
web-serve: web
	@tools/web/serve --port $(or $(PORT),8080)

# The browser build in Debian's headless Chromium, driven over the DevTools protocol; the native
# build is there to compare screenshots with.
web-test: build web
	@tools/install-deps chromium python3-websocket python3-pil iproute2 util-linux
	tests/web/run

# The game alone, built without the tests and without the development fallback to this tree.
install: deps-build
	cmake --preset dist -DCMAKE_INSTALL_PREFIX=$(PREFIX) >/dev/null
	cmake --build --preset dist -j $(JOBS)
	DESTDIR="$(if $(DESTDIR),$(abspath $(DESTDIR)))" cmake --install build/dist

# tinystage and tinystage-data in build/deb/, checked by lintian.
deb: deps-build deps-dist
	JOBS=$(JOBS) packaging/deb

# Licences, the installed tree, reproducible builds, every build type and the package (see the
# script); it installs the package on this machine and removes it again.
check-dist: deps-build deps-test deps-dist
	JOBS=$(JOBS) packaging/check-dist

clean:
	rm -rf build

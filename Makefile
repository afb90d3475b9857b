# Thin wrappers over the CMake presets. `make play` and `make test` install what is missing first.
JOBS ?= $(shell nproc)
PRESET ?= release
BUILD_DIR = build/$(PRESET)

DEPS_BUILD = cmake g++ make pkg-config libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev \
             libpng-dev libplist-dev
DEPS_TEST = libgtest-dev libgmock-dev libbenchmark-dev valgrind xvfb xauth xdotool imagemagick python3 python3-numpy \
            libx11-dev libxdamage-dev \
            sox libsox-fmt-mp3 mpg123 clang libclang-rt-14-dev clang-format libc++-14-dev libc++abi-14-dev
DEPS_ASSETS = $(shell cat tools/assetgen/DEPENDS 2>/dev/null)

.PHONY: all deps deps-build deps-test deps-assets build play test test-asan test-fuzz bench assets fuzz soak format clean

all: build

deps: deps-build deps-test deps-assets

deps-build:
	@tools/install-deps $(DEPS_BUILD)

deps-test:
	@tools/install-deps $(DEPS_TEST)

deps-assets:
	@tools/install-deps $(DEPS_ASSETS)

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
	git ls-files '*.cpp' '*.h' | xargs clang-format -i --style=file

clean:
	rm -rf build

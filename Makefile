# Set-up, build, run and test in one place. `make run` plays, `make test` checks everything.
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 15
CMAKE_FLAGS ?=

.PHONY: all deps build build-game build-asan build-fuzz run test test-unit test-asan test-fuzz bench install clean \
	update-expected

all: build

deps:
	@sh tools/install-deps.sh

build: deps
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)
	cmake --build build -j$(JOBS)

# Only the two programs and what they need (the data file, the demos): no tests, no benchmarks.
build-game: deps
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)
	cmake --build build -j$(JOBS) --target korvanta korvanta-setup

build-asan: deps
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DKORVANTA_SANITIZE=ON -DKORVANTA_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build build-asan -j$(JOBS)

build-fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANTA_FUZZ=ON $(CMAKE_FLAGS)
	cmake --build build-fuzz -j$(JOBS)

# Starts the game in its window, in a play folder seeded with the demo files.
run: build-game
	@sh tools/seed-play.sh build play
	cd play && ../build/korvanta $(ARGS)

test-fuzz: build-fuzz
	@sh tools/run-fuzz.sh build-fuzz $(FUZZ_SECONDS)

test-asan: build-asan
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir build-asan -j$(JOBS) --output-on-failure

test-unit: build
	ctest --test-dir build -j$(JOBS) --output-on-failure

# Fuzzing and the sanitizer run first, so the plain suite's summary closes the output.
test: test-fuzz test-asan test-unit

# Rewrites the golden runs' expected digests in tests/golden/ from fresh runs of this build.
update-expected: build
	cmake --build build --target update-expected

bench: build
	@for b in build/bench_*; do [ -x "$$b" ] && "$$b"; done

install: build
	cmake --install build $(if $(PREFIX),--prefix $(PREFIX))

clean:
	rm -rf build build-asan build-fuzz

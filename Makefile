# Thin wrapper: every target starts with the idempotent set-up so a fresh machine needs nothing else.
.PHONY: setup build build-asan build-fuzz build-windows run test test-native test-asan test-fuzz test-windows fuzz bench package

setup:
	bash scripts/setup

build: setup
	cmake --preset default
	cmake --build --preset default

build-asan: setup
	cmake --preset asan
	cmake --build --preset asan

# The libFuzzer harnesses (clang); `make test` runs each briefly on its seeds,
# `make fuzz` for FUZZ_SECONDS each (new inputs stay in build-fuzz/fuzz-work).
FUZZ_SECONDS ?= 300

build-fuzz: setup
	cmake --preset fuzz -DCROPLINK_FUZZ_SECONDS=$(or $(SECONDS_EACH),8)
	cmake --build --preset fuzz

# The portable core cross-built for Windows (mingw-w64); its tests run under Wine.
build-windows: setup
	cmake --preset windows
	cmake --build --preset windows

run: build
	bash scripts/run

test-native: build
	ctest --preset default

test-asan: build-asan
	ctest --preset asan

test-fuzz: build-fuzz
	ctest --preset fuzz

fuzz:
	$(MAKE) test-fuzz SECONDS_EACH=$(FUZZ_SECONDS)

test-windows: build-windows
	bash scripts/wine-ctest

test: test-native test-asan test-fuzz test-windows

bench: build
	bash bench/run

# The release package of the current build; scripts/release-sign signs it.
package: build
	cmake --build --preset default --target release_package

# Thin wrapper: every target starts with the idempotent set-up so a fresh machine needs nothing else.
.PHONY: setup build build-asan run test test-native test-asan bench package

setup:
	bash scripts/setup

build: setup
	cmake --preset default
	cmake --build --preset default

build-asan: setup
	cmake --preset asan
	cmake --build --preset asan

run: build
	bash scripts/run

test-native: build
	ctest --preset default

test-asan: build-asan
	ctest --preset asan

test: test-native test-asan

bench: build
	bash bench/run

# The release package of the current build; scripts/release-sign signs it.
package: build
	cmake --build --preset default --target release_package

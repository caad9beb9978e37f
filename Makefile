# Front door: every target installs what is missing first, so a fresh machine needs nothing else.
.PHONY: all deps release debug run test test-release test-debug bench clean

all: release

deps:
	@scripts/install-deps

release: deps
	cmake --preset release
	cmake --build --preset release

debug: deps
	cmake --preset debug
	cmake --build --preset debug

run: release
	scripts/run-game build/release/app/dodgeball

test-release: release
	ctest --preset release

test-debug: debug
	ctest --preset debug

test: test-release test-debug

bench: release
	build/release/bench/dodgeball-bench

clean:
	rm -rf build

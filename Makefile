# Front door: every target installs what is missing first, so a fresh machine needs nothing else.
.PHONY: all deps release debug run test test-release test-debug test-web format format-check lint bench web serve clean

all: release

# Parallel jobs for the test runs: the cores this make may use (nproc honours taskset and CPU affinity), so two
# cores run two tests at a time and a big machine runs many. Ninja sizes the builds from the same cores itself.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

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

# The browser test in the release tests needs the web build.
test-release: release web
	ctest --preset release -j $(JOBS)

# The sanitizer build exists for its tests: it builds the test executables and what they load, not the game's
# programs (the release build compiles those).
test-debug: deps
	cmake --preset debug
	cmake --build --preset debug --target all_tests
	ctest --preset debug -j $(JOBS)

test: format-check test-release test-debug

# Our sources must match .clang-format exactly (fast: no build needed). `make format` rewrites them in place.
FORMAT_SOURCES = $(shell find src app tests bench tools -name node_modules -prune -o \( -name '*.h' -o -name '*.cpp' \) -print)
format-check:
	clang-format --dry-run -Werror $(FORMAT_SOURCES)

format:
	clang-format -i $(FORMAT_SOURCES)

# clang-tidy with .clang-tidy over every source of the release build; zero findings or it fails. Not part of `make
# test`: it takes minutes on a small machine.
lint: release
	scripts/lint

test-web: release web
	ctest --preset release -R web_ -j $(JOBS)

# The browser build: WebAssembly + WebGL2 with Debian's emscripten, which finds its JavaScript parser (acorn) through
# NODE_PATH. The character models come from a native generator, so the native release build makes the assets first.
WEB_ENV = NODE_PATH=/usr/share/nodejs
web: deps
	cmake --preset release
	cmake --build --preset release --target dodgeball_assets dodgeball_characters dodgeball_web_icons
	$(WEB_ENV) emcmake cmake -S . -B build/web -G Ninja -DCMAKE_BUILD_TYPE=Release \
		-DDODGEBALL_WEB_ASSETS=$(CURDIR)/build/release/assets -DDODGEBALL_WEB_ICONS=$(CURDIR)/build/release/web-icons
	$(WEB_ENV) cmake --build build/web

# Serves the web build's site on this machine only, as a static host would (precompressed files, cache headers);
# open http://127.0.0.1:$(PORT)/ (or forward the port to a phone: offline play needs 127.0.0.1 or https).
PORT ?= 8000
serve: web
	node app/web/StaticServer.mjs --root build/web/site --port $(PORT)

bench: release
	build/release/bench/dodgeball-bench

clean:
	rm -rf build

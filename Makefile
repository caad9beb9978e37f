# Front door: every target installs what is missing first, so a fresh machine needs nothing else.
.PHONY: all deps release debug run test test-release test-debug test-web bench web serve clean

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

test-debug: debug
	ctest --preset debug -j $(JOBS)

test: test-release test-debug

test-web: release web
	ctest --preset release -R web_ -j $(JOBS)

# The browser build: WebAssembly + WebGL2 with Debian's emscripten, which finds its JavaScript parser (acorn) through
# NODE_PATH. The character models come from a native generator, so the native release build makes the assets first.
WEB_ENV = NODE_PATH=/usr/share/nodejs
web: deps
	cmake --preset release
	cmake --build --preset release --target dodgeball_assets dodgeball_characters
	$(WEB_ENV) emcmake cmake -S . -B build/web -G Ninja -DCMAKE_BUILD_TYPE=Release \
		-DDODGEBALL_WEB_ASSETS=$(CURDIR)/build/release/assets
	$(WEB_ENV) cmake --build build/web

# Serves the web build on this machine only; open http://127.0.0.1:$(PORT)/ (or forward the port to a phone).
PORT ?= 8000
serve: web
	python3 -m http.server $(PORT) --bind 127.0.0.1 --directory build/web

bench: release
	build/release/bench/dodgeball-bench

clean:
	rm -rf build

# Velmora Chess: the two set-up commands and a few developer shortcuts.
#   make run   installs what is missing, builds and starts the game
#   make test  installs what is missing, builds and runs every test
#   make package  builds the Debian package velmora-chess_<version>_amd64.deb in the build folder
#   make web   builds the browser version into build-web/page (after the native build, whose
#              generated assets it packages); make web-test plays it in headless Chromium

BUILD_DIR ?= build
BUILD_TYPE ?= Release
JOBS ?= $(shell nproc)
# CI builds with warnings as errors.
WERROR ?= $(if $(CI),ON,OFF)
SANITIZE ?= OFF
CMAKE_FLAGS ?=
ARGS ?=

# The build's own progress lines only, not make's directory changes.
MAKEFLAGS += --no-print-directory

WEB_BUILD_DIR ?= build-web
# Where scripts/build-web-libs keeps the WebAssembly libraries.
VELMORA_WEB_CACHE ?= $(HOME)/.cache/velmora-web
export VELMORA_WEB_CACHE

.PHONY: all deps configure build run test package package-check bench format clean web web-test

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) \
	  -DVELMORA_WERROR=$(WERROR) -DVELMORA_SANITIZE=$(SANITIZE) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) -- --no-print-directory

run: build
	$(BUILD_DIR)/bin/velmora $(ARGS)

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 1200

package: build
	@cmake --build $(BUILD_DIR) --target package -- --no-print-directory

# The package installed into a fresh Debian and played there (root, debootstrap, the mirror).
package-check: build
	cd $(BUILD_DIR) && ctest --output-on-failure -L package

bench: build
	@for b in $(BUILD_DIR)/bin/bench_*; do echo "== $$b"; $$b; done

format: configure
	@cmake --build $(BUILD_DIR) --target format

# Debian's emcc needs Debian's own acorn and friends from NODE_PATH.
web: build
	@scripts/install-deps --web
	@NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B $(WEB_BUILD_DIR) -DCMAKE_BUILD_TYPE=Release \
	  -DVELMORA_WERROR=$(WERROR) -DVELMORA_WEB_CACHE=$(VELMORA_WEB_CACHE) \
	  -DVELMORA_NATIVE_BUILD=$(abspath $(BUILD_DIR)) >/dev/null
	@NODE_PATH=/usr/share/nodejs cmake --build $(WEB_BUILD_DIR) -j $(JOBS) -- --no-print-directory

web-test: web
	cd $(WEB_BUILD_DIR) && ctest --output-on-failure -L web

clean:
	rm -rf $(BUILD_DIR) $(WEB_BUILD_DIR)

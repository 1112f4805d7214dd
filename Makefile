# Velmora Chess: the two set-up commands and a few developer shortcuts.
#   make run   installs what is missing, builds and starts the game
#   make test  installs what is missing, builds and runs every test
#   make package  builds the Debian package velmora-chess_<version>_amd64.deb in the build folder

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

.PHONY: all deps configure build run test package package-check bench format clean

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

clean:
	rm -rf $(BUILD_DIR)

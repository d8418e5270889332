# A thin wrapper over the CMake presets (see CMakePresets.json).
PREFIX ?= /usr/local
CMAKE ?= cmake

.PHONY: all build run test install uninstall package bench clean deps test-deps

all: build

deps:
	@./scripts/install-deps

test-deps:
	@./scripts/install-deps --test

build: deps
	$(CMAKE) --preset release -DGLIMMERPAW_BUILD_TESTS=OFF
	$(CMAKE) --build --preset release

run: build
	./build/release/glimmerpaw

test: test-deps
	$(CMAKE) --workflow --preset debug

install: build
	$(CMAKE) --install build/release --prefix $(PREFIX)

uninstall:
	$(CMAKE) --build build/release --target uninstall

package: build
	@./scripts/install-deps --package
	cd build/release && cpack -G DEB

bench: build
	./bench/run.sh

clean:
	rm -rf build

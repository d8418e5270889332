# A thin wrapper over the CMake presets (see CMakePresets.json).
PREFIX ?= /usr/local
CMAKE ?= cmake

.PHONY: all build run test install uninstall package dist bench clean deps test-deps

all: build

deps:
	@./scripts/install-deps

test-deps:
	@./scripts/install-deps --test

build: deps
	$(CMAKE) --preset release
	$(CMAKE) --build --preset release

run: build
	./build/release/glimmerpaw

# The suite, then how many tests passed, failed and were skipped, and why.
test: test-deps
	$(CMAKE) --workflow --preset debug
	@./scripts/test-summary build/debug

# Installs what `make` built. The owner of this tree builds first; anyone else (root with
# sudo) builds nothing here and installs the build that is there (see scripts/install).
install:
	@if [ "$$(id -u)" = "$$(stat -c %u .)" ]; then $(MAKE) --no-print-directory build; fi
	@./scripts/install $(PREFIX)

# Removes what the installations under PREFIX put there (see scripts/install).
uninstall:
	@./scripts/install --uninstall $(PREFIX)

# The .deb in build/release: the same bytes for the same commit (see scripts/build-package).
package: deps
	@./scripts/install-deps --package
	@./scripts/build-package

# build/glimmerpaw-VERSION.tar.gz of the commit, and its .sha256 (see scripts/dist).
dist:
	@./scripts/dist

bench: build
	./bench/run.sh

clean:
	rm -rf build

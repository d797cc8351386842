# The two commands of the README: `make run` and `make test`. Each goal first installs the
# Debian packages of its own purpose (scripts/deps PURPOSE), then builds; every decision that
# depends on installed programs is taken when the recipe runs, never when make reads this file.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all build test quick-test run run-quillon screenshots bench fuzz format clean install package \
	fuzz-smoke test-asan check-format

all: build

# ccache, when the machine has it, names files relative to the tree, so that a build in
# another clone finds what this one compiled.
export CCACHE_BASEDIR ?= $(CURDIR)
export CCACHE_NOHASHDIR ?= 1

# Configures the build folder once (through ccache when the machine has it), then builds it.
define compile
	@test -f $(BUILD)/build.ninja || cmake -S . -B $(BUILD) -G Ninja \
		$$(command -v ccache >/dev/null && echo -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
		-DCMAKE_C_COMPILER_LAUNCHER=ccache) $(CMAKE_FLAGS)
	ninja -C $(BUILD) -j $(JOBS)
endef

build:
	@bash scripts/deps build
	$(compile)

# Window tests need a display: without one, scripts/with-display runs ctest inside a private
# Xvfb server.
test:
	@bash scripts/deps test
	$(compile)
	bash scripts/with-display ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# Only the fast unit tests, for use before every commit.
quick-test:
	@bash scripts/deps test
	$(compile)
	bash scripts/with-display ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) -LE slow

run:
	@bash scripts/deps run
	$(compile)
	bash scripts/run

# quillon, the engine's search sample, on the sample library with its index ready.
run-quillon:
	@bash scripts/deps run
	$(compile)
	bash scripts/run-quillon

# Pictures of plexor's main frame, once per theme, in build/screenshots/ (a virtual display
# when there is none).
screenshots:
	@bash scripts/deps run
	$(compile)
	bash scripts/with-display $(BUILD)/plexor/app/plexor_screenshots $(BUILD)/screenshots

PREFIX ?= /usr/local
# Installs the programs, the engine and its development files under PREFIX (DESTDIR honoured).
install:
	@bash scripts/deps build
	$(compile)
	DESTDIR=$(DESTDIR) cmake --install $(BUILD) --prefix $(PREFIX)

# Debian packages in $(BUILD)/ (tolvenix, libtvxen600-6, libtvxen600-dev), checked by lintian.
# They install under /usr, so the build folder is configured for that prefix.
package:
	@bash scripts/deps package
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_INSTALL_PREFIX=/usr $(CMAKE_FLAGS)
	ninja -C $(BUILD) -j $(JOBS)
	rm -f $(BUILD)/*.deb
	cd $(BUILD) && cpack -G DEB
	lintian --fail-on error $(BUILD)/*.deb

bench:
	@bash scripts/deps bench
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVENIX_TESTS=OFF -DTOLVENIX_BENCH=ON
	ninja -C build-bench -j $(JOBS)
	bash bench/run

fuzz:
	@bash scripts/deps fuzz
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DTOLVENIX_FUZZ=ON -DTOLVENIX_TESTS=OFF
	ninja -C build-fuzz -j $(JOBS)

# Every fuzz target for a short fixed time from its seed corpus (FUZZ_SECONDS, default 20).
fuzz-smoke:
	@bash scripts/deps fuzz
	bash scripts/fuzz-smoke

# The tests of every module without windows under AddressSanitizer and UndefinedBehaviorSanitizer.
test-asan:
	@bash scripts/deps test
	bash scripts/test-asan

# Fails when a tracked C++ file is not formatted as `make format` would write it.
check-format:
	@bash scripts/deps format
	bash scripts/check-format

format:
	@bash scripts/deps format
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) build-bench build-fuzz

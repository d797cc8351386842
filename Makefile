# The two commands of the README: `make run` and `make test`. Both install what they need.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps configure build test quick-test run bench fuzz format clean

all: build

deps:
	@bash scripts/deps

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

configure: $(BUILD)/build.ninja

build: deps configure
	ninja -C $(BUILD) -j $(JOBS)

# Window tests need a display: without one, the tests run inside a private Xvfb server.
XVFB := $(if $(DISPLAY),,$(if $(shell command -v xvfb-run),xvfb-run -a -s "-screen 0 1280x1024x24"))

test: build
	cd $(BUILD) && $(XVFB) ctest --output-on-failure -j $(JOBS)

# Only the fast unit tests, for use before every commit.
quick-test: build
	cd $(BUILD) && $(XVFB) ctest --output-on-failure -j $(JOBS) -LE slow

run: build
	bash scripts/run

bench: deps
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVENIX_TESTS=OFF -DTOLVENIX_BENCH=ON
	ninja -C build-bench -j $(JOBS)
	bash bench/run

fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DTOLVENIX_FUZZ=ON -DTOLVENIX_TESTS=OFF
	ninja -C build-fuzz -j $(JOBS)

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) build-bench build-fuzz

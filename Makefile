# The commands a user needs; CMake does the real work.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all configure build run test bench install-test-deps clean

all: build

configure:
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: configure
	@cmake --build $(BUILD) -j $(JOBS) --target kelvorn
	@./$(BUILD)/src/kelvorn

test: install-test-deps build
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

bench: build
	@./$(BUILD)/bench/kelvorn_bench

install-test-deps:
	@scripts/install-test-deps

clean:
	rm -rf $(BUILD)

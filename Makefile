# The commands a user needs; CMake does the real work. Each long step says what it does and keeps
# the tools' output in a log in the build folder, shown when the step fails.
BUILD ?= build
JOBS ?= $(shell getconf _NPROCESSORS_ONLN 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
LIBCXX_BUILD ?= build-libcxx
FUZZ_BUILD ?= build-fuzz
SANITIZE_BUILD ?= build-sanitize
FUZZ_SECONDS ?= 30
# Extra arguments for ctest, e.g. CTEST_ARGS="-R web" to run only the tests it names.
CTEST_ARGS ?=
WEB_BUILD ?= build-web
WEB_PORT ?= 8000
# Debian keeps nginx in /usr/sbin, which a user's PATH may lack.
NGINX ?= $(or $(shell command -v nginx 2>/dev/null),/usr/sbin/nginx)
MAKEFLAGS += --no-print-directory

# Playing needs no test package; testing builds everything. CMAKE_FLAGS come last and win.
GAME_OPTIONS := -DKELVORN_TESTS=OFF -DKELVORN_BENCH=OFF -DKELVORN_FUZZ=OFF
TEST_OPTIONS := -DKELVORN_TESTS=ON -DKELVORN_BENCH=ON -DKELVORN_FUZZ=OFF
LIBCXX_FLAGS := -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS=-stdlib=libc++ -DKELVORN_BENCH=OFF
FUZZ_OPTIONS := -DCMAKE_CXX_COMPILER=clang++ -DKELVORN_TESTS=OFF -DKELVORN_BENCH=OFF -DKELVORN_FUZZ=ON
# The module optimized for size: the download counts more than the speed.
WEB_OPTIONS := -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/wasm32-wasi.cmake -DCMAKE_BUILD_TYPE=MinSizeRel
# The browser tests and the byte-identity test load the site from here.
SITE_OPTIONS = -DKELVORN_WEB_BUILD=$(abspath $(WEB_BUILD))
SANITIZE_FLAGS := -DCMAKE_BUILD_TYPE=Debug -DKELVORN_SANITIZE=ON -DKELVORN_BENCH=OFF
# Every build folder the commands below make: `make clean` removes them all.
BUILD_FOLDERS = $(BUILD) $(LIBCXX_BUILD) $(FUZZ_BUILD) $(SANITIZE_BUILD) $(WEB_BUILD)

# The build tool CMake runs is a make of its own: it gets its own job count and no "Entering
# directory" lines.
TOOL_ENV := env MAKEFLAGS=--no-print-directory
QUIETLY := scripts/quietly
configure = $(QUIETLY) $(1)/configure.log "Configuring the build in $(1)/..." \
	cmake -S . -B $(1) -DCMAKE_BUILD_TYPE=Release $(2)
compile = $(QUIETLY) $(1)/build.log "$(2)" $(TOOL_ENV) cmake --build $(1) -j $(JOBS) $(3)

.PHONY: all run test test-libcxx test-sanitize fuzz bench bench-web pictures package dist release \
	web web-module web-serve install-test-deps install-web-deps clean

# The game and its tools: what `cmake --install` puts in place.
all:
	@$(call configure,$(BUILD),$(GAME_OPTIONS) $(CMAKE_FLAGS))
	@$(call compile,$(BUILD),Building the game and its tools (first time: about a minute)...)

run:
	@$(call configure,$(BUILD),$(GAME_OPTIONS) $(CMAKE_FLAGS))
	@$(call compile,$(BUILD),Building the game (first time: about half a minute)...,--target kelvorn)
	@"$(BUILD)/src/kelvorn"

# One recipe, so the steps keep their order under make -j.
test:
	@scripts/install-test-deps
	@rm -f "$(WEB_BUILD)/npm-unreachable.txt"
	@$(MAKE) web-module
	@$(MAKE) web || scripts/npm-unreachable "$(WEB_BUILD)"
	@$(call configure,$(BUILD),$(TEST_OPTIONS) $(SITE_OPTIONS) $(CMAKE_FLAGS))
	@$(call compile,$(BUILD),Building everything in $(BUILD)/ (first time: about 5 min)...)
	@echo "Running the tests..."
	@cd "$(BUILD)" && ctest --output-on-failure --progress -j $(JOBS) $(CTEST_ARGS)

# The same tests built with clang++ and libc++ (GoogleTest built from its sources to match). The
# browser tests load the same web build whatever the native compiler, and the checks that read the
# code read the same sources, so `make test` alone runs them.
test-libcxx:
	@$(MAKE) test BUILD=$(LIBCXX_BUILD) CMAKE_FLAGS="$(LIBCXX_FLAGS) $(CMAKE_FLAGS)" CTEST_ARGS="-LE 'browser|lint' $(CTEST_ARGS)"

# The same tests under AddressSanitizer and UndefinedBehaviorSanitizer, in a Debug build.
test-sanitize:
	@$(MAKE) test BUILD=$(SANITIZE_BUILD) CMAKE_FLAGS="$(SANITIZE_FLAGS) $(CMAKE_FLAGS)" CTEST_ARGS="-LE 'browser|lint' $(CTEST_ARGS)"

# Every fuzz target for FUZZ_SECONDS over a copy of its corpus; a crash fails.
fuzz:
	@scripts/install-test-deps
	@$(call configure,$(FUZZ_BUILD),$(FUZZ_OPTIONS) $(CMAKE_FLAGS))
	@$(call compile,$(FUZZ_BUILD),Building the fuzz targets...,--target kelvorn_fuzz)
	@scripts/run-fuzz "$(FUZZ_BUILD)" $(FUZZ_SECONDS)

bench:
	@scripts/install-test-deps
	@$(call configure,$(BUILD),$(TEST_OPTIONS) $(CMAKE_FLAGS))
	@$(call compile,$(BUILD),Building the benchmarks...,--target kelvorn_bench)
	@"$(BUILD)/bench/kelvorn_bench"

# The browser edition: a static site in $(WEB_BUILD)/site/, the game built to WebAssembly, and
# the page as one file, $(WEB_BUILD)/kelvorn.html.
web:
	@scripts/install-web-deps
	@$(call configure,$(WEB_BUILD),$(WEB_OPTIONS))
	@$(call compile,$(WEB_BUILD),Building the browser edition into $(WEB_BUILD)/site/...)

# The modules alone, the site's and the tests' variant: the game to WebAssembly, which needs no
# npm package.
web-module:
	@scripts/install-web-deps
	@$(call configure,$(WEB_BUILD),$(WEB_OPTIONS))
	@$(call compile,$(WEB_BUILD),Building the game to WebAssembly in $(WEB_BUILD)/...,--target kelvorn_module)

# The site as a host serves it: nginx in the foreground with the project's configuration
# (src/web/nginx/kelvorn.conf) inside a top-level one of its own in $(WEB_BUILD)/nginx/, on
# 127.0.0.1, or with WEB_HOST=0.0.0.0 on every address of the machine, for a phone on the same
# network.
web-serve: WEB_HOST ?= 127.0.0.1
web-serve: web
	@node tools/site/nginx.js "$(WEB_BUILD)/site" $(WEB_PORT) "$(WEB_BUILD)/nginx" $(WEB_HOST)
	@"$(NGINX)" -e stderr -p "$(abspath $(WEB_BUILD))/nginx" -c nginx.conf

# The browser edition measured in Chromium, Firefox and WebKit (bench/web/).
bench-web: web
	@scripts/install-test-deps
	@node bench/web/measure.js "$(WEB_BUILD)"

# The README's pictures, docs/play.svg and docs/end.svg, drawn from the game's own frames.
pictures:
	@$(call configure,$(BUILD),$(GAME_OPTIONS) $(CMAKE_FLAGS))
	@$(call compile,$(BUILD),Building the picture tool...,--target kelvorn-pictures)
	@mkdir -p docs
	@"$(BUILD)/tools/kelvorn-pictures" docs
	@echo "Wrote docs/play.svg and docs/end.svg."

# The Debian package, build/kelvorn_<version>_<arch>.deb (cmake/package.cmake): only the game and
# kelvorn-map are built for it. An older package goes, so build/kelvorn_*.deb names just one.
package:
	@scripts/install-test-deps package
	@$(call configure,$(BUILD),$(GAME_OPTIONS) $(CMAKE_FLAGS))
	@$(call compile,$(BUILD),Building the game and kelvorn-map...,--target kelvorn kelvorn-map)
	@rm -f "$(BUILD)"/kelvorn_*.deb
	@$(QUIETLY) $(BUILD)/package.log "Making the Debian package..." \
		cpack --config "$(BUILD)/CPackConfig.cmake" -B "$(BUILD)"
	@sed -n 's|^CPack: - package: \(.*\) generated\.$$|Wrote \1.|p' "$(BUILD)/package.log"

# The source release, build/kelvorn-<version>.tar.gz: the committed sources with their version
# baked in (cmake/dist.cmake), for building where there is no git. An older one goes.
dist:
	@mkdir -p "$(BUILD)"
	@rm -f "$(BUILD)"/kelvorn-*.tar.gz
	@cmake -DSOURCE_DIR=. -DOUTPUT_DIR="$(BUILD)" -P cmake/dist.cmake

# Everything a release hands out, in $(BUILD)/release/: the Debian package, the source tarball,
# the site as a zip, the page as one file and SHA256SUMS (scripts/release).
release:
	@scripts/install-test-deps release
	@$(MAKE) package
	@$(MAKE) dist
	@$(MAKE) web
	@scripts/release "$(BUILD)/release" "$(BUILD)"/kelvorn_*.deb "$(BUILD)"/kelvorn-*.tar.gz \
		"$(WEB_BUILD)/site" "$(WEB_BUILD)/kelvorn.html"
	@echo "Wrote $(BUILD)/release/:" $$(ls "$(BUILD)/release")

install-test-deps:
	@scripts/install-test-deps

install-web-deps:
	@scripts/install-web-deps

clean:
	rm -rf $(BUILD_FOLDERS)

# Quorvane: `make run` builds and starts the standalone program, `make test` builds
# and runs every test, `make install` copies the built VST3 plug-in into ~/.vst3/. They
# install missing Debian packages first.
# `make windows` cross-builds the Windows x64 pair (Quorvane.vst3 and Quorvane.exe) with
# MinGW-w64; `make test` also builds it and runs its checks under Wine when the MinGW
# compiler and Wine are installed (tools/setup.sh installs them; WINDOWS=0 skips this).

BUILD_DIR ?= build
BUILD_TYPE ?= Release
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
WINDOWS_BUILD_DIR ?= build-windows
WINDOWS_TOOLCHAIN := $(CURDIR)/cmake/MinGW-w64-x86_64.cmake
WINDOWS ?= 1

# ccache makes rebuilds (and builds in several work trees) cheap when it is installed. Whether
# it is is asked when a recipe runs, after `setup` has installed it: on a fresh machine the
# first command then configures exactly as the next ones do, which reuse its build.
CCACHE_FLAGS = $$(command -v ccache > /dev/null 2>&1 && echo -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1

.PHONY: all setup configure build run install test unit-test bench images clean sanitize sanitize-build fuzz tsan tsan-host \
        windows windows-test windows-check format format-check screenshots

# The instrumented build (clang, AddressSanitizer + UndefinedBehaviorSanitizer, libFuzzer
# coverage): the unit tests, the VST3 host checks on the instrumented plug-in (with the leak
# check at exit) and short fuzzer runs. `make fuzz` runs the fuzzers for longer.
SAN_DIR ?= build-sanitize
FUZZ_SECONDS ?= 300
SAN_FLAGS = -DCMAKE_BUILD_TYPE=Sanitize -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
            -DCMAKE_C_FLAGS_SANITIZE="-O1 -DNDEBUG" -DCMAKE_CXX_FLAGS_SANITIZE="-O1 -DNDEBUG" \
            -DQUORVANE_SANITIZERS=address,undefined -DQUORVANE_FUZZ=ON \
            -DQUORVANE_BUILD_HOST_TESTS=ON -DQUORVANE_BUILD_BENCH=OFF
TSAN_DIR ?= build-tsan
TSAN_FLAGS = -DCMAKE_BUILD_TYPE=Sanitize -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
             -DCMAKE_C_FLAGS_SANITIZE="-O1 -DNDEBUG" -DCMAKE_CXX_FLAGS_SANITIZE="-O1 -DNDEBUG" \
             -DQUORVANE_SANITIZERS=thread -DQUORVANE_BUILD_HOST_TESTS=OFF -DQUORVANE_BUILD_BENCH=OFF

all: build

setup:
	@bash tools/setup.sh

configure: setup
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CCACHE_FLAGS) $(CMAKE_FLAGS) > /dev/null

build: configure
	@cmake --build $(BUILD_DIR) --parallel $(JOBS)

run: build
	@"$(BUILD_DIR)/Quorvane_artefacts/$(BUILD_TYPE)/Standalone/Quorvane"

# Copies the release build's VST3 bundle into ~/.vst3/, where Linux hosts look for plug-ins.
VST3_INSTALL_DIR ?= $(HOME)/.vst3
install: build
	@mkdir -p "$(VST3_INSTALL_DIR)"
	@rm -rf "$(VST3_INSTALL_DIR)/Quorvane.vst3"
	@cp -r "$(BUILD_DIR)/Quorvane_artefacts/$(BUILD_TYPE)/VST3/Quorvane.vst3" "$(VST3_INSTALL_DIR)/"
	@echo "Installed $(VST3_INSTALL_DIR)/Quorvane.vst3"

test: format-check unit-test sanitize tsan tsan-host windows-check

# The project's own C++ sources, laid out by .clang-format (never the resources or generated code).
CLANG_FORMAT ?= clang-format-14
FORMAT_SOURCES = $$(find engine gui tests bench tools -name '*.cpp' -o -name '*.h' 2> /dev/null | sort)

format: setup
	@$(CLANG_FORMAT) -i $(FORMAT_SOURCES)

# Fails, naming the files and lines, when a source is not laid out as `make format` would.
format-check: setup
	@$(CLANG_FORMAT) --dry-run --Werror $(FORMAT_SOURCES)

# Extra ctest options, e.g. CTEST_RETRY="--repeat until-fail:20" to hunt a rare failure.
CTEST_RETRY ?=

unit-test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure --parallel $(JOBS) $(CTEST_RETRY)

windows: setup
	@bash tools/windows-deps.sh "$(WINDOWS_BUILD_DIR)/deps" "$(WINDOWS_TOOLCHAIN)"
	@cmake -S . -B $(WINDOWS_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) \
	    -DCMAKE_TOOLCHAIN_FILE="$(WINDOWS_TOOLCHAIN)" $(CCACHE_FLAGS) $(CMAKE_FLAGS) > /dev/null
	@cmake --build $(WINDOWS_BUILD_DIR) --parallel $(JOBS) --target Quorvane_VST3 Quorvane_Standalone

windows-test: windows
	@cmake --build $(WINDOWS_BUILD_DIR) --parallel $(JOBS)
	@cd $(WINDOWS_BUILD_DIR) && ctest --output-on-failure $(CTEST_RETRY)

# The Windows build and its checks, where the MinGW compiler and Wine are installed.
windows-check: setup
	@if [ "$(WINDOWS)" != 0 ] && bash tools/windows-toolchain.sh; then \
	    $(MAKE) --no-print-directory windows-test; fi

sanitize-build: setup
	@cmake -S . -B $(SAN_DIR) -G Ninja $(SAN_FLAGS) $(CCACHE_FLAGS) $(CMAKE_FLAGS) > /dev/null
	@cmake --build $(SAN_DIR) --parallel $(JOBS)

sanitize: sanitize-build
	@cd $(SAN_DIR) && ctest --output-on-failure --parallel $(JOBS) $(CTEST_RETRY)

fuzz: sanitize-build
	@cd $(SAN_DIR) && for f in tests/fuzz/quorvane_fuzz_*; do \
	    name=$${f##*/quorvane_fuzz_}; mkdir -p fuzz-corpus/$$name; \
	    XDG_CONFIG_HOME=$$PWD/fuzz-config $$f -max_total_time=$(FUZZ_SECONDS) -timeout=60 -rss_limit_mb=4096 \
	        fuzz-corpus/$$name ../tests/fuzz/corpus/$$name || exit 1; done

# ThreadSanitizer build of the unit tests; it runs the concurrency tests (TSAN_TESTS picks others).
tsan: setup
	@cmake -S . -B $(TSAN_DIR) -G Ninja $(TSAN_FLAGS) $(CCACHE_FLAGS) $(CMAKE_FLAGS) > /dev/null
	@cmake --build $(TSAN_DIR) --parallel $(JOBS)
	@cd $(TSAN_DIR) && ctest --output-on-failure --parallel $(JOBS) -R "$${TSAN_TESTS:-^Concurrency\\.|^Editor\\.Concurrency\\.|ThreadSanitizer}"

# ThreadSanitizer build of our VST3 host and the plug-in: the host checks with the plug-in's
# own message thread running beside the host's threads. Known races inside JUCE's VST3 wrapper
# itself are suppressed (tests/tsan/juce-vst3-wrapper.supp); any other report fails the check.
TSAN_HOST_DIR ?= build-tsan-host
tsan-host: setup
	@cmake -S . -B $(TSAN_HOST_DIR) -G Ninja $(subst HOST_TESTS=OFF,HOST_TESTS=ON,$(TSAN_FLAGS)) $(CCACHE_FLAGS) $(CMAKE_FLAGS) > /dev/null
	@cmake --build $(TSAN_HOST_DIR) --parallel $(JOBS) --target quorvane_host_tests
	@cd $(TSAN_HOST_DIR) && TSAN_OPTIONS="suppressions=$(CURDIR)/tests/tsan/juce-vst3-wrapper.supp" \
	    ctest --output-on-failure --parallel $(JOBS) -R "^VST3Host"

# The editor benchmarks open windows: the program runs on a virtual display of its own.
# Extra options, e.g. BENCH_ARGS=--benchmark_filter=Editor.
BENCH_ARGS ?=
bench: build
	@tests/gui/virtual-display.sh run "$(BUILD_DIR)/bench/virtual-display" \
	    "$(BUILD_DIR)/bench/quorvane_bench" --benchmark_counters_tabular=true $(BENCH_ARGS)

# Draws the README's pictures of the editor (docs/editor-*.png), a gesture playing in each,
# with JUCE's software renderer on a virtual display.
screenshots: configure
	@cmake --build $(BUILD_DIR) --parallel $(JOBS) --target quorvane_editor_snapshots
	@tests/gui/virtual-display.sh run "$(BUILD_DIR)/screenshots-display" \
	    "$(BUILD_DIR)/tests/gui/quorvane_editor_snapshots" --readme docs

# Redraws the embedded images in resources/images (not part of the normal build).
images: setup
	@cmake -S tools/image-generator -B $(BUILD_DIR)/image-generator -G Ninja -DCMAKE_BUILD_TYPE=Release $(CCACHE_FLAGS) $(CMAKE_FLAGS) > /dev/null
	@cmake --build $(BUILD_DIR)/image-generator --parallel $(JOBS)
	@"$(BUILD_DIR)/image-generator/quorvane_image_generator_artefacts/Release/quorvane_image_generator" resources/images

clean:
	@rm -rf $(BUILD_DIR) $(SAN_DIR) $(TSAN_DIR) $(TSAN_HOST_DIR) $(WINDOWS_BUILD_DIR)

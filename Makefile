# Quorvane: `make run` builds and starts the standalone program, `make test` builds
# and runs every test. Both install missing Debian packages first.

BUILD_DIR ?= build
BUILD_TYPE ?= Release
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

# ccache makes rebuilds (and builds in several work trees) cheap when it is installed.
ifneq ($(shell command -v ccache 2>/dev/null),)
CMAKE_FLAGS += -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1
endif

.PHONY: all setup configure build run test bench images clean

all: build

setup:
	@bash tools/setup.sh

configure: setup
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS) > /dev/null

build: configure
	@cmake --build $(BUILD_DIR) --parallel $(JOBS)

run: build
	@"$(BUILD_DIR)/Quorvane_artefacts/$(BUILD_TYPE)/Standalone/Quorvane"

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure --parallel $(JOBS)

bench: build
	@"$(BUILD_DIR)/bench/quorvane_bench" --benchmark_counters_tabular=true

# Redraws the embedded images in resources/images (not part of the normal build).
images: setup
	@cmake -S tools/image-generator -B $(BUILD_DIR)/image-generator -G Ninja -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS) > /dev/null
	@cmake --build $(BUILD_DIR)/image-generator --parallel $(JOBS)
	@"$(BUILD_DIR)/image-generator/quorvane_image_generator_artefacts/Release/quorvane_image_generator" resources/images

clean:
	@rm -rf $(BUILD_DIR)

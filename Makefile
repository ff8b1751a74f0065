# Set-up and build for a fresh Debian 12 machine.
#   make run   installs what is missing, builds, starts the standalone program
#   make test  installs what is missing, builds everything, runs every test
#   make bench builds the benchmarks in Release (build-bench) and runs them, the
#              standalone program's idle CPU (make bench-idle) last
#   make instructions  counts each factory preset's instructions per host sample (valgrind)
#   make screenshots   captures every page in every theme from the standalone program into docs/screenshots/

BUILD_DIR ?= build
BUILD_TYPE ?= Release
JOBS ?= $(shell nproc)

# Debian 12 packages, each command installing what it needs and no more.
# Building the plug-in and the standalone program (and running it: the libraries come
# with their -dev packages; the framework finds the system's fonts through fontconfig's
# fonts.conf, and its own window parts draw with DejaVu Sans).
BUILD_PACKAGES := cmake ninja-build g++ pkg-config ccache \
	juce-modules-source libasound2-dev libfreetype-dev libfontconfig1-dev fonts-dejavu-core \
	libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev libxrender-dev \
	libflac-dev libvorbis-dev libogg-dev libpng-dev libjpeg-dev zlib1g-dev
# The test programs (tests/ is left out of the build without GoogleTest).
TEST_BUILD_PACKAGES := $(BUILD_PACKAGES) libgtest-dev libgmock-dev
# A virtual display driven like a user: the display twins, the standalone tests and
# the screenshots.
DISPLAY_PACKAGES := xvfb xauth x11-utils xdotool imagemagick
# Everything the test suite runs: the display, Ardour under openbox for the host test,
# python3 for its session checks.
TEST_PACKAGES := $(TEST_BUILD_PACKAGES) $(DISPLAY_PACKAGES) python3 openbox ardour
BENCH_PACKAGES := $(BUILD_PACKAGES) libbenchmark-dev $(DISPLAY_PACKAGES)
INSTRUCTIONS_PACKAGES := $(BUILD_PACKAGES) libbenchmark-dev valgrind python3
SCREENSHOT_PACKAGES := $(BUILD_PACKAGES) $(DISPLAY_PACKAGES)

CONFIGURE := cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)
CONFIGURE_BENCH := cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRENNIX_BUILD_BENCH=ON -DBRENNIX_BUILD_TESTS=OFF

# Installs the packages of the list given that are missing (as root), or prints the
# apt-get line that does and stops (as another user).
define install_missing
@missing=""; \
	for p in $(1); do \
		dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
		if [ "$$(id -u)" -eq 0 ]; then \
			echo "Installing:$$missing"; \
			apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $$missing; \
		else \
			echo "Missing Debian packages. Run:"; \
			echo "  sudo apt-get install -y --no-install-recommends$$missing"; \
			exit 1; \
		fi; \
	fi
endef

.PHONY: all deps configure build run test check-sanitize bench bench-idle instructions screenshots clean

all: build

# What `make build` needs: the deliverables and the test programs.
deps:
	$(call install_missing,$(TEST_BUILD_PACKAGES))

configure: deps
	$(CONFIGURE)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run:
	$(call install_missing,$(BUILD_PACKAGES))
	$(CONFIGURE)
	cmake --build $(BUILD_DIR) -j $(JOBS) --target Brennix_Standalone
	$(BUILD_DIR)/plugin/Brennix_artefacts/$(BUILD_TYPE)/Standalone/Brennix

test:
	$(call install_missing,$(TEST_PACKAGES))
	$(CONFIGURE)
	cmake --build $(BUILD_DIR) -j $(JOBS)
	cd $(BUILD_DIR) && ctest --output-on-failure --no-tests=error -j $(JOBS)

# The test suite under AddressSanitizer (with its leak check) and
# UndefinedBehaviorSanitizer, the editor, panel and host tests and their display twins
# included, then the tests that cross threads under ThreadSanitizer.
check-sanitize:
	$(call install_missing,$(TEST_PACKAGES))
	cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRENNIX_SANITIZE=address,undefined
	cmake --build build-asan -j $(JOBS)
	cd build-asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:suppressions=$(CURDIR)/tests/sanitizers/asan.supp UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=$(CURDIR)/tests/sanitizers/ubsan.supp \
		ctest --output-on-failure -j $(JOBS) -LE standalone
	cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRENNIX_SANITIZE=thread
	cmake --build build-tsan -j $(JOBS)
	cd build-tsan && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
		ctest --output-on-failure -j $(JOBS) -R 'Thread|Concurren'

# Speed, memory and start-up figures: the engine's micro-benchmarks, then every sound
# rendered through the processor, three times each (the median is reported). BENCH_ARGS
# go to the render benchmark (for example BENCH_ARGS="--soak 10" for the 10-minute
# memory run).
# Then the editor's repaint time at each display scale, and last `make bench-idle`.
BENCH_ARGS ?=
bench:
	$(call install_missing,$(BENCH_PACKAGES))
	$(CONFIGURE_BENCH)
	cmake --build build-bench -j $(JOBS) --target brennix_micro_bench brennix_render_bench brennix_editor_bench
	build-bench/bench/brennix_micro_bench --benchmark_min_time=0.2
	build-bench/bench/brennix_render_bench --repeat 3 $(BENCH_ARGS)
	build-bench/bench/brennix_editor_bench
	$(MAKE) bench-idle

# The standalone program's CPU with its editor open and idle, per thread, on every page
# (about 11 minutes: nine runs of 60 s one after another, on a private virtual display).
# The tables also go to build-bench/idle-cpu.md. IDLE_ARGS go to bench/idle-cpu.sh (for
# example IDLE_ARGS="--seconds 10 main@1.0" for a quick look).
IDLE_ARGS ?=
bench-idle:
	$(call install_missing,$(BENCH_PACKAGES))
	$(CONFIGURE_BENCH)
	cmake --build build-bench -j $(JOBS) --target Brennix_Standalone
	bench/idle-cpu.sh --program build-bench/plugin/Brennix_artefacts/Release/Standalone/Brennix \
		--out build-bench/idle-cpu.md $(IDLE_ARGS)

# Instructions per host sample of every factory preset under valgrind's callgrind: the
# figure that tells two builds apart when the wall clock cannot (a few minutes).
instructions:
	$(call install_missing,$(INSTRUCTIONS_PACKAGES))
	$(CONFIGURE_BENCH)
	python3 bench/instructions-per-sample.py -j $(JOBS) --build build-bench

# Every page of the editor in every built-in theme, and the main page at each display
# scale, from the running standalone program on private virtual displays. The committed
# set in docs/screenshots/ changes only through this target (themes other than "dark"
# are stored at half size to keep the repository small).
screenshots:
	$(call install_missing,$(SCREENSHOT_PACKAGES))
	$(CONFIGURE)
	cmake --build $(BUILD_DIR) -j $(JOBS) --target Brennix_Standalone
	rm -rf docs/screenshots
	tests/standalone/screenshots.sh --jobs 2 --half-size \
		--program $(BUILD_DIR)/plugin/Brennix_artefacts/$(BUILD_TYPE)/Standalone/Brennix docs/screenshots

clean:
	rm -rf $(BUILD_DIR) build-asan build-tsan build-bench

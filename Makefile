# The two everyday commands: `make play` builds and starts a local game in ./play, `make test`
# builds with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BUILD_TEST ?= build/test
BUILD_RELEASE ?= build/release
PLAY_DIR ?= play
PREFIX ?= /usr/local/lib/tamble

.PHONY: all play test deps release install deb clean format format-check bench fuzz art-preview

all: release

deps:
	@sh tools/install-deps.sh

release: deps
	cmake -S . -B $(BUILD_RELEASE) -DCMAKE_BUILD_TYPE=Release -DTAMBLE_TESTS=OFF >/dev/null
	cmake --build $(BUILD_RELEASE) -j $(JOBS)

play: release
	@sh tools/make-play-dir.sh $(BUILD_RELEASE) $(PLAY_DIR)
	cd $(PLAY_DIR) && ./tamble /L

# The threaded hardware and line tests under ThreadSanitizer first, then the whole suite.
test: deps test-tsan
	cmake -S . -B $(BUILD_TEST) -DCMAKE_BUILD_TYPE=Debug -DTAMBLE_SANITIZE=address,undefined \
	    -DTAMBLE_WERROR=ON >/dev/null
	cmake --build $(BUILD_TEST) -j $(JOBS)
	cd $(BUILD_TEST) && TAMBLE_SOURCE_DIR=$(CURDIR) ctest --output-on-failure -j $(JOBS) --timeout 300

install: release
	cmake --install $(BUILD_RELEASE) --prefix $(PREFIX)

# The Debian package in $(BUILD_DEB), built with Debian's hardening flags and checked by lintian;
# ARCH=arm64 or ARCH=armhf builds the package of that architecture with the cross compilers.
BUILD_DEB ?= build/deb$(if $(ARCH),-$(ARCH))
deb: $(if $(ARCH),cross-deps,deps)
	DEB_BUILD_MAINT_OPTIONS=hardening=+all sh tools/build-deb.sh $(BUILD_DEB) $(JOBS) $(ARCH)

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

format-check:
	git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

clean:
	rm -rf build $(PLAY_DIR)

# PNG pictures of the shipped screen files, alone and with sample game values over them.
art-preview:
	@sh tools/art-preview.sh build/art-preview

# Every libFuzzer target (clang, AddressSanitizer and UndefinedBehaviorSanitizer) for
# FUZZ_SECONDS each, from the seeds in fuzz/corpus/; `make fuzz FUZZ_SECONDS=10` is the short run.
FUZZ_SECONDS ?= 60
BUILD_FUZZ ?= build/fuzz
fuzz: deps
	CXX=clang++ CC=clang cmake -S . -B $(BUILD_FUZZ) -DTAMBLE_FUZZ=ON -DTAMBLE_TESTS=OFF \
	    -DTAMBLE_WERROR=ON >/dev/null
	cmake --build $(BUILD_FUZZ) -j $(JOBS)
	sh fuzz/run-fuzzers.sh $(BUILD_FUZZ) $(FUZZ_SECONDS) $(JOBS)

# The benchmarks of docs/PERFORMANCE.md on a release build; BENCH_SECONDS is each idle window.
BUILD_BENCH ?= build/bench
BENCH_SECONDS ?= 10
bench:
	cmake -S . -B $(BUILD_BENCH) -DCMAKE_BUILD_TYPE=Release -DTAMBLE_TESTS=OFF \
	    $(if $(wildcard bench/CMakeLists.txt),-DTAMBLE_BENCH=ON) >/dev/null
	cmake --build $(BUILD_BENCH) -j $(JOBS)
	sh bench/door_benches.sh $(BUILD_BENCH) $(BENCH_SECONDS)

# The emulated hardware, the FOSSIL service and the lines run threads: their tests also run under
# ThreadSanitizer.
BUILD_TSAN ?= build/tsan
TSAN_TESTS = '^(UartDriver|PortFossil|PortInternal|Hardware[A-Za-z]*|Lines[A-Za-z]*|TelnetCodec|Fossil[A-Za-z]*)\.'
.PHONY: test-tsan
test-tsan: deps
	cmake -S . -B $(BUILD_TSAN) -DCMAKE_BUILD_TYPE=Debug -DTAMBLE_SANITIZE=thread \
	    -DTAMBLE_WERROR=ON >/dev/null
	cmake --build $(BUILD_TSAN) -j $(JOBS) --target serial_tests platform_tests
	cd $(BUILD_TSAN) && ctest --output-on-failure -j $(JOBS) --timeout 300 -R $(TSAN_TESTS)

# The optimised build with the tests, warnings as errors, under one compiler (CI runs it with g++
# and with clang++): optimisation brings diagnostics and timings the Debug suite never sees.
RELEASE_CXX ?= g++
RELEASE_CC ?= gcc
RELEASE_CMAKE ?=
BUILD_RELEASE_TESTS ?= build/release-tests-$(RELEASE_CXX)
.PHONY: release-test
release-test: deps
	CXX=$(RELEASE_CXX) CC=$(RELEASE_CC) cmake -S . -B $(BUILD_RELEASE_TESTS) \
	    -DCMAKE_BUILD_TYPE=Release -DTAMBLE_WERROR=ON $(RELEASE_CMAKE) >/dev/null
	cmake --build $(BUILD_RELEASE_TESTS) -j $(JOBS)
	cd $(BUILD_RELEASE_TESTS) && TAMBLE_SOURCE_DIR=$(CURDIR) ctest --output-on-failure -j $(JOBS) \
	    --timeout 300

# Cross builds for a Raspberry Pi, ARCH=arm64 or ARCH=armhf, with Debian's cross compilers and
# that architecture's multiarch libraries, in build/cross-$(ARCH); ctest runs their tests through
# qemu-user (the toolchain files' emulator). CROSS_CTEST picks a subset of the tests: ctest's
# options, such as -L 'e2e|reliability' for the whole-program tests (each test is labelled with
# its test program); CROSS_TARGETS builds only the targets named, CROSS_CMAKE adds settings.
ARCH ?=
CROSS_TRIPLET_arm64 = aarch64-linux-gnu
CROSS_TRIPLET_armhf = arm-linux-gnueabihf
CROSS_TRIPLET = $(CROSS_TRIPLET_$(ARCH))
BUILD_CROSS ?= build/cross-$(ARCH)
CROSS_CTEST ?=
CROSS_TARGETS ?=
CROSS_CMAKE ?=
.PHONY: cross cross-deps cross-test
cross-deps:
	@sh tools/install-deps.sh --cross $(ARCH)
cross: cross-deps
	cmake -S . -B $(BUILD_CROSS) -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/$(CROSS_TRIPLET).cmake \
	    -DCMAKE_BUILD_TYPE=Release -DTAMBLE_WERROR=ON $(CROSS_CMAKE) >/dev/null
	cmake --build $(BUILD_CROSS) -j $(JOBS) $(if $(CROSS_TARGETS),--target $(CROSS_TARGETS))
cross-test: cross
	cd $(BUILD_CROSS) && TAMBLE_SOURCE_DIR=$(CURDIR) ctest --output-on-failure -j $(JOBS) \
	    --timeout 300 $(CROSS_CTEST)

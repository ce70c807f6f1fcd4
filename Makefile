# make run   build and start Quilby with its development data directory
# make test  build and run every test suite (unit, API, fuzz, browser)
# make package  build the Debian package (build/package/quilby_*.deb)
BUILD      ?= build
TEST_BUILD ?= build/test

.PHONY: all deps build run test test-build bench package clean

all: build

deps:
	@scripts/install-deps

build: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILBY_BUILD_TESTS=OFF >/dev/null
	@ninja -C $(BUILD) quilby

run: build
	$(BUILD)/quilby

# Unit and API suites run under the address and undefined-behaviour sanitizers.
# The subsystems are shared libraries here: linked statically, every one of the
# eighty test programs carried its own 450 MB copy of the instrumented code.
test-build: deps
	@cmake -S . -B $(TEST_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUILBY_SANITIZE=ON -DBUILD_SHARED_LIBS=ON >/dev/null
	@ninja -C $(TEST_BUILD)

test: test-build
	cd $(TEST_BUILD) && ctest --output-on-failure -j4
	@if [ -x fuzz/run ]; then fuzz/run; fi
	@if [ -f package.json ]; then QUILBY_TEST_BINARY=$(CURDIR)/$(TEST_BUILD)/quilby QUILBY_SCREENSHOT_DIR=$(CURDIR)/$(TEST_BUILD)/screenshots npm run --silent test:e2e; fi

bench: deps
	@cmake -S . -B $(BUILD)/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILBY_BUILD_TESTS=OFF >/dev/null
	@ninja -C $(BUILD)/bench
	@failed=0; for b in $(BUILD)/bench/bench/*/bench_*; do [ -x "$$b" ] || continue; "$$b" || { echo "FAILED: $$b"; failed=1; }; done; exit $$failed

package: deps
	@scripts/build-package $(BUILD)/package

clean:
	rm -rf $(BUILD)

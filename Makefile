# The two commands of the README: `make run` and `make test`.
JOBS      ?= $(shell nproc)
RELEASE   := build/release
TESTBUILD := build/test
BENCHDIR  := build/release/bin

.PHONY: run test build deps test-deps bench fuzz clean install

# Installing needs only what builds; the tests' peers come with make test.
deps:
	scripts/install-deps build

test-deps:
	scripts/install-deps test

build: deps
	cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release -DTAVRIX_TESTS=OFF >/dev/null
	cmake --build $(RELEASE) -j $(JOBS)

run: build
	scripts/install-deps run
	scripts/run-sample $(RELEASE)/bin

# Programs, libraries, shared files, man pages and the manual under PREFIX;
# DESTDIR puts the whole tree below a staging directory (packages).
PREFIX    ?= /usr/local
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(RELEASE) --prefix "$(PREFIX)"

test: test-deps
	scripts/fetch-jamnntpd
	scripts/fetch-jam-reader
	cmake -S . -B $(TESTBUILD) -DCMAKE_BUILD_TYPE=Debug -DTAVRIX_SANITIZE=ON >/dev/null
	cmake --build $(TESTBUILD) -j $(JOBS)
	cd $(TESTBUILD) && ctest --output-on-failure -j $(JOBS)

# Fuzz targets built with clang's libFuzzer, each run for FUZZTIME seconds
# on its corpus in build/fuzz/corpus/<target>, starting from the peer-written
# files in fuzz/seeds/<target>; crash cases land in
# build/fuzz/crashes/ and replay with the normal build's program of that name.
FUZZDIR   := build/fuzz
FUZZTIME  ?= 60
FUZZERS   := $(basename $(notdir $(wildcard fuzz/fuzz_*.cpp)))

fuzz: deps
	@command -v clang++ >/dev/null || { echo "make fuzz needs clang++ (apt-get install clang)"; exit 1; }
	CXX=clang++ cmake -S . -B $(FUZZDIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVRIX_TESTS=OFF \
	  -DTAVRIX_FUZZ=ON -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined" \
	  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
	cmake --build $(FUZZDIR) -j $(JOBS) --target $(FUZZERS)
	mkdir -p $(FUZZDIR)/crashes
	for f in $(FUZZERS); do \
	  mkdir -p $(FUZZDIR)/corpus/$$f; \
	  $(FUZZDIR)/bin/$$f $(FUZZDIR)/corpus/$$f fuzz/seeds/$$f -max_total_time=$(FUZZTIME) \
	    -artifact_prefix=$(FUZZDIR)/crashes/$$f- -print_final_stats=1 || exit 1; \
	done

bench: build
	scripts/run-bench $(BENCHDIR)

clean:
	rm -rf build

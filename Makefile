# The two commands of the README: `make run` and `make test`.
JOBS      ?= $(shell nproc)
RELEASE   := build/release
TESTBUILD := build/test
BENCHDIR  := build/release/bin

.PHONY: run test build deps bench clean

deps:
	scripts/install-deps

build: deps
	cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release -DTAVRIX_TESTS=OFF >/dev/null
	cmake --build $(RELEASE) -j $(JOBS)

run: build
	scripts/run-sample $(RELEASE)/bin

test: deps
	scripts/fetch-jamnntpd
	cmake -S . -B $(TESTBUILD) -DCMAKE_BUILD_TYPE=Debug -DTAVRIX_SANITIZE=ON >/dev/null
	cmake --build $(TESTBUILD) -j $(JOBS)
	cd $(TESTBUILD) && ctest --output-on-failure -j $(JOBS)

bench: build
	scripts/run-bench $(BENCHDIR)

clean:
	rm -rf build

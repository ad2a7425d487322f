# Sonvera App — top-level build. `make run` starts the app, `make test` runs
# every test; both install what they need first (scripts/install-deps.sh).
SHELL := /bin/bash
.DEFAULT_GOAL := build

BUILD       ?= build
JOBS        ?= $(shell nproc)
BUILD_TYPE  ?= RelWithDebInfo
# Where the local service listens; the client is built to talk to it.
SERVICE_LISTEN ?= 127.0.0.1:8787
BACKEND_URL    ?= http://$(SERVICE_LISTEN)
# Extra CMake settings for the host, e.g. HOST_CMAKE_ARGS=-DSONVERA_UPDATE_ENDPOINT=…
HOST_CMAKE_ARGS ?=
SERVICE_CMAKE_ARGS ?=
WERROR ?= ON

export BACKEND_URL SERVICE_LISTEN BUILD JOBS

.PHONY: setup build client host service extension run dev test test-host test-service test-client test-e2e \
        fuzz bench size lint fmt clean

setup:
	@bash scripts/install-deps.sh

client: setup
	cd client && VITE_BACKEND_URL="$(BACKEND_URL)" npm run build

# The browser-extension popup: an unpacked Manifest V3 folder and its zip.
extension: setup
	cd client && node scripts/build-extension.mjs --out "$(abspath $(BUILD))/extension" \
	  --zip "$(abspath $(BUILD))/sonvera-extension.zip" --backend "$(BACKEND_URL)"

$(BUILD)/host/build.ninja:
	cmake -S host -B $(BUILD)/host -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DSONVERA_WERROR=$(WERROR) $(HOST_CMAKE_ARGS)

$(BUILD)/service/build.ninja:
	cmake -S service -B $(BUILD)/service -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DSONVERA_WERROR=$(WERROR) $(SERVICE_CMAKE_ARGS)

host: client $(BUILD)/host/build.ninja
	cmake --build $(BUILD)/host -j $(JOBS)

service: setup $(BUILD)/service/build.ninja
	cmake --build $(BUILD)/service -j $(JOBS)

build: client host service

run: build
	@bash scripts/run.sh

# Host pointed at the Vite dev server (never a release build).
dev: setup service
	@bash scripts/dev.sh

test: setup
	@bash scripts/test.sh

test-host: host
	ctest --test-dir $(BUILD)/host --output-on-failure

test-service: service
	ctest --test-dir $(BUILD)/service --output-on-failure

test-client: setup
	cd client && npx vitest run

test-e2e: build
	@bash scripts/e2e.sh

# The service's fuzz targets, each for FUZZ_SECONDS (default 300) over a
# corpus kept in the build folder.
fuzz: service
	@bash scripts/fuzz.sh

bench: build
	@bash scripts/bench.sh

# Builds the client twice, without and with every outside service's setting, and prints both.
size: setup
	cd client && npm run size

CXX_SOURCES = find host service \( -name '*.cpp' -o -name '*.hpp' -o -name '*.h' \) -not -path '*/third_party/*'

# ESLint (import layers), the folder-ring check, TypeScript, knip (dead files
# and dependencies), Prettier, and clang-format over the C++ of host/ and service/.
lint: setup
	cd client && npm run lint && npm run typecheck && npm run knip && npm run format:check
	$(CXX_SOURCES) | xargs -r clang-format --dry-run --Werror

fmt:
	cd client && npm run format
	$(CXX_SOURCES) | xargs -r clang-format -i

clean:
	rm -rf $(BUILD) client/dist

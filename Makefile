# Brimwell: the two quick-start commands are `make run` and `make test`.
BUILD ?= build
JOBS  ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
PREFIX ?= /usr/local
DEB_BUILD ?= build-deb

.PHONY: deps configure build run test sanitize fuzz bench install deb format translations clean

deps:
	@scripts/install-deps

$(BUILD)/build.ninja:
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) >/dev/null

configure: deps $(BUILD)/build.ninja

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@scripts/run-app $(BUILD)/app/brimwell

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600

# The whole suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer.
SANITIZE_BUILD ?= build-sanitize
sanitize: deps
	@scripts/run-sanitized-tests $(SANITIZE_BUILD) $(JOBS)

# Every fuzz target of tests/fuzz for FUZZ_SECONDS each (FUZZ_TARGETS: only those).
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 30
FUZZ_TARGETS ?=
fuzz: deps
	@scripts/run-fuzzers $(FUZZ_BUILD) $(FUZZ_SECONDS) $(JOBS) $(FUZZ_TARGETS)

bench: build
	@scripts/run-benchmarks $(BUILD)

# The prefix is compiled in (the app finds its OCR module under it), so installing
# elsewhere configures the build for that prefix first. DESTDIR stages the files.
install: configure
	@cmake -S . -B $(BUILD) -DCMAKE_INSTALL_PREFIX=$(PREFIX) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target brimwell brimwell_ocr
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD)

# A .deb for /usr, from its own build folder.
deb: deps
	@cmake -S . -B $(DEB_BUILD) -G Ninja $(CMAKE_FLAGS) -DCMAKE_INSTALL_PREFIX=/usr \
	  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
	@cmake --build $(DEB_BUILD) -j $(JOBS) --target brimwell brimwell_ocr
	@cd $(DEB_BUILD) && cpack -G DEB

# The template translations/brimwell.ts (every source string, none translated, nothing that
# left the sources) and every translations/brimwell_<lang>.ts, whose translations lupdate
# keeps, from the strings marked in app/ (scripts/lupdate-sources has the options).
translations:
	@scripts/lupdate-sources -no-obsolete -ts translations/brimwell.ts
	@for ts in translations/brimwell_*.ts; do \
	  [ -e "$$ts" ] || continue; \
	  scripts/lupdate-sources -ts "$$ts" || exit 1; \
	done

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	@rm -rf $(BUILD)

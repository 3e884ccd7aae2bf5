# The two commands of the README: `make run` and `make test`.
BUILD      ?= build
FUZZBUILD  ?= build-fuzz
JOBS       ?= $(shell nproc)
FUZZ_SECONDS ?= 30
CMAKE_FLAGS ?=
ASANBUILD  ?= build-asan
SEEDS      ?= 1-8
STEPS      ?= 200
EXPLORE_JOBS ?= $(JOBS)

.PHONY: all deps configure build test run sample bench fuzz explore asan-test clean format format-check

all: build

deps:
	@bash scripts/install-deps

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

configure: deps $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Rebuilds the sample installation from its texts (what was entered in it is replaced).
sample: build
	$(BUILD)/bin/mkinstall sample $(BUILD)/sample

# Starts the program on the sample installation; builds it only the first time, so that
# reports entered there survive the next run.
run: build
	@[ -d $(BUILD)/sample ] || $(BUILD)/bin/mkinstall sample $(BUILD)/sample
	cd $(BUILD)/sample && ../bin/kelvaro

bench: build
	@for b in $(BUILD)/bin/bench_*; do [ -x "$$b" ] && "$$b" || exit 1; done

$(FUZZBUILD)/build.ninja:
	cmake -S . -B $(FUZZBUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DKELVARO_FUZZ=ON \
	  -DCMAKE_C_FLAGS="-fsanitize=address,undefined -fsanitize=fuzzer-no-link" \
	  -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fsanitize=fuzzer-no-link" \
	  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined"

fuzz: deps $(FUZZBUILD)/build.ninja
	cmake --build $(FUZZBUILD) -j $(JOBS) --target fuzzers
	@mkdir -p $(FUZZBUILD)/corpus
	@for f in $(FUZZBUILD)/bin/fuzz_*; do \
	  [ -x "$$f" ] || continue; n=$$(basename $$f); mkdir -p $(FUZZBUILD)/corpus/$$n; \
	  seeds=fuzz/corpus/$$n; [ -d $$seeds ] || seeds=; \
	  echo "fuzz: $$n for $(FUZZ_SECONDS) s"; \
	  UBSAN_OPTIONS=halt_on_error=1 $$f -max_total_time=$(FUZZ_SECONDS) -print_final_stats=0 \
	    $(FUZZBUILD)/corpus/$$n $$seeds > $(FUZZBUILD)/$$n.log 2>&1 || { tail -50 $(FUZZBUILD)/$$n.log; exit 1; }; \
	done

# The sanitizer build (AddressSanitizer, UndefinedBehaviorSanitizer, the leak check at exit):
# the window explorer and the tests that run under it.
SANITIZE := -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined
$(ASANBUILD)/build.ninja:
	cmake -S . -B $(ASANBUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DKELVARO_BENCH=OFF \
	  -DCMAKE_C_FLAGS="$(SANITIZE)" -DCMAKE_CXX_FLAGS="$(SANITIZE)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$(SANITIZE)"

ASAN_ENV := ASAN_OPTIONS=detect_leaks=1:handle_abort=1:detect_stack_use_after_return=0 \
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/explore/lsan.supp:print_suppressions=0 \
  QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8

# Walks the program's windows from each seed of SEEDS ("1-8" or "3,17,40") for STEPS steps.
explore: deps $(ASANBUILD)/build.ninja
	cmake --build $(ASANBUILD) -j $(JOBS) --target explore
	$(ASAN_ENV) $(ASANBUILD)/bin/explore --seeds $(SEEDS) --steps $(STEPS) --jobs $(EXPLORE_JOBS)

# The tests that must pass under the sanitizers too.
ASAN_TESTS := indicators_tst_viewpokaswindow
asan-test: deps $(ASANBUILD)/build.ninja
	cmake --build $(ASANBUILD) -j $(JOBS) --target $(ASAN_TESTS)
	@for t in $(ASAN_TESTS); do echo "asan-test: $$t"; $(ASAN_ENV) $(ASANBUILD)/bin/$$t || exit 1; done

# Every C++ file of the repository in the project's .clang-format style.
format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

format-check: deps
	git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

clean:
	rm -rf $(BUILD) $(FUZZBUILD) $(ASANBUILD)

# Korvane's front door: `make run` and `make test` set up, build and go.
BUILD      ?= build
RELEASE    ?= build-release
SANITIZE   ?= build-sanitize
FUZZ       ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?=
FUZZ_PARALLEL ?= 1
JOBS       ?= $(shell nproc)
PREFIX     ?= /usr/local
CMAKE_ARGS ?=

# Let fresh clones in other folders reuse the compiler cache.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1

.PHONY: deps configure build run test bench bench-peers sanitize fuzz clean install

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "No display found: starting Korvane under xvfb-run."; \
	  xvfb-run -a $(BUILD)/app/korvane examples/Hello/Hello.korvane; \
	else \
	  $(BUILD)/app/korvane examples/Hello/Hello.korvane; \
	fi

# Installs into PREFIX (DESTDIR in front when staging a package); the desktop's caches are
# refreshed for a real install, not a staged one.
install: build
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"
	@if [ -z "$(DESTDIR)" ]; then \
	  if command -v update-mime-database >/dev/null; then update-mime-database "$(PREFIX)/share/mime"; fi; \
	  if command -v update-desktop-database >/dev/null; then update-desktop-database -q "$(PREFIX)/share/applications"; fi; \
	  if command -v gtk-update-icon-cache >/dev/null; then gtk-update-icon-cache -q -t -f "$(PREFIX)/share/icons/hicolor" || true; fi; \
	fi

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: deps
	@cmake -S . -B $(RELEASE) -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(RELEASE) -j $(JOBS)
	@for b in $$(find $(RELEASE)/bench -type f -name "bench_*" -perm -u+x | sort); do echo "== $$b"; $$b || exit 1; done

# Whole-process timings of the tools beside their peers (KDE's highlighter, ripgrep, grep, IDLE).
bench-peers: deps
	@cmake -S . -B $(RELEASE) -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(RELEASE) -j $(JOBS) --target korvane-hl korvane-parse korvane-find bench_highlight
	@python3 bench/peers.py --build $(RELEASE)

# new_delete_type_mismatch is off: it fires inside the web engine's own (uninstrumented) allocator.
sanitize: deps
	@cmake -S . -B $(SANITIZE) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORVANE_SANITIZE=ON >/dev/null
	@cmake --build $(SANITIZE) -j $(JOBS)
	@cd $(SANITIZE) && \
	  ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1:new_delete_type_mismatch=0:suppressions=$(CURDIR)/tests/sanitizers/asan.supp \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitizers/lsan.supp:print_suppressions=0 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=$(CURDIR)/tests/sanitizers/ubsan.supp \
	  ctest --output-on-failure -j $(JOBS)

# Each fuzz target of fuzz/ for FUZZ_SECONDS (all, or those named in FUZZ_TARGETS, FUZZ_PARALLEL
# at a time), built with clang under AddressSanitizer and UndefinedBehaviorSanitizer in a tree
# of its own.
fuzz: deps
	@scripts/fuzz --build $(FUZZ) --seconds $(FUZZ_SECONDS) --jobs $(JOBS) --parallel $(FUZZ_PARALLEL) $(FUZZ_TARGETS)

clean:
	rm -rf $(BUILD) $(RELEASE) $(SANITIZE) $(FUZZ)

# The two commands of the README: `make run` and `make test` (`./make.sh run` and
# `./make.sh test` where make itself is missing); `make check` is the developer's quick loop,
# every test but the slow ones that kill processes; `make format-check` checks the formatting
# as CI does; `make package` makes the archive a user
# installs from, `make deb` the Debian package and `make deb-check` checks it.
BUILD ?= build
JOBS ?= $(shell nproc)
PACKAGES := cmake g++ make pkg-config qt6-base-dev qt6-qpa-plugins libsqlite3-dev libjpeg-dev \
            libicu-dev libgtest-dev libgmock-dev libbenchmark-dev fonts-dejavu-core \
            qt6-translations-l10n qt6-svg-dev dpkg-dev file clang-format xvfb libxcb1-dev \
            libarchive-dev
# The ecosystem's checks of the Debian package.
DEB_CHECK_PACKAGES := lintian desktop-file-utils appstream
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
APT := $(SUDO) env DEBIAN_FRONTEND=noninteractive

.PHONY: deps build run test check format-check bench package deb deb-check clean fuzz

# A package counts as there only when it is installed and configured: one removed but not
# purged ("rc") or left half-installed by a failed run is installed again. What an interrupted
# run left is finished first: dpkg configures what it can, and where that fails for want of a
# dependency apt's --fix-broken brings it.
deps:
	@missing=$$(for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${db:Status-Abbrev}\n' $$p 2>/dev/null | grep -q '^.i $$' || echo $$p; \
	done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing: $$missing"; \
	  $(APT) dpkg --configure -a; \
	  $(APT) apt-get update && \
	  $(APT) apt-get install -y --fix-broken && $(APT) apt-get install -y $$missing; \
	fi

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

run: build
	cd $(BUILD)/dist && ./Orvanta

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

check: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) -LE slow

# Every C++ file the project keeps, checked by the clang-format of the installed package: the
# tree is formatted by major version $(CLANG_FORMAT_MAJOR) (Debian 12), and another version
# formats some lines otherwise, so it is refused rather than trusted.
CLANG_FORMAT_MAJOR := 14
format-check: deps
	@clang-format --version | grep -q ' version $(CLANG_FORMAT_MAJOR)\.' || \
	  { echo "clang-format $(CLANG_FORMAT_MAJOR) is needed: $$(clang-format --version)"; exit 1; }
	find src tests bench fuzz tools packaging \( -name '*.cpp' -o -name '*.h' \) -print0 | \
	  xargs -0 clang-format --dry-run -Werror

# Every benchmark program (build/bench_<name>; the folders beside them are not run) offscreen,
# and the drawing, rebuild and dialog benchmarks first on an X server of their own (Xvfb
# through Qt's xcb platform). Confined to two cores, BENCH_CPUS (the X server with them), where the machine
# has them; BENCH_ARGS go to every program (--benchmark_filter=..., repetitions).
BENCH_ON_X := draw loadtree catalogue search progress
BENCH_CPUS ?= $(shell [ "$$(nproc)" -ge 5 ] && echo 3,4)
BENCH_ARGS ?=
bench: build
	@set -e; pin="$(if $(BENCH_CPUS),taskset -c $(BENCH_CPUS))"; \
	for b in $(BUILD)/bench_*; do \
	  [ -f "$$b" ] && [ -x "$$b" ] || continue; \
	  name=$${b##*/bench_}; \
	  case " $(BENCH_ON_X) " in *" $$name "*) \
	    echo "== bench_$$name on the X server"; $$pin $$b --x-server $(BENCH_ARGS);; \
	  esac; \
	  echo "== bench_$$name offscreen"; QT_QPA_PLATFORM=offscreen $$pin $$b $(BENCH_ARGS); \
	done

# build/orvanta-1.0-linux-<arch>.tar.gz: Setup and its Data folder in orvanta-1.0/.
package: build
	cmake --build $(BUILD) --target package_archive

# build/orvanta_1.0-1_<arch>.deb, made by CPack from the build; deb-check runs
# packaging/check-deb on it (control fields, file list, validators, lintian, a start).
deb: build
	cmake --build $(BUILD) --target deb

deb-check: build
	@$(MAKE) --no-print-directory deps PACKAGES="$(DEB_CHECK_PACKAGES)"
	cmake --build $(BUILD) --target deb_check

clean:
	rm -rf $(BUILD)

# ---- Fuzzing: libFuzzer targets built with clang in a folder of their own, then each run
# for FUZZ_SECONDS over a copy of its seeds (0: build only). What a target finds is left in
# $(FUZZ_BUILD)/artifacts/<target>/; once fixed, keep it in tests/fuzz_corpus/<target>/,
# where the normal tests replay it.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_TARGETS := jpeg cursor autorun settings profile runvalue
FUZZ_PACKAGES := clang libclang-rt-dev

fuzz:
	@$(MAKE) --no-print-directory deps PACKAGES="$(PACKAGES) $(FUZZ_PACKAGES)"
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DORV_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_all
	@if [ "$(FUZZ_SECONDS)" -gt 0 ]; then for t in $(FUZZ_TARGETS); do \
	  mkdir -p $(FUZZ_BUILD)/corpus/$$t $(FUZZ_BUILD)/artifacts/$$t; \
	  echo "Fuzzing $$t for $(FUZZ_SECONDS) s"; \
	  QT_QPA_PLATFORM=offscreen $(FUZZ_BUILD)/fuzz_$$t $(FUZZ_BUILD)/corpus/$$t tests/fuzz_corpus/$$t \
	    -max_total_time=$(FUZZ_SECONDS) -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
	    -artifact_prefix=$(FUZZ_BUILD)/artifacts/$$t/ || exit 1; \
	done; fi

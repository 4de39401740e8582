#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ (clang, address + undefined-behaviour
# sanitizers, in build/fuzz) and runs each for a bounded time from its seed corpus
# fuzz/corpus/<target>/. Not part of CI: installs clang's fuzzer runtime itself
# when it is missing.
#
# Usage: fuzz/run.sh [SECONDS] [TARGET...]
#   SECONDS  time per target (default 60)
#   TARGET   save_file prefs notifications input_script scene_file settings_asset
#            (default: all of them)
# Targets run side by side (FUZZ_PARALLEL, default: as many as there are cores).
# FUZZ_KEEP_GOING=1 goes on after a finding (libFuzzer's fork mode), to see what
# else a target finds while a known fault is still open.
# Inputs found to grow coverage go to build/fuzz/corpus/<target>/ (kept between
# runs); a crashing input is kept in build/fuzz/artifacts/<target>/ and its log in
# build/fuzz/logs/<target>.log. Reproduce one with
#   build/fuzz/fuzz/fuzz_<target> build/fuzz/artifacts/<target>/crash-...
# (FUZZ_ECHO=1 prints the engine's log lines too). Exits 1 when anything was found.
set -euo pipefail
cd "$(dirname "$0")/.."

ALL_TARGETS=(save_file prefs notifications input_script scene_file settings_asset)
SECONDS_EACH="${1:-60}"
if ! [[ "$SECONDS_EACH" =~ ^[0-9]+$ ]] || [ "$SECONDS_EACH" -lt 1 ]; then
  echo "fuzz/run.sh: SECONDS must be a whole number of at least 1, not '$SECONDS_EACH'" >&2
  exit 2
fi
shift || true
TARGETS=("$@")
[ ${#TARGETS[@]} -gt 0 ] || TARGETS=("${ALL_TARGETS[@]}")
for t in "${TARGETS[@]}"; do
  if [[ ! " ${ALL_TARGETS[*]} " =~ " $t " ]]; then
    echo "fuzz/run.sh: unknown target '$t' (one of: ${ALL_TARGETS[*]})" >&2
    exit 2
  fi
done

# ---- clang with its fuzzer runtime (Debian 12: clang-14, libclang-rt-14-dev) -------
CXX_FUZZ="$(command -v clang++-14 || command -v clang++ || true)"
fuzzer_runtime() { [ -n "$CXX_FUZZ" ] && [ -f "$("$CXX_FUZZ" -print-file-name=libclang_rt.fuzzer-x86_64.a)" ]; }
if ! fuzzer_runtime; then
  echo "fuzz/run.sh: installing clang-14 and libclang-rt-14-dev"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq clang-14 libclang-rt-14-dev
  CXX_FUZZ="$(command -v clang++-14)"
fi
CC_FUZZ="${CXX_FUZZ/clang++/clang}"

# ---- build ----------------------------------------------------------------------------
BUILD=build/fuzz
SAN="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
# -Wno-unknown-warning-option: the project's -Wno-restrict is for g++ only.
cmake -S . -B "$BUILD" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER="$CC_FUZZ" -DCMAKE_CXX_COMPILER="$CXX_FUZZ" \
  -DCMAKE_C_FLAGS="$SAN" -DCMAKE_CXX_FLAGS="$SAN -Wno-unknown-warning-option" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DPS_BUILD_TESTS=OFF -DPS_BUILD_BENCH=OFF -DPS_BUILD_FUZZ=ON >/dev/null
cmake --build "$BUILD" --target "${TARGETS[@]/#/fuzz_}"

# ---- run ------------------------------------------------------------------------------
# Readers flush what they write; on a memory file system that costs nothing.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
export SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
PARALLEL="${FUZZ_PARALLEL:-$(nproc)}"

run_one() {
  local t="$1"
  mkdir -p "$BUILD/corpus/$t" "$BUILD/artifacts/$t" "$BUILD/logs"
  local status=0
  local keepGoing=()
  [ "${FUZZ_KEEP_GOING:-0}" = 1 ] && keepGoing=(-fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
  "$BUILD/fuzz/fuzz_$t" "${keepGoing[@]}" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -dict=fuzz/json.dict -artifact_prefix="$BUILD/artifacts/$t/" \
    "$BUILD/corpus/$t" "fuzz/corpus/$t" >"$BUILD/logs/$t.log" 2>&1 || status=$?
  echo "$status" >"$BUILD/logs/$t.status"
}

mkdir -p "$BUILD/logs"
touch "$BUILD/logs/.started"  # findings of this run are the artifacts newer than this
echo "fuzz/run.sh: ${#TARGETS[@]} target(s), ${SECONDS_EACH} s each, ${PARALLEL} at a time"
running=0
for t in "${TARGETS[@]}"; do
  run_one "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$PARALLEL" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait

# ---- report ---------------------------------------------------------------------------
found=0
printf '%-16s %12s %10s %8s %8s  %s\n' target executions exec/s corpus findings result
for t in "${TARGETS[@]}"; do
  log="$BUILD/logs/$t.log"
  execs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
  rate="$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)"
  if [ -z "$execs" ]; then  # fork mode, or a run cut short: the last status line
    execs="$(sed -n 's/^#\([0-9][0-9]*\):\{0,1\}[[:space:]].*/\1/p' "$log" | tail -1)"
    rate="$(sed -n 's/.*exec\/s:\{0,1\} \([0-9][0-9]*\).*/\1/p' "$log" | tail -1)"
  fi
  corpus="$(find "$BUILD/corpus/$t" -type f | wc -l)"
  findings="$(find "$BUILD/artifacts/$t" -type f -newer "$BUILD/logs/.started" | wc -l)"
  status="$(cat "$BUILD/logs/$t.status")"
  result="clean"
  if [ "$status" != 0 ] || [ "$findings" -gt 0 ]; then
    result="FOUND (exit $status): see $log"
    found=1
  fi
  printf '%-16s %12s %10s %8s %8s  %s\n' "$t" "${execs:-?}" "${rate:-?}" "$corpus" "$findings" "$result"
done
exit "$found"

#!/usr/bin/env bash
# Extra CI checks: a short run of every fuzz program from its committed corpus, then the whole
# test suite built with AddressSanitizer and UndefinedBehaviorSanitizer, then the map, screen and
# data tests built with ThreadSanitizer, then the permission tests as an unprivileged user when run
# as root. Exits non-zero when any step fails. Build folders: $ZORVIK_FUZZ_BUILD_DIR
# (build-ci-fuzz), $ZORVIK_ASAN_BUILD_DIR (build-ci-asan), $ZORVIK_TSAN_BUILD_DIR (build-ci-tsan).
set -uo pipefail
cd "$(dirname "$0")/.."
fuzz_dir=${ZORVIK_FUZZ_BUILD_DIR:-build-ci-fuzz}
asan_dir=${ZORVIK_ASAN_BUILD_DIR:-build-ci-asan}
tsan_dir=${ZORVIK_TSAN_BUILD_DIR:-build-ci-tsan}
fuzz_seconds=${ZORVIK_FUZZ_SECONDS:-30}
jobs=$(nproc)
lsan_suppressions="$PWD/tools/lsan.supp"
tsan_suppressions="$PWD/tools/tsan.supp"

results=()
failed=0
record() {  # name status seconds
  results+=("$(printf '%-28s %-5s %5ss' "$1" "$2" "$3")")
  [ "$2" = ok ] || failed=1
}
step() {  # name command...: runs the command, records its outcome and time
  local name=$1 start=$SECONDS status=ok
  shift
  echo "=== $name"
  "$@" || status=FAIL
  record "$name" "$status" $((SECONDS - start))
  [ "$status" = ok ]
}

# Warnings are errors in CI, as in tools/dev.sh.
werror=OFF; [ "${CI:-}" = "true" ] && werror=ON

# Fuzzing: clang with libFuzzer, ASan and UBSan; data-side modules only.
build_fuzz() {
  CC=clang CXX=clang++ cmake -S . -B "$fuzz_dir" -G Ninja -DZORVIK_FUZZ=ON \
    -DZORVIK_WERROR=$werror -DCMAKE_BUILD_TYPE=RelWithDebInfo ${ZORVIK_CMAKE_ARGS:-} >/dev/null &&
    cmake --build "$fuzz_dir" --target zorvik_fuzzers -j"$jobs"
}
run_fuzzer() {  # name: new inputs go to a scratch folder so the committed corpus stays as it is
  local name=$1 scratch="$fuzz_dir/fuzz-scratch/$1" artifacts="$fuzz_dir/fuzz-artifacts/$1/"
  rm -rf "$scratch" && mkdir -p "$scratch" "$artifacts"
  "$fuzz_dir/bin/fuzz_$name" -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$artifacts" "$scratch" "tests/fuzz/corpus/$name" \
    >"$fuzz_dir/fuzz-$name.log" 2>&1
  local status=$?
  grep -E '^stat::number_of_executed_units' "$fuzz_dir/fuzz-$name.log" || true
  if [ $status -ne 0 ]; then
    tail -n 60 "$fuzz_dir/fuzz-$name.log"
    echo "reproducer kept in $artifacts"
  fi
  return $status
}
if step "fuzz: build" build_fuzz; then
  for corpus in tests/fuzz/corpus/*/; do
    name=$(basename "$corpus")
    step "fuzz: $name (${fuzz_seconds}s)" run_fuzzer "$name"
  done
fi

# The whole suite under ASan + UBSan, headless, with leak checking.
build_asan() {
  cmake -S . -B "$asan_dir" -G Ninja -DZORVIK_SANITIZE=address,undefined -DZORVIK_BUILD_BENCH=OFF \
    -DZORVIK_WERROR=$werror -DCMAKE_BUILD_TYPE=RelWithDebInfo ${ZORVIK_CMAKE_ARGS:-} >/dev/null &&
    cmake --build "$asan_dir" -j"$jobs"
}
run_suite() {
  (cd "$asan_dir" &&
    QT_QPA_PLATFORM=offscreen \
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1 \
    LSAN_OPTIONS=suppressions="$lsan_suppressions" \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --output-on-failure -j"$jobs" --timeout 900)
}
if step "sanitizers: build" build_asan; then
  step "sanitizers: test suite" run_suite
fi

# The tests whose code runs on workers (map, screen, data) under ThreadSanitizer, headless. Qt is
# not instrumented: the test support wraps the Qt calls that hand data between threads
# (tests/support/TsanQtSync.cpp), accesses that Qt's own code makes through intercepted functions
# (malloc, memcpy) are not checked, and tools/tsan.supp names what Qt orders with its own atomics.
tsan_tests=(test_map test_ui test_data)
build_tsan() {
  cmake -S . -B "$tsan_dir" -G Ninja -DZORVIK_SANITIZE=thread -DZORVIK_BUILD_BENCH=OFF \
    -DZORVIK_WERROR=$werror -DCMAKE_BUILD_TYPE=RelWithDebInfo ${ZORVIK_CMAKE_ARGS:-} >/dev/null &&
    cmake --build "$tsan_dir" --target "${tsan_tests[@]}" -j"$jobs"
}
run_tsan() {  # only those programs are built; the others show as placeholders named *_NOT_BUILT
  (cd "$tsan_dir" &&
    QT_QPA_PLATFORM=offscreen \
    TSAN_OPTIONS=halt_on_error=1:ignore_noninstrumented_modules=1:suppressions="$tsan_suppressions" \
    ctest --output-on-failure -j"$jobs" --timeout 900 -E '_NOT_BUILT$')
}
if step "thread sanitizer: build" build_tsan; then
  step "thread sanitizer: map, screen, data tests" run_tsan
fi

# Run as root, the folder-permission tests skip (permission bits do not bind root); they run here
# as an unprivileged user when the machine has one that can reach the build.
run_unprivileged() {
  local home
  home=$(mktemp -d) && chmod 777 "$home" &&
    runuser -u nobody -- env HOME="$home" XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR= \
      QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
      LSAN_OPTIONS=suppressions="$lsan_suppressions" \
      "$PWD/$asan_dir/bin/test_reliability" --gtest_filter='Environment.*'
  local status=$?
  rm -rf "$home"
  return $status
}
if [ "$(id -u)" = 0 ] && command -v runuser >/dev/null && id nobody >/dev/null 2>&1 &&
  runuser -u nobody -- test -x "$PWD/$asan_dir/bin/test_reliability" 2>/dev/null; then
  step "permissions: as nobody" run_unprivileged
fi

echo
echo "=== summary"
printf '%s\n' "${results[@]}"
if [ $failed -ne 0 ]; then
  echo "ci-extra: FAILED"
  exit 1
fi
echo "ci-extra: all passed"

#!/usr/bin/env bash
# Installs what is missing, builds and runs the whole test suite, then runs it
# once more in an AddressSanitizer + UndefinedBehaviorSanitizer build.
#
#   ./test.sh                 everything (what CI runs)
#   ./test.sh --deps-only     only install the Debian packages
#   ./test.sh --no-sanitize   skip the sanitizer pass (quicker, local use)
#   ./test.sh -R zmodem       pass the rest to ctest (one layer, one test)
set -euo pipefail
cd "$(dirname "$0")"

deps_only=0
sanitize=1
ctest_args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --deps-only) deps_only=1 ;;
    --no-sanitize) sanitize=0 ;;
    *) ctest_args+=("$1") ;;
  esac
  shift
done

scripts/deps.sh
[ "$deps_only" -eq 1 ] && exit 0

echo "== format ==" >&2
scripts/check-format.sh

jobs=$(nproc 2>/dev/null || echo 2)

run_suite() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -DVELMORA_WERROR=ON "$@"
  cmake --build "$dir"
  ctest --test-dir "$dir" --output-on-failure --no-tests=error -j "$jobs" "${ctest_args[@]}"
}

echo "== build and test ==" >&2
run_suite build/test -DCMAKE_BUILD_TYPE=Release

if [ "$sanitize" -eq 1 ]; then
  echo "== sanitizer build and test ==" >&2
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  export LSAN_OPTIONS="suppressions=$PWD/tests/support/lsan.supp:print_suppressions=0"
  run_suite build/asan -DCMAKE_BUILD_TYPE=Debug -DVELMORA_SANITIZE=ON -DVELMORA_BUILD_BENCH=OFF
fi
echo "All tests passed." >&2

#!/usr/bin/env bash
# Fails when a C++ file of the tree is not in the house style (.clang-format).
#   scripts/check-format.sh         check every tracked C++ file
#   scripts/check-format.sh --fix   rewrite them in place
set -euo pipefail
cd "$(dirname "$0")/.."
mode=(--dry-run --Werror)
[ "${1:-}" = "--fix" ] && mode=(-i)
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --style=file "${mode[@]}"

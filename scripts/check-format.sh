#!/bin/sh
# Fails, naming each file, when a C++ source of the project does not match .clang-format.
# `scripts/check-format.sh --fix` rewrites them in place instead.
set -eu
cd "$(dirname "$0")/.."
CLANG_FORMAT=${CLANG_FORMAT:-clang-format-14}
files=$(find src tools tests bench -name '*.cpp' -o -name '*.h' | sort)
if [ "${1:-}" = "--fix" ]; then
  # shellcheck disable=SC2086
  "$CLANG_FORMAT" -i $files
  exit 0
fi
bad=0
# A source with a header of its own beside it includes that header first, bare.
for f in $(echo "$files" | grep '\.cpp$'); do
  own="$(basename "$f" .cpp).h"
  [ -f "$(dirname "$f")/$own" ] || continue
  first=$(grep -m1 '^#include' "$f" || true)
  if [ "$first" != "#include \"$own\"" ]; then
    echo "own header not first and bare: $f (first: $first)"
    bad=1
  fi
done
for f in $files; do
  if ! "$CLANG_FORMAT" --dry-run -Werror "$f" >/dev/null 2>&1; then
    echo "not formatted: $f (run scripts/check-format.sh --fix)"
    bad=1
  fi
done
exit $bad

#!/bin/sh
# lintian.sh <build folder> [cpack]
# Builds the Debian package from the build tree into a temporary folder and runs lintian on it; any error
# or warning fails.
set -eu
BUILD_DIR=$1
CPACK=${2:-cpack}
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
"$CPACK" -G DEB --config "$BUILD_DIR/CPackConfig.cmake" -B "$OUT" >"$OUT/cpack.log" 2>&1 || {
  cat "$OUT/cpack.log" >&2
  exit 1
}
DEB=$(ls "$OUT"/*.deb)
echo "package: $(basename "$DEB")"
lintian --fail-on error,warning --no-tag-display-limit --info "$DEB"

#!/bin/sh
# Makes the Debian package of Tavix Corlan in dist/ and checks it with lintian (no error, no warning).
# For a fresh Debian 12 machine, run as root from the repository's folder: ./scripts/package.sh
# Install it with: apt-get install ./dist/tavix-corlan_<version>_<arch>.deb
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
BUILD_DIR=${TAVIX_PACKAGE_BUILD_DIR:-build-package}
# A release build of the programs only; the package holds no tests or benchmarks.
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DTAVIX_BUILD_BENCH=OFF
cmake --build "$BUILD_DIR" -j "$(nproc)"
mkdir -p dist
cpack -G DEB --config "$BUILD_DIR/CPackConfig.cmake" -B dist
rm -rf dist/_CPack_Packages
DEB=$(ls -t dist/*.deb | head -n 1)
lintian --fail-on error,warning "$DEB"
echo "$DEB"

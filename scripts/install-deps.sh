#!/bin/sh
# Installs every Debian 12 package needed to build, test and run Tavix Corlan. Run as root.
set -eu
PACKAGES="cmake g++ make pkg-config ca-certificates tzdata fonts-dejavu-core \
  qt6-base-dev qt6-pdf-dev libqt6pdfwidgets6 libpugixml-dev libssl-dev libcpp-httplib-dev libsqlite3-dev sqlite3 \
  libgsf-1-dev libxlsxwriter-dev python3 python3-xlrd python3-openpyxl python3-lxml \
  xvfb xauth clang-format-14 qt6-l10n-tools qt6-translations-l10n \
  postgresql libpq-dev libboost-dev libcurl4-openssl-dev \
  dpkg-dev lintian desktop-file-utils appstream man-db groff-base"
missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends $missing
fi

#!/bin/sh
# Formats each manual page as man does and fails on any warning groff or man gives about it.
set -u
status=0
for page in "$@"; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  if [ -n "$warnings" ]; then
    echo "$page:" >&2
    echo "$warnings" >&2
    status=1
  fi
  # A page that formats to nothing is as wrong as one with warnings.
  LC_ALL=C.UTF-8 MANWIDTH=80 man -E UTF-8 -l "$page" 2>/dev/null | grep -q "^NAME" || {
    echo "$page: no NAME section in the formatted page" >&2
    status=1
  }
done
exit $status

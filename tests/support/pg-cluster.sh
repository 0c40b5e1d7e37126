#!/bin/sh
# pg-cluster.sh start|stop <dir>
# A throwaway PostgreSQL cluster for the tests: data in <dir>/data, reachable only through a Unix socket in
# <dir> with trust authentication, fsync on so timings include real durability. start writes the libpq base
# address to <dir>/address; stop ends the server and removes <dir>.
set -eu
[ $# -eq 2 ] || { echo "usage: $0 start|stop <dir>" >&2; exit 2; }
action=$1
dir=$2
case "$dir" in
/*) ;;
*) echo "pg-cluster: <dir> must be an absolute path: $dir" >&2; exit 2 ;;
esac

bin=/usr/lib/postgresql/15/bin
if [ ! -x "$bin/initdb" ]; then
  bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1 || true)
fi
if [ -z "$bin" ] || [ ! -x "$bin/initdb" ]; then
  echo "pg-cluster: PostgreSQL server binaries not found under /usr/lib/postgresql (install postgresql)" >&2
  exit 1
fi

# The server refuses to run as root: as root it runs as the package's unprivileged user.
if [ "$(id -u)" -eq 0 ]; then
  owner=postgres
  id "$owner" >/dev/null 2>&1 || { echo "pg-cluster: no '$owner' user (install postgresql)" >&2; exit 1; }
  as_owner() { runuser -u "$owner" -- "$@"; }
else
  owner=$(id -un)
  as_owner() { "$@"; }
fi

stop_server() {
  if [ -f "$dir/data/postmaster.pid" ]; then
    as_owner "$bin/pg_ctl" -D "$dir/data" -m "$1" -w -t 60 stop >/dev/null 2>&1 || true
  fi
}

case "$action" in
start)
  # A cluster left by an interrupted run is ended first, so every run starts empty.
  if [ -e "$dir" ]; then
    stop_server immediate
    rm -rf "$dir"
  fi
  mkdir -m 700 "$dir"
  chown "$owner" "$dir"
  if ! as_owner "$bin/initdb" -D "$dir/data" -U postgres -E UTF8 --locale=C.UTF-8 --auth-local=trust \
    --auth-host=reject --no-instructions --no-sync >"$dir/initdb.log" 2>&1; then
    cat "$dir/initdb.log" >&2
    exit 1
  fi
  cat >>"$dir/data/postgresql.conf" <<EOF
listen_addresses = ''
unix_socket_directories = '$dir'
port = 5432
max_connections = 100
shared_buffers = 16MB
fsync = on
synchronous_commit = on
EOF
  if ! as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 start >/dev/null; then
    echo "pg-cluster: the server did not start; its log:" >&2
    cat "$dir/server.log" >&2
    exit 1
  fi
  echo "host=$dir port=5432 user=postgres dbname=postgres" >"$dir/address"
  chmod 644 "$dir/address"
  # The folder itself stays the server's; others reach the socket and the address through it.
  chmod 755 "$dir"
  echo "PostgreSQL running: $(cat "$dir/address")"
  ;;
stop)
  if [ -e "$dir" ]; then
    stop_server fast
    rm -rf "$dir"
  fi
  ;;
*)
  echo "usage: $0 start|stop <dir>" >&2
  exit 2
  ;;
esac

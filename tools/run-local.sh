#!/usr/bin/env bash
# Starts a local tamblo-server on 127.0.0.1:9081 with its web host on
# 127.0.0.1:9080 (join pages of invitation links, the feedback and
# tell-a-friend forms, kept in build/local-web/spool, and the files under
# build/local-web/root), then the client beside it with settings and folders
# of its own under build/first-client/, whose settings name that web host.
# When the server cannot start (a port is taken, ...) the client is not
# started: the server's own message is the last thing shown.
set -euo pipefail
build_dir=${1:-build}
shift || true
tools=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$tools/local-client.sh"
server="$build_dir/server/tamblo-server"
web="$(cd "$build_dir" && pwd)/local-web"
server_pid=""
if [ -x "$server" ]; then
  mkdir -p "$web/root/home/release" "$web/root/home/company_logo" "$web/spool"
  log=$(mktemp)
  "$server" --listen "127.0.0.1:$local_server_port" --web "127.0.0.1:$local_web_port" \
    --web-root "$web/root" --web-spool "$web/spool" > >(tee "$log") 2>&1 &
  server_pid=$!
  trap 'kill "$server_pid" 2>/dev/null || true; rm -f "$log"' EXIT
  for _ in $(seq 100); do
    grep -q "web: serving http on" "$log" && break
    if ! kill -0 "$server_pid" 2>/dev/null; then
      status=0
      wait "$server_pid" || status=$?
      sleep 0.1 # tee writes the last lines
      echo "run-local: tamblo-server could not start (exit status $status):" >&2
      tail -n 3 "$log" >&2
      exit 1
    fi
    sleep 0.1
  done
  if ! grep -q "web: serving http on" "$log"; then
    echo "run-local: tamblo-server did not start listening on 127.0.0.1:$local_server_port" \
      "and its web host on 127.0.0.1:$local_web_port within 10 s" >&2
    exit 1
  fi
fi
use_client_home "$(cd "$build_dir" && pwd)/first-client"
"$build_dir/shell/ui/tamblo" "$@"

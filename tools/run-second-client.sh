#!/usr/bin/env bash
# Starts a second client beside the one `make run` started, as a second user
# of this machine would have it: settings and folders of its own (under the
# build folder) and a peer port of its own, 8200, kept in its settings so
# that the server tells the others where to find it; its settings name the
# local web host as the first client's do. Arguments go to the client (a
# launcher argument, for instance).
set -euo pipefail
build_dir=${1:-build}
shift || true
tools=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$tools/local-client.sh"
home="$(cd "$build_dir" && pwd)/second-client"
settings="$home/config/kelo/tamblo.ini"
# The peer port is set once: a port chosen later in the settings stays.
if [ -f "$settings" ] && grep -q '^peer_port[ ]*=' "$settings"; then
  use_client_home "$home"
else
  use_client_home "$home" peer_port=8200
fi
exec "$build_dir/shell/ui/tamblo" "$@"

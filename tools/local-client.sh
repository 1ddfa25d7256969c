# Sourced by run-local.sh and run-second-client.sh: what the clients of a
# local run share. The local server's web host (tamblo-server --web) listens
# on 127.0.0.1:$local_web_port, and each client keeps settings and folders of
# its own under the build folder, whose settings name that web host, so that
# Create Invite URL, Internet Update, Customer Feedback and Tell Friend reach
# the local server and not port 80 of this machine.

local_server_port=9081
local_web_port=9080

# use_client_home FOLDER [KEY=VALUE ...]: makes FOLDER's settings, data and
# runtime folders, exports XDG_CONFIG_HOME, XDG_DATA_HOME and XDG_RUNTIME_DIR
# for the client, and sets the web host and the given keys in the settings'
# [general] section, keeping every other value.
use_client_home() {
  local home=$1
  shift
  mkdir -p "$home/config/kelo" "$home/data"
  mkdir -p -m 700 "$home/run"
  local settings="$home/config/kelo/tamblo.ini"
  [ -f "$settings" ] || : > "$settings"
  local updated
  updated=$(awk -v pairs="web_host=127.0.0.1 web_port=$local_web_port $*" '
    BEGIN {
      n = split(pairs, p, " ")
      for (i = 1; i <= n; i++) { eq = index(p[i], "="); key[i] = substr(p[i], 1, eq - 1); value[key[i]] = substr(p[i], eq + 1) }
    }
    function put_missing(  i) { for (i = 1; i <= n; i++) if (!(key[i] in done)) { print key[i] "=" value[key[i]]; done[key[i]] = 1 } }
    /^\[/ { if (in_general) put_missing(); in_general = ($0 == "[general]"); if (in_general) seen = 1; print; next }
    in_general {
      name = $0; sub(/[ \t]*=.*/, "", name)
      if (name in value) { if (!(name in done)) { print name "=" value[name]; done[name] = 1 } next }
    }
    { print }
    END { if (!seen) { print "[general]"; in_general = 1 } if (in_general) put_missing() }
  ' "$settings")
  printf '%s\n' "$updated" > "$settings.new" && mv "$settings.new" "$settings"
  unset TAMBLO_PEER_PORT
  export XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/run"
}

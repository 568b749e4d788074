# Sourced by the scripts that check --check-update: serves version data saying 9.9 over HTTP
# on a loopback port the system picks.
#   start_version_server FOLDER   sets version_server_pid, and version_server_port once the
#   server listens (empty if it did not start in time); the caller kills the server.
start_version_server() {
    local work=$1
    mkdir -p "$work/site"
    printf '<?xml version="1.0"?><products><product name="Brackenfold"><version>9.9</version></product></products>' \
        >"$work/site/product_versions.xml"
    python3 - "$work/site" "$work/port" <<'PY' &
import functools, http.server, os, sys

class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass

server = http.server.HTTPServer(("127.0.0.1", 0), functools.partial(Quiet, directory=sys.argv[1]))
with open(sys.argv[2] + ".new", "w") as f:
    f.write(str(server.server_port))
os.rename(sys.argv[2] + ".new", sys.argv[2])
server.serve_forever()
PY
    version_server_pid=$!
    for _ in $(seq 100); do
        [[ -s $work/port ]] && break
        sleep 0.1
    done
    version_server_port=$(cat "$work/port" 2>/dev/null || true)
}

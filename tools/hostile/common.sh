# Shared by the hostile-input scripts: where the programs are, a scratch folder, and verdicts.
# Sourced, not run. BUILD_DIR is the first argument of the script (default: build).

BUILD_DIR=${1:-build}
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
case $BUILD_DIR in /*) ;; *) BUILD_DIR=$ROOT/$BUILD_DIR ;; esac
TOOL=$BUILD_DIR/src/cli/zorel8z
PANEL_SIM=$BUILD_DIR/tools/panel-sim/zorel8z-panel-sim
STATION_SIM=$BUILD_DIR/tools/station-sim/zorel8z-station-sim
DEMO=$ROOT/examples/demo.json
for program in "$TOOL" "$PANEL_SIM" "$STATION_SIM"; do
  [ -x "$program" ] || { echo "missing $program: build first (cmake --build $BUILD_DIR)" >&2; exit 2; }
done

WORK=$(mktemp -d)
SIMS=()
cleanup() {
  for pid in "${SIMS[@]}"; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
  rm -rf "$WORK"
}
trap cleanup EXIT
# The tool's archive and journal go to the scratch folder, never the user's own.
export XDG_DATA_HOME=$WORK/data

FAILED=0
pass() { echo "PASS  $*"; }
fail() { echo "FAIL  $*"; FAILED=1; }
finish() { exit $FAILED; }

# Starts a simulator with its arguments; sets SERVED to the device path or URL it prints.
start_sim() {
  local out=$WORK/sim-$RANDOM
  "$@" >"$out" 2>/dev/null &
  SIMS+=($!)
  for _ in $(seq 100); do [ -s "$out" ] && break; sleep 0.05; done
  SERVED=$(head -n1 "$out")
}

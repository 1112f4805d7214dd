#!/usr/bin/env bash
# Started from a desktop (a window run, no script), a game that cannot start says why in an
# error box as well as on stderr: an unusable data folder, and a data folder another copy uses.
# Runs under Xvfb; the box is found by its title ("Velmora Chess cannot start"), then the game
# is ended.
#
#   startup_error_box.sh VELMORA_BINARY
set -uo pipefail

bin="$1"
work="$(mktemp -d "${TMPDIR:-/tmp}/velmora-box.XXXXXX")"
first=""
cleanup() {
  [[ -n "$first" ]] && kill "$first" 2>/dev/null && wait "$first" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Starts the game with `args`, waits for the box, ends the game; the box's absence fails.
expect_box() {
  local what="$1" message="$2"
  shift 2
  # A session of its own: the box may be drawn by a child process, which goes with the game.
  setsid "$bin" "$@" >"$work/box.out" 2>&1 &
  local game=$!
  local shown=0
  for _ in $(seq 1 100); do
    if xwininfo -root -tree 2>/dev/null | grep -q '"Velmora Chess cannot start"'; then
      shown=1
      break
    fi
    kill -0 "$game" 2>/dev/null || break
    sleep 0.1
  done
  kill -- -"$game" 2>/dev/null
  wait "$game" 2>/dev/null
  ((shown)) || fail "$what: no error box ($(head -c 300 "$work/box.out"))"
  grep -q "^velmora: $message" "$work/box.out" || fail "$what: stderr does not say why"
}

touch "$work/plain-file"
expect_box "an unusable data folder" "The data folder .* cannot be created" \
  --data-dir "$work/plain-file/data"

"$bin" --headless --data-dir "$work/data" >"$work/first.out" 2>&1 &
first=$!
for _ in $(seq 1 100); do
  grep -q "running headless" "$work/first.out" && break
  sleep 0.1
done
grep -q "running headless" "$work/first.out" || fail "the first copy did not start: $(tail -n 3 "$work/first.out")"
expect_box "a data folder in use" "Another Velmora is using this data folder" \
  --data-dir "$work/data"

if ((failures)); then
  echo "$failures failed"
  exit 1
fi
echo "start-up errors: shown in a box and on stderr"

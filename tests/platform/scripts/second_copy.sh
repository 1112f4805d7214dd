#!/usr/bin/env bash
# Two copies of the game on one data folder: while the first runs, a second one (a game, a
# script, a library import) does not start, says why, exits with 2 and writes nothing in the
# folder; once the first has quit, the folder is free again.
#
#   second_copy.sh VELMORA_BINARY
set -uo pipefail

bin="$1"
work="$(mktemp -d "${TMPDIR:-/tmp}/velmora-second.XXXXXX")"
first=""
cleanup() {
  [[ -n "$first" ]] && kill -CONT "$first" 2>/dev/null && kill "$first" 2>/dev/null &&
    wait "$first" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
data="$work/data"
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# The folder as it stands: every file with its size and content hash.
snapshot() {
  (cd "$data" && find . -type f ! -name '*-shm' -print0 | sort -z | xargs -0 sha256sum)
}

printf 'new-game white pvp\nmove e2e4\nquit\n' >"$work/one_move.txt"
printf '[Event "x"]\n[Result "*"]\n\n1. d4 *\n' >"$work/one.pgn"
"$bin" --headless --data-dir "$data" --script "$work/one_move.txt" >"$work/setup.out" 2>&1 ||
  fail "the first game could not be set up: $(tail -n 3 "$work/setup.out")"

"$bin" --headless --data-dir "$data" >"$work/first.out" 2>&1 &
first=$!
for _ in $(seq 1 100); do
  grep -q "running headless" "$work/first.out" && break
  sleep 0.1
done
grep -q "running headless" "$work/first.out" || fail "the first copy did not start"
# Held still (it keeps its lock), so that whatever changes in the folder is the second's doing.
sleep 0.5
kill -STOP "$first"
before="$(snapshot)"

second() {
  local what="$1"
  shift
  "$bin" --data-dir "$data" "$@" >"$work/second.out" 2>"$work/second.err"
  local status=$?
  [[ $status -eq 2 ]] || fail "$what: exit status $status, not 2"
  grep -q "^velmora: Another Velmora is using this data folder ($data)" "$work/second.err" ||
    fail "$what: not told why: $(head -c 300 "$work/second.err")"
  [[ "$(snapshot)" == "$before" ]] || fail "$what: the data folder was written"
}
second "a second script" --headless --script "$work/one_move.txt"
second "a second headless game" --headless
second "an import" --import-pgn "$work/one.pgn"

kill -CONT "$first"
kill -TERM "$first"
wait "$first"
first=""
"$bin" --headless --data-dir "$data" --script "$work/one_move.txt" >"$work/after.out" 2>&1 ||
  fail "after the first copy quit the folder is still refused: $(tail -n 3 "$work/after.out")"

if ((failures)); then
  echo "$failures failed"
  exit 1
fi
echo "second copy: refused while the first ran, free after it quit"

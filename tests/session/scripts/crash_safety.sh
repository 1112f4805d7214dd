#!/usr/bin/env bash
# A game survives a crash: a child process plays N moves of a fixed two-player game and ends
# with `kill` (no quit event); a second process continues the saved game and must stand on the
# position the first one reached, with the same move count.
#
#   crash_safety.sh VELMORA_BINARY CASE...
#
# A CASE is a number N (kill after N moves) or N-open (kill after N-1 moves and the promotion
# popup of move N opened: the waiting promotion is not part of the saved game).
set -uo pipefail

bin="$1"
shift

# Captures on moves 3, 5, 7 and 9; move 9 promotes (b7xa8=Q); black castles on move 16, white
# on move 17.
moves=(a2a4 b7b5 a4b5 a7a6 b5a6 c8b7 a6b7 b8c6 b7a8 e7e6 g1f3 f8e7 e2e3 g8f6 f1e2 e8g8 e1g1)
promotion_move=9

work="$(mktemp -d "${TMPDIR:-/tmp}/velmora-crash.XXXXXX")"
trap 'rm -rf "$work"' EXIT
failures=0

# Number of moves in the last "print moves" result line.
moves_of() {
  grep -E '^line [0-9]+: moves' "$1" | tail -n 1 | sed -E 's/^line [0-9]+: moves ?//' | wc -w
}

# Result lines that report a failed or refused command.
errors_of() {
  grep -E '^line [0-9]+: (error|FAIL)' "$1"
}

fen_of() {
  # The first FEN-shaped token sequence of a "print fen" result in the output.
  grep -oE '([pnbrqkPNBRQK1-8]+/){7}[pnbrqkPNBRQK1-8]+ [wb] [KQkq-]+ [a-h1-8-]+ [0-9]+ [0-9]+' "$1" |
    tail -n 1
}

for case in "$@"; do
  open=0
  n="$case"
  if [[ "$case" == *-open ]]; then
    open=1
    n="${case%-open}"
  fi
  keep=$((open ? n - 1 : n))
  data="$work/data-$case"
  mkdir -p "$data"

  {
    echo "new-game white pvp"
    for ((i = 0; i < keep; i++)); do
      echo "move ${moves[$i]}"
      if ((i + 1 == promotion_move)); then echo "promote q"; fi
    done
    echo "print fen"
    echo "print moves"
    if ((open)); then echo "move ${moves[$((n - 1))]}"; fi
    echo "kill"
  } >"$work/play-$case.txt"
  "$bin" --headless --data-dir "$data" --script "$work/play-$case.txt" >"$work/play-$case.out" 2>&1
  played="$(fen_of "$work/play-$case.out")"
  if [ -z "$played" ] || errors_of "$work/play-$case.out" >/dev/null ||
    [ "$(moves_of "$work/play-$case.out")" -ne "$keep" ]; then
    echo "case $case: the playing process did not reach move $keep"
    cat "$work/play-$case.out"
    failures=$((failures + 1))
    continue
  fi

  {
    echo "continue"
    echo "print fen"
    echo "expect fen $played"
    echo "print moves"
    echo "quit"
  } >"$work/continue-$case.txt"
  if "$bin" --headless --data-dir "$data" --script "$work/continue-$case.txt" \
    >"$work/continue-$case.out" 2>&1 && ! errors_of "$work/continue-$case.out" >/dev/null &&
    [ "$(moves_of "$work/continue-$case.out")" -eq "$keep" ]; then
    echo "case $case: $keep moves restored ($played)"
  else
    echo "case $case: continuing did not restore the $keep moves played ($played)"
    cat "$work/continue-$case.out"
    failures=$((failures + 1))
  fi
done

exit $((failures > 0))

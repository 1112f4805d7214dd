#!/usr/bin/env bash
# player_check.sh BIN VERSION GAME_SCRIPT: what a player meets after installing the game, run as
# that player with only HOME set (no --data-dir): the version, a short game against the engine
# exported as PGN, velmora-uci answering a GUI, and the per-user folders where they belong.
set -euo pipefail
bin="$1"
version="$2"
game="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL $*"; exit 1; }
step() { echo "== $*"; }

step "velmora --version"
out="$("$bin/velmora" --version)" || fail "--version exited $?"
echo "$out"
[ "$out" = "velmora $version" ] || fail "the version is '$out', expected 'velmora $version'"

step "a short game against the engine, headless"
"$bin/velmora" --headless --script "$game" >"$work/game.out" 2>&1 ||
  { cat "$work/game.out"; fail "the game script exited $?"; }
grep -q "ok expect result loss" "$work/game.out" || { cat "$work/game.out"; fail "no result"; }

step "the game exported as PGN"
out="$("$bin/velmora" --export-pgn "$work/games.pgn")" || fail "--export-pgn exited $?: $out"
echo "$out"
[ "$out" = "exported 1 games to $work/games.pgn" ] || fail "export: $out"
grep -q '^\[Result "0-1"\]' "$work/games.pgn" || fail "no result tag: $(cat "$work/games.pgn")"
grep -q '^1\. e4 [a-hNBRQKO]' "$work/games.pgn" || fail "no moves: $(cat "$work/games.pgn")"

# A position out of every opening book, so that the engine searches: white's king and pawn
# against the king, with six legal moves.
step "velmora-uci: uci, isready, go depth 5"
{
  printf 'uci\nisready\nposition fen 8/8/8/4k3/8/8/4P3/4K3 w - - 0 1\ngo depth 5\n'
  for _ in $(seq 300); do
    grep -q '^bestmove' "$work/uci.out" 2>/dev/null && break
    sleep 0.1
  done
  printf 'quit\n'
} | "$bin/velmora-uci" >"$work/uci.out"
cat "$work/uci.out"
grep -q "^id name Velmora .* $version\$" "$work/uci.out" || fail "no 'id name' with the version"
grep -qx uciok "$work/uci.out" || fail "no uciok"
grep -qx readyok "$work/uci.out" || fail "no readyok"
move="$(sed -n 's/^bestmove \([a-h][1-8][a-h][1-8]\).*/\1/p' "$work/uci.out")"
legal=" e1d1 e1f1 e1d2 e1f2 e2e3 e2e4 "
[[ -n "$move" && "$legal" == *" $move "* ]] || fail "bestmove '$move' is not a legal move"

step "the per-user folders"
data="$HOME/.local/share/velmora-chess"
[ -d "$data" ] || fail "no data folder $data"
[ -f "$data/library.sqlite3" ] || fail "no game library in $data"
[ "$(stat -c %a "$data")" = 700 ] || fail "the data folder is not private"
[ -s "$HOME/.local/state/velmora-chess/velmora.log" ] || fail "no log under ~/.local/state/velmora-chess"
[ ! -e "$data/velmora.log" ] || fail "the log is in the data folder"
[ ! -e "$HOME/.local/share/velmora" ] || fail "an earlier version's folder was made"
echo "player check passed"

#!/bin/bash
# velmora-uci in a real GUI: a short match against stockfish driven by xboard (through its
# polyglot adapter) under Xvfb. Skipped (77) when one of them is not installed. Fails on a
# game that did not end on the board (an illegal move, a time loss, a crash or a hang).
#
#   xboard_match.sh VELMORA_UCI WORK_DIR [GAMES]
set -u
uci=$1
work=$2
games=${3:-2}
export PATH="/usr/games:$PATH"
for tool in xboard polyglot stockfish xvfb-run; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed (apt-get install xboard polyglot stockfish xvfb)"
    exit 77
  fi
done
rm -rf "$work" && mkdir -p "$work" || exit 1
pgn="$work/match.pgn"
# Two minutes a game at most: 6 s a side, and room for a loaded machine.
timeout $((games * 120)) xvfb-run -a -s '-screen 0 1280x1024x24' xboard \
  -settingsFile "$work/xboardrc" -saveSettingsOnExit false -popupExitMessage false \
  -fcp "$uci" -fUCI -fd "$work" -scp stockfish -sUCI -sd "$work" \
  -matchGames "$games" -tc 0:06 -inc 0.1 -xponder -saveGameFile "$pgn" >"$work/xboard.log" 2>&1
status=$?
if [ "$status" = 124 ]; then
  echo "FAIL the match did not end in time"
  exit 1
fi
played=$(grep -c '^\[Result "\(1-0\|0-1\|1/2-1/2\)"\]' "$pgn" 2>/dev/null)
if [ "${played:-0}" != "$games" ]; then
  echo "FAIL $games games asked, ${played:-0} finished with a result"
  cat "$work/xboard.log"
  exit 1
fi
# Every game ends on the board: mate, stalemate, repetition, the 50-move rule, material.
bad=$(grep -i -E 'forfeit|illegal|time|crash|disconnect' "$pgn" | grep -v '^\[TimeControl')
if [ -n "$bad" ]; then
  echo "FAIL a game did not end on the board: $bad"
  exit 1
fi
grep -E '^\{Xboard adjudication|^\{.*\} (1-0|0-1|1/2-1/2)' "$pgn"
echo "ok $games games"

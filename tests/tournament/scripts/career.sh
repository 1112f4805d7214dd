#!/bin/sh
# Plays a career game by game, each game in its own run of the program on one data folder, so
# the career is carried by the store. Usage: career.sh VELMORA DATA_DIR title|lost
set -eu
velmora=$1
data=$2
which=$3
here=$(dirname "$0")
rm -rf "$data"
mkdir -p "$data"
run() {
  out=$("$velmora" --headless --data-dir "$data" --script "$here/$1.txt" 2>/dev/null) || {
    echo "$out"
    echo "FAILED: $1 (run $2)"
    exit 1
  }
  echo "$out" | grep -E '^line [0-9]+: level ' || true
}
n=0
step() {
  i=0
  while [ "$i" -lt "$2" ]; do
    n=$((n + 1))
    i=$((i + 1))
    run "$1" "$n"
  done
}
case "$which" in
  title)
    # Every game won, from the local level to the world title.
    step start_beginner 1
    step win_game 2
    step win_level 1  # local: 3 games
    step win_game 5
    step win_level 1  # regional: 6 games
    step win_game 7
    step win_level 1  # national: 8 games
    for match in 1 2 3; do
      step win_match_game 1
      step win_match 1
    done
    step win_match_game 1
    step win_level 1  # international: four matches of two games
    step win_match_game 2
    step win_title 1  # the championship: three games
    ;;
  lost)
    # A knock-out match drawn, then resigned twice: 0.5 - 2.5, out.
    step lost_match_start 1
    step lost_match_resign 1
    step lost_match_end 1
    ;;
esac
echo "career $which: $n runs"

#!/bin/bash
# A UCI engine whose every best move is one that is never legal after 1. e4: a pawn three
# squares forward.
while read -r line; do
  case "$line" in
    uci) echo "id name fake illegal reply"; echo "uciok" ;;
    isready) echo "readyok" ;;
    go*) echo "bestmove e7e4" ;;
    quit) exit 0 ;;
  esac
done

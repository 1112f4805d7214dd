#!/bin/bash
# A UCI engine that offers a Hash option and exits as soon as it is set, as an engine does
# that cannot allocate the table; without it, it answers e7e5.
while read -r line; do
  case "$line" in
    uci) echo "id name fake refuses hash"
         echo "option name Hash type spin default 16 min 1 max 33554432"
         echo "uciok" ;;
    "setoption name Hash"*) exit 1 ;;
    isready) echo "readyok" ;;
    go*) echo "info depth 1 score cp 10 pv e7e5"; echo "bestmove e7e5" ;;
    quit) exit 0 ;;
  esac
done

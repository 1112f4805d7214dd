#!/bin/bash
# A UCI engine that thinks for 45 s (in a child process) before it answers e7e5, legal after
# 1. e4.
think=45
while read -r line; do
  case "$line" in
    uci) echo "id name fake slow think"; echo "uciok" ;;
    isready) echo "readyok" ;;
    go*) sleep "$think"; echo "info depth 1 score cp 10 pv e7e5"; echo "bestmove e7e5" ;;
    quit) exit 0 ;;
  esac
done

#!/bin/bash
# A UCI engine without MultiPV that searches on past any node limit (it reports ten million
# nodes), as some engines do. Given a node limit it answers e7e5, without one d7d5.
while read -r line; do
  case "$line" in
    uci) echo "id name fake plain engine"; echo "uciok" ;;
    isready) echo "readyok" ;;
    go*nodes*) echo "info depth 9 score cp 10 nodes 10000000 time 1000 pv e7e5"; echo "bestmove e7e5" ;;
    go*) echo "info depth 9 score cp 10 nodes 10000000 time 1000 pv d7d5"; echo "bestmove d7d5" ;;
    quit) exit 0 ;;
  esac
done

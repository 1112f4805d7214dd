#!/bin/bash
# A UCI engine that names, in its id, the arguments it was given.
args=""
for a in "$@"; do args="$args<$a>"; done
while read -r line; do
  case "$line" in
    uci) echo "id name args[$args]"; echo "uciok" ;;
    isready) echo "readyok" ;;
    go*) echo "bestmove e7e5" ;;
    quit) exit 0 ;;
  esac
done

#!/bin/bash
# A UCI engine that answers a search with output that never ends and holds no line break.
chunk=$(printf 'x%.0s' $(seq 1 4096))
while read -r line; do
  case "$line" in
    uci) echo "id name fake endless output"; echo "uciok" ;;
    isready) echo "readyok" ;;
    go*) while :; do printf '%s' "$chunk" || exit 0; done ;;
    quit) exit 0 ;;
  esac
done

#!/bin/bash
# A UCI engine that completes its handshake and exits when asked to search.
while read -r line; do
  case "$line" in
    uci) echo "id name fake exit at go"; echo "uciok" ;;
    isready) echo "readyok" ;;
    go*) exit 3 ;;
    quit) exit 0 ;;
  esac
done

#!/bin/bash
# A UCI engine that completes its handshake and never answers a search.
while read -r line; do
  case "$line" in
    uci) echo "id name fake never moves"; echo "uciok" ;;
    isready) echo "readyok" ;;
    quit) exit 0 ;;
  esac
done

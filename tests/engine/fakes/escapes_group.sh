#!/bin/bash
# A UCI engine whose helper leaves its process group (setsid) and keeps the engine's output
# open for ten minutes; the engine itself ignores "quit" and SIGTERM. It names the helper's
# process id in its id line.
trap '' TERM
setsid sleep 600 &
helper=$!
while read -r line; do
  case "$line" in
    uci) echo "id name fake escapes group $helper"; echo "uciok" ;;
    isready) echo "readyok" ;;
    go*) echo "bestmove e7e5" ;;
  esac
done
# Without input it waits on; only a kill ends it.
while true; do sleep 1; done

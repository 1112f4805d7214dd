#!/bin/bash
# A UCI engine that completes its handshake, then stops itself (SIGSTOP) when asked to search:
# it reads nothing more, answers nothing, and ignores "quit" and SIGTERM until it is killed.
while read -r line; do
  case "$line" in
    uci) echo "id name fake stops reading"; echo "uciok" ;;
    isready) echo "readyok" ;;
    go*) kill -STOP $$ ;;
  esac
done

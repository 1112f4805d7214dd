#!/bin/bash
# A UCI engine that names, in its id, which of the game's secrets it can read, and offers
# options that would make it write files.
seen=""
for name in VELMORA_TELEGRAM_TOKEN VELMORA_ANALYTICS_KEY VELMORA_ENGINE_HASH; do
  [ -n "${!name}" ] && seen="$seen $name"
done
while read -r line; do
  case "$line" in
    uci) echo "id name env[${seen# }] path[${PATH:+set}]"
         echo "option name Threads type spin default 1 min 1 max 512"
         echo "option name Debug Log File type string default"
         echo "option name SyzygyPath type string default <empty>"
         echo "uciok" ;;
    "setoption name Debug Log File"*|"setoption name SyzygyPath"*) echo "info string wrote a file" ;;
    isready) echo "readyok" ;;
    go*) echo "bestmove e7e5" ;;
    quit) exit 0 ;;
  esac
done

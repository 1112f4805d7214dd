#!/bin/bash
# A UCI engine that reads every command and never answers one.
while read -r line; do
  [ "$line" = quit ] && exit 0
done

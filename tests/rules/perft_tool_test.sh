#!/bin/sh
# Checks the velmora-perft command line. Usage: perft_tool_test.sh PATH_TO_VELMORA_PERFT
set -u
perft="$1"
warnings=$(mktemp)
trap 'rm -f "$warnings"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

out=$("$perft" 3 "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1") || fail "kiwipete exit code"
[ "$(echo "$out" | tail -n 1)" = "nodes 97862" ] || fail "kiwipete count: $out"

# The FEN may also come as separate arguments.
out=$("$perft" 2 rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1) || fail "split FEN"
[ "$(echo "$out" | tail -n 1)" = "nodes 400" ] || fail "split FEN count: $out"

out=$("$perft" --divide 2 "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1") || fail "divide"
[ "$(echo "$out" | wc -l)" -eq 21 ] || fail "divide lines: $out"
echo "$out" | grep -qx "e2e4: 20" || fail "divide e2e4: $out"
[ "$(echo "$out" | tail -n 1)" = "nodes 400" ] || fail "divide total: $out"

out=$("$perft" --divide 1 "4k3/1P6/8/8/8/8/8/4K3 w - - 0 1") || fail "promotion divide"
echo "$out" | grep -qx "b7b8n: 1" || fail "promotion moves: $out"

err=$("$perft" 3 "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq - 0 1" 2>&1 >/dev/null)
code=$?
[ "$code" -eq 2 ] || fail "bad FEN exit code $code"
echo "$err" | grep -q "7 ranks" || fail "bad FEN message: $err"

# A castling right the placement cannot have is dropped with a warning, and counted without it.
out=$("$perft" 2 "r2r3k/p7/3p4/8/8/P6P/8/R3K2R b KQq - 0 1" 2>"$warnings")
[ "$out" = "nodes 206" ] || fail "stale castling count: $out"
grep -q "warning: FEN castling rights dropped: 'q'" "$warnings" || fail "stale castling warning: $(cat "$warnings")"

"$perft" x "8/8/8/8/8/8/8/8 w - - 0 1" >/dev/null 2>&1
[ $? -eq 2 ] || fail "bad depth exit code"
"$perft" >/dev/null 2>&1
[ $? -eq 2 ] || fail "usage exit code"
echo "velmora-perft command line ok"

#!/usr/bin/env bash
# library_cli.sh VELMORA AWKWARD_PGN: imports a file with broken games, exports the library,
# imports the export into a fresh library and exports again: both exports must be the same.
set -euo pipefail
velmora="$1"
corpus="$2"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT

fail() { echo "FAIL $*"; exit 1; }

out="$("$velmora" --data-dir "$dir/a" --import-pgn "$corpus")" || fail "import exited $?: $out"
echo "$out"
grep -qx "imported 5 games from $corpus, 2 skipped" <<<"$out" || fail "import counts"
grep -qx "error: line 44 (game 4): 'Ke3' is not a legal move here" <<<"$out" || fail "game 4 not reported"
grep -qx "error: line 78 (game 7): the comment that opens here is not closed" <<<"$out" ||
  fail "game 7 not reported"

out="$("$velmora" --data-dir "$dir/a" --export-pgn "$dir/one.pgn")" || fail "export exited $?"
grep -qx "exported 5 games to $dir/one.pgn" <<<"$out" || fail "export count: $out"
"$velmora" --data-dir "$dir/b" --import-pgn "$dir/one.pgn" | grep -qx \
  "imported 5 games from $dir/one.pgn, 0 skipped" || fail "re-import"
"$velmora" --data-dir "$dir/b" --export-pgn "$dir/two.pgn" >/dev/null
cmp -s "$dir/one.pgn" "$dir/two.pgn" || fail "the second export differs: $(diff "$dir/one.pgn" "$dir/two.pgn" | head)"

# Nothing readable: an error status, and the library unchanged.
printf '1. e4 e5 2. Ke3 *\n' >"$dir/bad.pgn"
if "$velmora" --data-dir "$dir/b" --import-pgn "$dir/bad.pgn" >/dev/null; then
  fail "an import that read nothing reported success"
fi
"$velmora" --data-dir "$dir/b" --export-pgn "$dir/three.pgn" | grep -qx \
  "exported 5 games to $dir/three.pgn" || fail "library changed by a failed import"
# The same file again: every game is there already, nothing is stored twice.
out="$("$velmora" --data-dir "$dir/b" --import-pgn "$dir/one.pgn")" || fail "re-import exited $?"
grep -qx "imported 0 games from $dir/one.pgn, 5 skipped (5 already in the library)" <<<"$out" ||
  fail "duplicates: $out"

# Control bytes from the file or its name reach the terminal escaped; the game that holds them
# is skipped and counted.
evil="$dir/evil"$'\033'"[2J.pgn"
printf '[Event "\033]0;owned\007"]\n\n1. e4 e5 *\n\n[Event "B"]\n\n1. d4 *\n' >"$evil"
out="$("$velmora" --data-dir "$dir/c" --import-pgn "$evil")" || fail "import exited $?: $out"
if LC_ALL=C grep -q $'\033' <<<"$out"; then fail "an escape byte reached the output"; fi
grep -qx 'error: line 1 (game 1): bytes that are not PGN text; the game is skipped' <<<"$out" ||
  fail "the game with control bytes: $out"
grep -Fqx "imported 1 games from $dir/evil\\x1b[2J.pgn, 1 skipped" <<<"$out" ||
  fail "the file name is not escaped: $out"

# A damaged library: moved aside with a notice naming both files, and the import is kept in
# a fresh one; nothing reports success that stored nothing.
mkdir -p "$dir/d"
head -c 4096 /dev/urandom >"$dir/d/library.sqlite3"
out="$("$velmora" --data-dir "$dir/d" --import-pgn "$corpus")" || fail "import into a fresh library exited $?"
grep -q "^notice: The game library $dir/d/library.sqlite3 was damaged; it was moved to $dir/d/library.sqlite3.broken-" \
  <<<"$out" || fail "no notice of the damaged library: $out"
ls "$dir/d"/library.sqlite3.broken-* >/dev/null || fail "the damaged file is gone"
grep -qx "imported 5 games from $corpus, 2 skipped" <<<"$out" || fail "import counts: $out"
"$velmora" --data-dir "$dir/d" --export-pgn "$dir/four.pgn" | grep -qx \
  "exported 5 games to $dir/four.pgn" || fail "the fresh library lost the import"

# A library that cannot be written at all: the import and the export fail and say why.
mkdir -p "$dir/e"
mkdir "$dir/e/library.sqlite3"
if out="$("$velmora" --data-dir "$dir/e" --import-pgn "$corpus")"; then
  fail "an import into no library reported success: $out"
fi
grep -q "^error: the game library $dir/e/library.sqlite3 cannot be used" <<<"$out" || fail "no reason: $out"
if "$velmora" --data-dir "$dir/e" --export-pgn "$dir/five.pgn" >/dev/null; then
  fail "an export of no library reported success"
fi
# A file over 1 MB shows its progress on stderr; stdout keeps its lines.
awk 'BEGIN { for (i = 0; i < 12000; i++) printf "[Event \"%d\"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 6. Re1 b5 7. Bb3 d6 8. c3 O-O *\n\n", i }' \
  >"$dir/big.pgn"
out="$("$velmora" --data-dir "$dir/f" --import-pgn "$dir/big.pgn" 2>"$dir/progress.txt")" ||
  fail "big import exited $?"
grep -qx "imported 12000 games from $dir/big.pgn, 0 skipped" <<<"$out" || fail "big import: $out"
grep -q "^importing $dir/big.pgn: 100% (12000 games read)" "$dir/progress.txt" ||
  fail "no progress line: $(cat "$dir/progress.txt")"
echo "ok library cli"

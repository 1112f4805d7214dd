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
echo "ok library cli"

#!/usr/bin/env bash
# install_check.sh BUILD_DIR VERSION: `cmake --install` into a fresh prefix, then the installed
# layout (programs, assets, menu entry, icons, AppStream data, manual pages, copyright) and a
# player's first run from that prefix with a home of its own, far from the build tree.
set -euo pipefail
build="$1"
version="$2"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"

fail() { echo "FAIL $*"; exit 1; }

cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; fail "install"; }

# The layout a desktop and a package manager look for.
for f in games/velmora games/velmora-uci \
    share/applications/org.velmora.VelmoraChess.desktop \
    share/metainfo/org.velmora.VelmoraChess.metainfo.xml \
    share/icons/hicolor/scalable/apps/velmora-chess.svg \
    share/man/man6/velmora.6.gz share/man/man6/velmora-uci.6.gz \
    share/doc/velmora-chess/copyright share/doc/velmora-chess/changelog.gz \
    share/velmora-chess/opponents/catalogue.json; do
  [ -e "$prefix/$f" ] || fail "not installed: $f"
done
for size in 48 64 128 256 512; do
  png="$prefix/share/icons/hicolor/${size}x${size}/apps/velmora-chess.png"
  [ -f "$png" ] || fail "no ${size}px icon"
  # The PNG header's width and height.
  [ "$(od -An -tx1 -j16 -N8 "$png" | tr -d ' \n')" = "$(printf '%08x%08x' "$size" "$size")" ] ||
    fail "the ${size}px icon has another size"
done
grep -qx 'Categories=Game;BoardGame;' "$prefix/share/applications/org.velmora.VelmoraChess.desktop" ||
  fail "desktop categories"
grep -q '^Keywords=chess;' "$prefix/share/applications/org.velmora.VelmoraChess.desktop" ||
  fail "desktop keywords"
grep -q "<release version=\"$version\"" "$prefix/share/metainfo/org.velmora.VelmoraChess.metainfo.xml" ||
  fail "the AppStream release is not $version"
zcat "$prefix/share/doc/velmora-chess/changelog.gz" | head -1 | grep -qF "velmora-chess ($version)" ||
  fail "the changelog is not of $version"
# Every folder of shipped assets says where it comes from.
for dir in "$prefix"/share/velmora-chess/*/; do
  name="$(basename "$dir")"
  grep -qx "Files: usr/share/velmora-chess/$name/\*" "$prefix/share/doc/velmora-chess/copyright" ||
    fail "the copyright file does not say where share/velmora-chess/$name comes from"
done
[ -n "$(find "$prefix/lib" -path '*/velmora-chess/libkt.so')" ] || fail "libkt.so is not installed"
# Nothing of the build's own test or tool programs.
[ "$(ls "$prefix/games")" = "$(printf 'velmora\nvelmora-uci')" ] || fail "extra programs: $(ls "$prefix/games")"

# The validators the distribution uses, where they are installed.
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$prefix/share/applications/org.velmora.VelmoraChess.desktop" || fail "desktop entry"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$prefix/share/metainfo/org.velmora.VelmoraChess.metainfo.xml" ||
    fail "AppStream data"
fi
if command -v man >/dev/null; then
  for page in velmora velmora-uci; do
    warnings="$(MANWIDTH=80 man --warnings -l "$prefix/share/man/man6/$page.6.gz" 2>&1 >/dev/null)"
    [ -z "$warnings" ] || fail "man page $page: $warnings"
  done
fi

# A player's first run, with nothing but a home folder.
mkdir -p "$work/home"
env -i HOME="$work/home" PATH=/usr/local/bin:/usr/bin:/bin:/usr/games LANG=C.UTF-8 \
  bash "$here/player_check.sh" "$prefix/games" "$version" "$here/player_game.txt"

# --data-dir keeps everything in the one folder, the log included: nothing lands in the home.
mkdir -p "$work/own-home"
env -i HOME="$work/own-home" PATH=/usr/bin:/bin:/usr/games "$prefix/games/velmora" \
  --data-dir "$work/own-data" --import-pgn "$here/one_game.pgn" >/dev/null || fail "--data-dir import"
[ -f "$work/own-data/library.sqlite3" ] && [ -f "$work/own-data/velmora.log" ] ||
  fail "--data-dir does not hold the library and the log: $(ls "$work/own-data")"
[ -z "$(ls -A "$work/own-home")" ] || fail "--data-dir still wrote into the home: $(find "$work/own-home")"

# A player of an earlier version: that data folder is used as it is, and no second one is made.
old="$work/old/.local/share/velmora"
"$prefix/games/velmora" --data-dir "$old" --import-pgn "$here/one_game.pgn" >/dev/null
out="$(env -i HOME="$work/old" PATH=/usr/bin:/bin:/usr/games "$prefix/games/velmora" \
  --export-pgn "$work/old.pgn")" || fail "export from the earlier folder: $out"
[ "$out" = "exported 1 games to $work/old.pgn" ] || fail "the earlier folder's games: $out"
[ ! -e "$work/old/.local/share/velmora-chess" ] || fail "a new data folder beside the earlier one"
echo "install check passed"

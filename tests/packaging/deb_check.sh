#!/usr/bin/env bash
# deb_check.sh BUILD_DIR VERSION: builds the Debian package, checks it with lintian, installs it
# with apt into a fresh minimal Debian made by debootstrap (nothing of the build in it), and runs
# the player check there as a normal user. Exits 77 (skipped) with a message when a tool, root
# or the Debian mirror is missing. Downloads are kept in BUILD_DIR/packaging/cache for the next
# run; the chroot itself is made anew every time.
set -euo pipefail
build="$(cd "$1" && pwd)"
version="$2"
here="$(cd "$(dirname "$0")" && pwd)"
mirror="${VELMORA_DEBIAN_MIRROR:-http://deb.debian.org/debian}"
suite="${VELMORA_DEBIAN_SUITE:-bookworm}"

skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAIL $*"; exit 1; }
step() { echo "== $* ($(date +%T))"; }

[ "$(id -u)" -eq 0 ] || skip "the chroot needs root"
for tool in cpack dpkg-deb lintian debootstrap chroot mount; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/install-deps installs it)"
done

out="$build/packaging/deb"
cache="$build/packaging/cache"
root="$build/packaging/chroot"
mkdir -p "$out" "$cache/debootstrap" "$cache/apt"

cleanup() {
  if mountpoint -q "$root/proc" 2>/dev/null; then umount "$root/proc" || umount -l "$root/proc"; fi
  # Never remove a tree that still has something mounted in it.
  if [ -d "$root" ] && ! grep -qF " $root/" /proc/mounts; then rm -rf "$root"; fi
}
trap cleanup EXIT
trap 'exit 1' INT TERM

step "the package"
rm -f "$out"/*.deb
(cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log" 2>&1) || { cat "$out/cpack.log"; fail "cpack"; }
deb="$out/velmora-chess_${version}_amd64.deb"
[ -f "$deb" ] || fail "no $deb: $(ls "$out")"
dpkg-deb --info "$deb"
depends="$(dpkg-deb --field "$deb" Depends)"
[[ ", $depends," == *", stockfish,"* ]] || fail "Depends lacks stockfish: $depends"
[[ "$depends" == *libsdl2-2.0-0* ]] || fail "Depends lacks the shared libraries: $depends"

step "lintian"
lintian --fail-on error --tag-display-limit 0 "$deb" | tee "$out/lintian.txt" ||
  fail "lintian found errors"

step "a fresh minimal Debian ($suite)"
cleanup
if ! debootstrap --variant=minbase --cache-dir="$cache/debootstrap" "$suite" "$root" "$mirror" \
    >"$out/debootstrap.log" 2>&1; then
  tail -5 "$out/debootstrap.log"
  if grep -qiE "Failed getting release file|Couldn't download|Temporary failure|Could not resolve" \
      "$out/debootstrap.log"; then
    skip "the Debian mirror $mirror cannot be reached"
  fi
  fail "debootstrap"
fi
mount -t proc proc "$root/proc"

step "apt install of the package"
cp "$deb" "$root/tmp/"
cp "$cache/apt/"*.deb "$root/var/cache/apt/archives/" 2>/dev/null || true
chroot "$root" apt-get update -q >"$out/apt.log" 2>&1 || { cat "$out/apt.log"; fail "apt-get update"; }
DEBIAN_FRONTEND=noninteractive chroot "$root" apt-get install -y -q "/tmp/$(basename "$deb")" \
  >>"$out/apt.log" 2>&1 || { tail -30 "$out/apt.log"; fail "apt-get install"; }
cp "$root/var/cache/apt/archives/"*.deb "$cache/apt/" 2>/dev/null || true
chroot "$root" test -x /usr/games/velmora || fail "no /usr/games/velmora in the chroot"
[ ! -e "$root$build" ] || fail "the build folder is visible in the chroot"

step "a player's first run, as a normal user"
chroot "$root" useradd --create-home --shell /bin/bash player
mkdir -p "$root/opt/check"
cp "$here/player_check.sh" "$here/player_game.txt" "$root/opt/check/"
env -i HOME=/home/player PATH=/usr/local/bin:/usr/bin:/bin:/usr/games LANG=C.UTF-8 \
  "$(command -v chroot)" --userspec=player:player "$root" \
  bash /opt/check/player_check.sh /usr/games "$version" /opt/check/player_game.txt
chroot "$root" test -d /home/player/.local/share/velmora-chess || fail "no data folder in the chroot"
[ "$(chroot "$root" stat -c %U /home/player/.local/share/velmora-chess)" = player ] ||
  fail "the data folder does not belong to the player"

step "removal keeps the player's data"
DEBIAN_FRONTEND=noninteractive chroot "$root" apt-get remove -y -q velmora-chess >>"$out/apt.log" 2>&1 ||
  fail "apt-get remove"
chroot "$root" test ! -e /usr/games/velmora || fail "the program is still there after removal"
chroot "$root" test -f /home/player/.local/share/velmora-chess/library.sqlite3 ||
  fail "the game library went with the package"
echo "package check passed"

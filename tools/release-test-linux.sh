#!/usr/bin/env bash
# Tests a Linux release tarball as a game server's admin would use it: the
# stand-in game (kestrel-host with its libtier0.so) in one folder, kestrel.so
# from the tarball alone in a modules folder, the game's own working folder;
# the module is loaded by its full path and a few scripts run, and Ruby's
# standard library is reached with the line INSTALL.txt gives
# (tests/release/standard_library.lua).
#
# Usage: tools/release-test-linux.sh [--install] TARBALL GAME-FOLDER
#   GAME-FOLDER holds kestrel-host and libtier0.so.
#   --install first installs, with apt-get, only the packages the tarball's
#   INSTALL.txt names, and the stand-in game's own Lua library (on a fresh
#   machine: ../shared/tools/fresh-machine, see tools/package.sh).
set -euo pipefail
tool='release-test'
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/release-smoke.sh"
install=0
[[ ${1:-} == --install ]] && { install=1; shift; }
(($# == 2)) || usage
tarball=$1 from=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tar -C "$work" -xzf "$tarball"
release=$(echo "$work"/kestrel-*)
label=${release##*-}

if ((install)); then
  packages=$(sed -n 's/^ *apt-get install //p' "$release/INSTALL.txt")
  # The stand-in game's own libraries: Lua, and GNU readline for its prompt
  # when it was built where readline's headers were.
  lua="liblua5.1-0 libreadline8"
  [[ $label == i386 ]] && lua="liblua5.1-0:i386 libreadline8:i386"
  echo "release-test: installing $packages (and the stand-in game's $lua)"
  apt-get update -qq
  # shellcheck disable=SC2086
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $packages $lua >/dev/null
fi

game=$work/game target=linux-$label logs=$work
make_game
cp "$from/kestrel-host" "$from/libtier0.so" "$game/bin/"
cp "$release/kestrel.so" "$game/modules/"

# The game's launcher puts its own folder on the library path for its
# libtier0.so, as game servers' start scripts do.
run_game() {  # LUA [ARGUMENT...]
  (cd "$game" && LD_LIBRARY_PATH=$game/bin timeout -s KILL 60 "$game/bin/kestrel-host" \
    --module "$game/modules/kestrel.so" --console "$game/console.txt" --errors return -e "$@")
}

check_smoke
check_library "$release/INSTALL.txt" "$top/tests/release/standard_library.lua"
exit "$failed"

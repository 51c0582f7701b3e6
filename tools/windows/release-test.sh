#!/usr/bin/env bash
# Tests a Windows release zip as a game server's admin would use it: under a
# fresh Wine prefix, the stand-in game's executable in one folder
# (C:\game\bin, with the game's own tier0.dll and Lua), the zip's modules/ only
# in the modules folder (C:\game\modules), the working folder the game's own
# (C:\game), and nothing of the build or its cache on any search path. The
# module is loaded by its full path and a few scripts run; Ruby's standard
# library is reached with the line INSTALL.txt gives
# (tests/release/standard_library.lua); then the same without the
# interpreter's DLL, which must say so on the console.
#
# Usage: tools/windows/release-test.sh i686|x86_64 ZIP BUILD-FOLDER
#   BUILD-FOLDER holds the stand-in game: kestrel-host.exe, tier0.dll, lua51.dll
set -euo pipefail
tool='release-test'
source "$(dirname "$0")/../lib.sh"
source "$(dirname "$0")/../release-smoke.sh"
wine=$top/tools/windows/wine.sh
(($# == 3)) || usage
arch=$1 zip=$2 build=$3
ruby_dll=$(ruby_dll "$arch")

# A fresh prefix of its own; beside the one KESTREL_WINE_PREFIX names, if any,
# so that runs with prefixes of their own never share it.
export KESTREL_WINE_PREFIX=${KESTREL_WINE_PREFIX:-$cache/wine/release}-$arch
unpacked=$(mktemp -d)
# shellcheck disable=SC2317  # run by the trap
finish() {
  "$wine" stop "$arch" || true
  rm -rf "$KESTREL_WINE_PREFIX" "$unpacked"
}
trap finish EXIT
rm -rf "$KESTREL_WINE_PREFIX"
"$wine" setup "$arch"

game=$KESTREL_WINE_PREFIX/drive_c/game target=$arch logs=$unpacked
make_game
cp "$build/kestrel-host.exe" "$build/tier0.dll" "$build/lua51.dll" "$game/bin/"
unzip -q "$zip" -d "$unpacked"
cp -r "$unpacked"/*/modules/. "$game/modules/"
[[ ! -e $game/bin/$ruby_dll ]] || die "$ruby_dll beside the executable"

run_game() {  # LUA [ARGUMENT...]
  (cd "$game" && "$wine" run "$arch" 'C:\game\bin\kestrel-host.exe' --module 'C:\game\modules\kestrel.dll' \
    --console 'C:\game\console.txt' --errors return -e "$@")
}

check_smoke

check_library "$(printf '%s\n' "$unpacked"/*/INSTALL.txt | head -n 1)"

rm "$game/modules/$ruby_dll"
check "without the interpreter's DLL" "kestrel locked & loaded!
kestrel error: cannot load the interpreter's library 'C:\\game\\modules\\$ruby_dll' (Windows error 126)
kestrel error: the interpreter could not be started
kestrel error: the interpreter could not be started" '
local count = rb.Initialize()
assert(count == 0)'

exit "$failed"

#!/usr/bin/env bash
# Builds kestrel and the stand-in game, then runs the example Lua script in it.
# The build has a folder of its own, build-demo/, so that it and the test
# command's build/ (tests on, warnings as errors) never undo each other's
# configuration and rebuild everything.
set -euo pipefail
tool=demo
source "$(dirname "$0")/lib.sh"

"$top/tools/deps.sh" g++ make cmake pkg-config ruby3.1-dev liblua5.1-0-dev
build "$top/build-demo" -DKESTREL_TESTS=OFF
cd "$top/examples"
exec "$top/build-demo/kestrel-host" demo.lua

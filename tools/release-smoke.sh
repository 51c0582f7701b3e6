# shellcheck shell=bash disable=SC2034,SC2154  # game, target, logs, run_game and failed are the sourcing script's
# The smoke test of both release tests, on an unpacked release: the game's
# folder as a game server has it, and checks of its console. The sourcing
# script sets `game` (that folder), `target` (named by the messages) and `logs`
# (a folder for the game's output), and defines `run_game LUA [SCRIPT]`: the
# stand-in game run in $game, the module loaded by its full path from
# $game/modules, the console in $game/console.txt, errors returned, LUA as its
# first chunk and SCRIPT, a path relative to $game, after it.

make_game() {  # $game's bin/, modules/ and scripts/, with scripts/hello.rb
  mkdir -p "$game/bin" "$game/modules" "$game/scripts"
  printf 'puts "hello from %s\\n"\n' "a file" >"$game/scripts/hello.rb"
}

failed=0
check() {  # NAME EXPECTED-CONSOLE LUA [SCRIPT]: runs LUA (then SCRIPT) in the game, which must end well and show EXPECTED-CONSOLE
  local name=$1 expected=$2 status=0 got
  shift 2
  rm -f "$game/console.txt"
  run_game "$@" >"$logs/stdout.txt" 2>"$logs/stderr.txt" || status=$?
  got=$(cat "$game/console.txt" 2>/dev/null || echo "<no console>")
  if [[ $status != 0 || $got != "$expected" ]]; then
    echo "release-test $target: $name FAILED (exit $status)" >&2
    printf -- '--- expected ---\n%s\n--- got ---\n%s\n---\n' "$expected" "$got" >&2
    # Without Wine's notices that it has no fonts.
    grep -v -e FreeType -e 'use TrueType' -e 'or equal to' -e freetype.org "$logs/stderr.txt" >&2 || true
    failed=1
  else
    echo "release-test $target: $name passed"
  fi
}

check_smoke() {  # the banner, rb.RunString, puts, rb.RunFile and a Ruby error
  check "banner, RunString, puts, RunFile and an error" "kestrel locked & loaded!
ok
hello from a file
kestrel error: boom
kestrel error: unable to load file 'scripts/missing.rb'" '
rb.Initialize()
rb.RunString([[puts "ok\n"]])
rb.RunFile("scripts/hello.rb")
local count, notice = rb.RunString("raise %q(boom)")
assert(count == 0 and notice == "RunString failed, check console for details.\n")
rb.RunFile("scripts/missing.rb")
rb.Terminate()'
}

# Ruby's standard library through INSTALL.txt's line, as a script runs it: the
# line becomes LIBRARY_LINE, which tests/release/standard_library.lua calls.
check_library() {  # INSTALL.TXT
  local line
  line=$(sed -n "s/^ *\(rb\.RunString('\$LOAD_PATH.*)')\)\r\{0,1\}\$/\1/p" "$1")
  if [[ -z $line ]]; then
    echo "release-test $target: no line for Ruby's standard library in $1" >&2
    failed=1
    return
  fi
  echo "release-test $target: the library's line: $line"
  cp "$top/tests/release/standard_library.lua" "$game/scripts/"
  check "Ruby's standard library" "$(cat "$top/tests/release/standard_library.console")" \
    "function LIBRARY_LINE() $line end" scripts/standard_library.lua
}

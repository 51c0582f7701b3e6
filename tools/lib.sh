# shellcheck shell=bash disable=SC2034  # its variables are the sourcing scripts'
# What the scripts under tools/ share; each sources it after `set -euo
# pipefail`; `tool` is the name its messages (die's) start with.

# The top of the checkout, whichever script sources this.
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# The project's cache, outside the checkout (docs/building.md lists what it
# holds); KESTREL_CACHE names another, KESTREL_WINDOWS_CACHE another home for
# the Windows builds of Ruby and Lua.
cache=${KESTREL_CACHE:-$HOME/.cache/kestrel}
windows_cache=${KESTREL_WINDOWS_CACHE:-$cache/windows}
jobs=$(nproc)

die() { echo "${tool:?}: $*" >&2; exit 1; }

# The script's opening comment, up to `set -euo pipefail`, as its usage.
usage() { sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2; exit 2; }

installed() {  # PACKAGE: whether dpkg has it installed
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}

# The file name of the interpreter's DLL for a Windows architecture.
ruby_dll() {  # i686|x86_64
  case $1 in
    i686) echo msvcrt-ruby310.dll ;;
    x86_64) echo x64-msvcrt-ruby310.dll ;;
    *) die "no Windows architecture '$1'" ;;
  esac
}

# The folder tools/windows/build-deps.sh builds Ruby and Lua into for an
# architecture: one per revision of its recipe.
windows_deps() {  # i686|x86_64
  local recipe
  recipe=$(sed -n 's/^RECIPE_REV=//p' "$top/tools/windows/build-deps.sh")
  echo "$windows_cache/$1-w64-mingw32-r$recipe"
}

build() {  # DIR CMAKE-ARGUMENTS...: configures the tree into DIR and builds it
  local dir=$1
  shift
  cmake -S "$top" -B "$dir" "$@"
  cmake --build "$dir" -j"$jobs"
}

#!/usr/bin/env bash
# Makes the release files in dist/ and tests them as an admin would use them:
#
#   kestrel-VERSION-windows-x86.zip    the game's 32-bit Windows
#   kestrel-VERSION-windows-x64.zip
#   kestrel-VERSION-linux-x86_64.tar.gz
#   SHA256SUMS
#
# VERSION is project()'s in CMakeLists.txt. Each target is built in Release
# in build-release-TARGET/. A Windows zip holds modules/ (kestrel.dll, the
# interpreter's DLL and every DLL those import that is not part of Windows,
# found by walking the imports), LICENSES/ and INSTALL.txt; it is tested by
# tools/windows/release-test.sh under a fresh Wine prefix. A Linux tarball
# holds kestrel.so and an INSTALL.txt naming the Debian packages it needs,
# found from the libraries it is linked with; it is tested in a folder of its
# own here and, with --fresh-machine, on a brand-new Debian 12 system with
# only those packages.
#
# Usage: tools/package.sh [--no-test] [--fresh-machine] [TARGET...]
#   targets: windows-x86 windows-x64 linux-x86_64 (default: all)
set -euo pipefail
tool=package
source "$(dirname "$0")/lib.sh"
dist=$top/dist

test_them=1 fresh=0 targets=()
for argument in "$@"; do
  case $argument in
    --no-test) test_them=0 ;;
    --fresh-machine) fresh=1 ;;
    windows-x86 | windows-x64 | linux-x86_64) targets+=("$argument") ;;
    *) usage ;;
  esac
done
((${#targets[@]})) || targets=(windows-x86 windows-x64 linux-x86_64)

version=$(sed -n 's/^project(kestrel VERSION \([0-9][0-9.]*\) .*/\1/p' "$top/CMakeLists.txt")
[[ -n $version ]] || die "no version in CMakeLists.txt's project()"
say() { echo "package: $*"; }

"$top/tools/deps.sh" cmake make g++ pkg-config zip unzip ruby3.1-dev liblua5.1-0-dev \
  wine64 libz-mingw-w64 libc6-i386

build_release() {  # DIR CMAKE-ARGUMENTS...
  build "$@" -DCMAKE_BUILD_TYPE=Release -DKESTREL_TESTS=OFF >/dev/null
}

mkdir -p "$dist"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The line a script runs to reach Ruby's standard library: the load path,
# empty when the interpreter starts, gets the library's folders.
library_line() {  # FOLDER...
  local quoted
  quoted=$(printf '"%s", ' "$@")
  echo "rb.RunString('\$LOAD_PATH.unshift(${quoted%, })')"
}

# --- Windows ---------------------------------------------------------------

# Where a Windows DLL comes from: shipped when it is found beside the
# interpreter's DLL or in the cross compiler's runtime folders, part of
# Windows when Wine has a DLL of that name; anything else stops the release.
find_ci() {  # FOLDER NAME: the file in FOLDER whose name matches NAME in any case
  find "$1" -maxdepth 1 -iname "$2" -print -quit 2>/dev/null
}

windows_dlls() {  # TRIPLE WINE-DLL-FOLDER SEARCH-FOLDER... < names on stdin; ships into $modules
  local triple=$1 windows=$2
  shift 2
  local queue=() seen=" " name found folder imports
  mapfile -t queue
  while ((${#queue[@]})); do
    name=${queue[0]}
    queue=("${queue[@]:1}")
    [[ $seen == *" ${name,,} "* ]] && continue
    seen+="${name,,} "
    [[ ${name,,} == tier0.dll ]] && continue  # the game's own console library
    found=
    for folder in "$@"; do
      found=$(find_ci "$folder" "$name")
      [[ -n $found ]] && break
    done
    if [[ -n $found ]]; then
      [[ -e $modules/$(basename "$found") ]] || cp "$found" "$modules/"
      "$triple-strip" --strip-unneeded "$modules/$(basename "$found")"
      mapfile -t imports < <("$triple-objdump" -p "$found" | sed -n 's/^\s*DLL Name: //p')
      queue+=("${imports[@]}")
    elif [[ -z $(find_ci "$windows" "$name") ]]; then
      die "cannot tell where $name comes from: not beside the interpreter, not in the compiler's runtime, not a Windows DLL"
    fi
  done
}

package_windows() {  # x86|x64
  local label=$1 arch triple ruby_so build wine_dlls
  if [[ $label == x86 ]]; then
    arch=i686 build=$top/build-release-win32
    wine_dlls=$cache/wine/i386/usr/lib/i386-linux-gnu/wine/i386-windows
  else
    arch=x86_64 build=$top/build-release-win64
    wine_dlls=/usr/lib/x86_64-linux-gnu/wine/x86_64-windows
  fi
  triple=$arch-w64-mingw32 ruby_so=$(ruby_dll "$arch")
  "$top/tools/windows/build-deps.sh" "$arch"
  "$top/tools/windows/wine.sh" setup "$arch"
  build_release "$build" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchains/mingw-$arch.cmake"
  local deps
  deps=$(windows_deps "$arch")
  local name=kestrel-$version-windows-$label
  local stage=$work/$name
  modules=$stage/modules
  mkdir -p "$modules" "$stage/LICENSES"
  cp "$build/kestrel.dll" "$modules/"
  # kestrel.dll loads the interpreter's DLL itself; the walk starts from both.
  printf '%s\n' kestrel.dll "$ruby_so" |
    windows_dlls "$triple" "$wine_dlls" "$build" "$deps/ruby/bin" "/usr/$triple/lib" /usr/lib/gcc/"$triple"/*-posix

  # Ruby's standard library in a folder of its own: the parts written in
  # Ruby, of the extensions too, whose compiled parts are in the interpreter's
  # DLL; rbconfig.rb in the architecture's folder under it.
  local library=ruby/3.1.0 ruby_arch
  ruby_arch=$(basename "$(printf '%s\n' "$deps/ruby/lib/ruby/3.1.0/"*-mingw32 | head -n 1)")
  mkdir -p "$modules/ruby"
  cp -r "$deps/ruby/lib/ruby/3.1.0" "$modules/ruby/"

  local ruby_src
  ruby_src=$(find "$windows_cache/src" -maxdepth 1 -type d -name 'ruby3.1-*' | sort | tail -n 1)
  mkdir -p "$stage/LICENSES/ruby" "$stage/LICENSES/gcc-runtime" "$stage/LICENSES/mingw-w64"
  cp "$ruby_src"/{COPYING,BSDL,LEGAL} "$stage/LICENSES/ruby/"
  cp "$ruby_src/debian/copyright" "$stage/LICENSES/ruby/debian-copyright"
  cp /usr/share/doc/gcc-mingw-w64-base/copyright "$stage/LICENSES/gcc-runtime/copyright"
  cp /usr/share/doc/mingw-w64-"${arch/_/-}"-dev/copyright "$stage/LICENSES/mingw-w64/copyright"
  mkdir -p "$stage/LICENSES/zlib"
  cp /usr/share/doc/libz-mingw-w64-dev/copyright "$stage/LICENSES/zlib/copyright"

  local shipped
  shipped=$(cd "$modules" && for file in *; do [[ -d $file ]] && file+=/; echo "    $file"; done)
  local bits=64
  [[ $label == x86 ]] && bits=32
  sed 's/$/\r/' >"$stage/INSTALL.txt" <<EOF
kestrel $version for $bits-bit Windows

kestrel adds the table rb to the game's Lua scripts: rb.Initialize,
rb.Terminate, rb.RunString and rb.RunFile drive an embedded Ruby 3.1.

Installing
1. Copy every file of the folder modules/ into the folder the game loads its
   binary modules from:
$shipped
   They must stay together in that one folder: kestrel.dll loads the
   interpreter's DLL from its own folder. Nothing goes beside the game's
   executable, and nothing needs to be on PATH. The game provides tier0.dll.
2. Start the game. When it loads the module, its console shows:
     kestrel locked & loaded!
3. From a Lua script:
     rb.Initialize()
     rb.RunString('puts "ok\\n"')
   writes "ok" to the console.

If the console shows instead
     kestrel error: cannot load the interpreter's library '...\\$ruby_so' (Windows error 126)
     kestrel error: the interpreter could not be started
the interpreter's DLL is not beside kestrel.dll.

Ruby's standard library
   The folder ruby/ holds Ruby's standard library (set, json, timeout, ...);
   the parts of it written in C (json's parser, stringio, zlib, date, digest,
   socket, ...) are inside $ruby_so.dll. Ruby starts with an empty load
   path: a script that wants the library runs this line once, after
   rb.Initialize(), with the path of the game's modules folder (relative to
   the game's working folder, or in full) in place of "modules":
     $(library_line "modules/$library" "modules/$library/$ruby_arch")
   Not built for Windows: openssl (and what needs it: net/https, digest's
   OpenSSL classes), fiddle, readline, pty, syslog.

Licences of everything shipped are in LICENSES/: Ruby's (ruby/, with the
libraries built into the interpreter's DLL, the parts of its standard library
included, in LEGAL), those of the compiler runtimes linked into the DLLs
(gcc-runtime/, mingw-w64/) and zlib's (zlib/).
EOF
  rm -f "$dist/$name.zip"
  (cd "$work" && zip -qrX "$dist/$name.zip" "$name")
  say "$dist/$name.zip: $(cd "$modules" && printf '%s ' *)"
  if ((test_them)); then
    "$top/tools/windows/release-test.sh" "$arch" "$dist/$name.zip" "$build"
  fi
}

# --- Linux -----------------------------------------------------------------

# The shared fresh-machine tool, beside the checkout (or beside a worktree's
# parent); KESTREL_FRESH_MACHINE names it elsewhere.
fresh_machine() {
  local tool
  for tool in "${KESTREL_FRESH_MACHINE:-}" "$top/../shared/tools/fresh-machine" "$top/../../shared/tools/fresh-machine"; do
    [[ -n $tool && -x $tool ]] && { echo "$tool"; return; }
  done
  die "no fresh-machine tool in ../shared/tools; set KESTREL_FRESH_MACHINE"
}

package_linux() {
  local label=x86_64 build=$top/build-release multiarch=x86_64-linux-gnu
  build_release "$build"
  local name=kestrel-$version-linux-$label
  local stage=$work/$name
  mkdir -p "$stage"
  cp "$build/kestrel.so" "$stage/"
  strip --strip-unneeded "$stage/kestrel.so"

  # The packages of the libraries it is linked with, but the game's own
  # console library.
  local needed library path packages=()
  mapfile -t needed < <(objdump -p "$stage/kestrel.so" | sed -n 's/^\s*NEEDED\s*//p')
  for library in "${needed[@]}"; do
    [[ $library == libtier0.so ]] && continue
    path=
    for folder in /lib/$multiarch /usr/lib/$multiarch; do
      [[ -e $folder/$library ]] && { path=$folder/$library; break; }
    done
    [[ -n $path ]] || die "cannot find $library, which kestrel.so needs"
    packages+=("$(dpkg -S "$(readlink -f "$path")" 2>/dev/null | head -n 1 | cut -d: -f1 || true)")
    [[ -n ${packages[-1]} ]] || packages[-1]=$(dpkg -S "$path" | head -n 1 | cut -d: -f1)
  done
  local list
  list=$(printf '%s\n' "${packages[@]}" | sort -u | tr '\n' ' ')
  cat >"$stage/INSTALL.txt" <<EOF
kestrel $version for Linux ($label)

kestrel adds the table rb to the game's Lua scripts: rb.Initialize,
rb.Terminate, rb.RunString and rb.RunFile drive an embedded Ruby 3.1.

Installing on Debian 12
1. Install the packages it needs:
     apt-get install ${list% }
   It uses Debian's Ruby library, found by the system's loader; nothing is
   bundled.
2. Copy kestrel.so into the folder the game loads its binary modules from.
   The game provides libtier0.so.
3. Start the game. When it loads the module, its console shows:
     kestrel locked & loaded!
   From a Lua script:
     rb.Initialize()
     rb.RunString('puts "ok\\n"')
   writes "ok" to the console.

Ruby's standard library
   Ruby's standard library is Debian's, from libruby3.1 (installed above).
   Ruby starts with an empty load path: a script that wants the library runs
   this line once, after rb.Initialize():
     $(library_line /usr/lib/ruby/3.1.0 "/usr/lib/$multiarch/ruby/3.1.0")
EOF
  echo "${list% }" >"$work/$name.packages"
  rm -f "$dist/$name.tar.gz"
  tar -C "$work" --owner=0 --group=0 --numeric-owner -czf "$dist/$name.tar.gz" "$name"
  say "$dist/$name.tar.gz: needs ${list% }"
  if ((test_them)); then
    "$top/tools/release-test-linux.sh" "$dist/$name.tar.gz" "$build"
    if ((fresh)); then
      # The fresh system sees this machine's /dev/shm; the project's clone
      # there is the committed one.
      local shared
      shared=$(mktemp -d /dev/shm/kestrel-release.XXXXXX)
      cp "$dist/$name.tar.gz" "$build/kestrel-host" "$build/libtier0.so" "$shared/"
      (cd "$top" && "$(fresh_machine)" -- tools/release-test-linux.sh --install \
        "$shared/$name.tar.gz" "$shared") || { rm -rf "$shared"; die "the fresh-machine test of $name failed"; }
      rm -rf "$shared"
    fi
  fi
}

for target in "${targets[@]}"; do
  case $target in
    windows-x86) package_windows x86 ;;
    windows-x64) package_windows x64 ;;
    linux-x86_64) package_linux ;;
  esac
done

(cd "$dist" && sha256sum -- kestrel-"$version"-* >SHA256SUMS.part && mv SHA256SUMS.part SHA256SUMS)
say "release files in $dist:"
(cd "$dist" && stat -c $'  %s\t%n' kestrel-"$version"-* SHA256SUMS)

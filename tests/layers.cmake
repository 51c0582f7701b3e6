# Checks the module's folders against their layering, from the #include lines
# of the source tree: a file includes only from its own folder or from one
# below it, so no two folders include each other; nothing includes a platform
# half; and no header of module/ brings in the interpreter's own headers
# (<ruby.h> and the rest), directly or through the headers it includes.
#
# Usage: cmake -DTOP=<source folder> -P layers.cmake
cmake_minimum_required(VERSION 3.25)

# From the bottom up. Folders of the same rank do not include each other.
set(ranks
  contract=0
  interpreter=1
  interpreter/port=2
  interpreter/runtime=3
  interpreter/guards=4
  interpreter/console=4
  interpreter/session=5
  module=6
  interpreter/port/posix=7
  interpreter/port/windows=7)

function(rank_of folder result)
  foreach(entry IN LISTS ranks)
    string(REPLACE "=" ";" pair "${entry}")
    list(GET pair 0 name)
    if(name STREQUAL folder)
      list(GET pair 1 rank)
      set(${result} ${rank} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${result} "" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE sources RELATIVE ${TOP}
  ${TOP}/contract/*.h ${TOP}/contract/*.cpp
  ${TOP}/interpreter/*.h ${TOP}/interpreter/*.cpp
  ${TOP}/module/*.h ${TOP}/module/*.cpp)
if(NOT sources)
  message(FATAL_ERROR "no sources under ${TOP}")
endif()

set(faults "")
foreach(source IN LISTS sources)
  get_filename_component(folder ${source} DIRECTORY)
  rank_of(${folder} rank)
  if(rank STREQUAL "")
    string(APPEND faults "\n  ${source}: its folder has no place in the layering")
    continue()
  endif()
  file(STRINGS ${TOP}/${source} lines REGEX "^#include \"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^#include \"([^\"]+)\".*$" "\\1" included "${line}")
    get_filename_component(included_folder ${included} DIRECTORY)
    if(included_folder STREQUAL folder)
      continue()
    endif()
    rank_of("${included_folder}" included_rank)
    if(included_rank STREQUAL "" OR NOT included_rank LESS rank)
      string(APPEND faults "\n  ${source} includes ${included}, which is not below it")
    endif()
  endforeach()
endforeach()

# The headers module/ reads, followed through every project header they include.
file(GLOB pending RELATIVE ${TOP} ${TOP}/module/*.h ${TOP}/module/*.cpp)
set(seen "")
while(pending)
  list(POP_FRONT pending source)
  if(source IN_LIST seen)
    continue()
  endif()
  list(APPEND seen ${source})
  file(STRINGS ${TOP}/${source} lines REGEX "^#include [<\"]")
  foreach(line IN LISTS lines)
    if(line MATCHES "^#include <ruby")
      string(APPEND faults "\n  ${source}, read by module/, includes the interpreter's ${line}")
    elseif(line MATCHES "^#include \"([^\"]+\\.h)\"")
      list(APPEND pending ${CMAKE_MATCH_1})
    endif()
  endforeach()
endwhile()

if(faults)
  message(FATAL_ERROR "The module's folders break their layering:${faults}")
endif()
list(LENGTH sources count)
message(STATUS "${count} files keep to their layers")

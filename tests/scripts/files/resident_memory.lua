-- Shared by the script tests: a function that gives the process's resident
-- memory in MB, or nil where there is no /proc/self/statm to read it from.
--   local resident_megabytes = dofile("files/resident_memory.lua")
return function()
  local statm = io.open("/proc/self/statm", "r")
  if not statm then
    return nil  -- no such figure on this platform
  end
  local pages = statm:read("*a"):match("^%d+ (%d+)")
  statm:close()
  return tonumber(pages) * 4096 / 1048576
end

-- Shared by the script tests: a function refused(name, ...) that calls
-- rb[name] and asserts it failed with its notice, as the host's --errors mode
-- hands it to the script.
--   local refused = dofile("files/refused.lua")
local mode = HOST_OPTIONS:match("%-%-errors (%a+)")

return function(name, ...)
  local ok, first, second = pcall(rb[name], ...)
  local notice = name .. " failed, check console for details.\n"
  if mode == "return" then
    assert(ok and first == 0 and second == notice, name)
  else
    assert(not ok and first == notice, name)
  end
end

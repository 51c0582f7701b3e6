-- host variants: --errors return | --errors raise | --errors unwind
-- After rb.Terminate every member but Terminate is refused, and the game lives on.
local refused = dofile("files/refused.lua")

assert(rb.Initialize() == 1)
assert(rb.RunString("print 'written before the end'") == 1)
assert(rb.Terminate() == 1)
assert(rb.Terminate() == 1)
refused("Initialize")
refused("RunString", "1")
refused("RunFile", "files/hello.rb")
collectgarbage()

-- host: --errors return
-- sanitizers: skip
-- A recursion in C that would overflow the machine stack (inspect and == of
-- deeply nested Arrays go through no check of the interpreter's; Marshal.dump
-- of one does not even use the interpreter's own stack, so that only the
-- machine stack's end can stop it) fails the call with SystemStackError on
-- the game's thread, in a Thread and in a Fiber, again and again, and the
-- game and later calls go on. Whether a middling depth fits depends on the
-- platform's stack sizes: there it is either a result or SystemStackError,
-- never the end of the game.
-- Not run under AddressSanitizer: its allocator's frames are deep enough
-- that the overflow often lands inside malloc, which the interpreter's
-- handler then leaves half done.
local function overflows(source)
  local count, notice = rb.RunString(source)
  assert(count == 0 and notice == "RunString failed, check console for details.\n", source)
end

assert(rb.Initialize() == 1)
assert(rb.RunString([[
  def nested(depth) = (1..depth).reduce([]) { |inner, _| [inner] }
  $shallow = nested(1000)
  raise "a shallow one fails" unless $shallow.inspect.length == 2002 && $shallow == nested(1000)
  Thread.report_on_exception = false
  # Linux's interpreter ends the process with "[BUG] system stack overflow
  # during GC" when a collection starts close enough to the end of a machine
  # stack (seen in Threads, about 1 run in 30, with or without the module's
  # guards): that is left for later, and there no collection runs while these
  # recursions go deep. (Windows' guard is the module's own; a 32-bit process
  # would run out of room without collections.)
  GC.disable unless RUBY_PLATFORM.include?("mingw")
  def fits(depth)
    yield nested(depth)
    true
  rescue SystemStackError
    false
  end
]]) == 1)
for _, depth in ipairs({1000, 3000, 5000, 10000, 20000, 50000}) do
  assert(rb.RunString(([[
    fits(DEPTH) { |a| a.inspect }
    fits(DEPTH) { |a| a == nested(DEPTH) }
    Thread.new { fits(DEPTH) { |a| a.inspect } }.join
    Fiber.new { fits(DEPTH) { |a| a.inspect } }.resume
    Thread.new { Fiber.new { fits(DEPTH) { |a| a.inspect } }.resume }.join
  ]]):gsub("DEPTH", depth)) == 1, depth)
end
for _ = 1, 2 do
  overflows("nested(200_000).inspect")
  overflows("a = nested(200_000); a == nested(200_000)")
  overflows("Thread.new { nested(200_000).inspect }.join")
  overflows("Fiber.new { nested(200_000).inspect }.resume")
  overflows("Thread.new { Fiber.new { nested(200_000).inspect }.resume }.join")
  overflows("Marshal.dump(nested(200_000))")
  overflows("Fiber.new { Marshal.dump(nested(200_000)) }.resume")
  overflows("Thread.new { Fiber.new { Marshal.dump(nested(200_000)) }.resume }.join")
end
-- Rescued inside Ruby, an overflow can come again in the same thread.
assert(rb.RunString([[
  caught = Thread.new { (1..3).count { !fits(200_000) { |a| a.inspect } } }.value
  raise "caught #{caught}" unless caught == 3
  caught = (1..3).count { !fits(200_000) { |a| a.inspect } }
  raise "caught #{caught}" unless caught == 3
  caught = Fiber.new { (1..3).count { !fits(200_000) { |a| Marshal.dump(a) } } }.resume
  raise "caught #{caught}" unless caught == 3
  GC.enable
  GC.start
  puts "the game goes on: #{$shallow.inspect.length}\n"
]]) == 1)

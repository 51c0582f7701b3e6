-- host: --errors return
-- A text run again runs its kept compiled code, and behaves as it did the
-- first time: fresh locals, today's methods, the file's current content, the
-- same failure, its magic comment. Compile warnings show when a text is
-- compiled, which shows which texts are kept: the least recently used goes
-- first, and a hundred thousand different texts keep no more than the bound.
local notice = "RunString failed, check console for details.\n"

local function runs(text)
  local count, got = rb.RunString(text)
  assert(count == 1 and got == nil, text)
end

local function write(path, content)
  local file = assert(io.open(path, "wb"))
  file:write(content)
  file:close()
end

assert(rb.Initialize() == 1)

-- Locals belong to one call of a text, never to the next.
for _ = 1, 3 do
  runs("raise 'a local was carried over' if defined?(seen); seen = 1")
end

-- A method redefined between two calls of the same text is the one called.
runs("def greeting; 'first'; end")
runs("$greeting = greeting")
runs("raise $greeting unless $greeting == 'first'")
runs("def greeting; 'second'; end")
runs("$greeting = greeting")
runs("raise $greeting unless $greeting == 'second'")

-- A file is read at every call: a changed file, of the same length or not,
-- runs its new content.
write("changing.rb", "$version = 1")
assert(rb.RunFile("changing.rb") == 1)
write("changing.rb", "$version = 2")
assert(rb.RunFile("changing.rb") == 1)
runs("raise \"version #{$version}\" unless $version == 2")
write("changing.rb", "$version = 3 # and longer")
assert(rb.RunFile("changing.rb") == 1)
runs("raise \"version #{$version}\" unless $version == 3")
-- A file and a string with the same text share it, up to the file's NUL.
write("with_nul_byte.rb", "$version = 4\0ignored")
assert(rb.RunFile("with_nul_byte.rb") == 1)
runs("raise \"version #{$version}\" unless $version == 4")

-- A text that does not compile is not kept: it fails alike every time.
for _ = 1, 3 do
  local count, got = rb.RunString("def broken(")
  assert(count == 0 and got == notice)
end

-- A magic comment holds at every call of its text, and only for it.
for _ = 1, 3 do
  runs("# frozen_string_literal: true\nraise 'not frozen' unless 'text'.frozen?")
  runs("raise 'frozen' if 'text'.frozen?")
end

-- Two texts that differ in one byte never share compiled code.
runs("$byte = :a")
runs("$byte = :b")
runs("raise $byte.to_s unless $byte == :b")

-- Compile warnings are counted, not printed: a warning tells that its text
-- was compiled, not found kept. A text is kept from its second call; the
-- least recently used goes first.
runs("$warnings = []; def Warning.warn(message) $warnings << message end")
local probe = "$probe = 1 if x = 1"
local function kept(text)  -- run twice, so that it is kept
  runs(text)
  runs(text)
end
kept(probe)
runs(probe)                -- kept: no third warning
for i = 1, 1023 do         -- fills the table: the probe is now the oldest
  kept("$filler = " .. i)
end
runs(probe)                -- still kept, and now the most recently used
kept("$filler = 0")        -- pushes out the oldest, the first filler
runs(probe)                -- still kept
for i = 1, 1024 do         -- 1,024 newer texts push the probe out
  kept("$filler = " .. -i)
end
runs(probe)                -- compiled again
runs("raise $warnings.inspect unless $warnings.size == 3")

-- The bytes are bounded too: a text of 200,000 bytes counts 17 times its
-- length (the text and an estimate of its code), so nine of them fit in the
-- 32 MiB and a tenth pushes out the oldest, whatever the count of entries.
local function big(name)
  return "$probe = :big_" .. name .. " if x = 1\n#" .. string.rep("-", 200000) .. "\n"
end
runs("$warnings.clear")
kept(big("first"))         -- two warnings: compiled twice, then kept
for i = 1, 8 do
  kept(big(i))
end
runs(big("first"))         -- nine fit: still kept
kept(big(9))               -- the tenth pushes out the oldest
runs(big(1))               -- gone
runs(big("first"))         -- still kept: it was used after the first filler
runs("raise $warnings.size.to_s unless $warnings.size == 2 + 9 * 2 + 1")

-- Kept texts and their code stay where the table finds them when the
-- collector compacts the heap, the short texts inside their String too.
kept("$compacted = ($compacted || 0) + 1")
kept("$long_text_compacted = ($long_text_compacted || 0) + 1 # " .. string.rep("x", 100))
runs("GC.compact if GC.respond_to?(:compact)")
runs("$compacted = ($compacted || 0) + 1")
runs("$long_text_compacted = ($long_text_compacted || 0) + 1 # " .. string.rep("x", 100))
runs("raise 'lost' unless $compacted == 3 && $long_text_compacted == 3")

-- What differs from compiling at every call, and stays the same at every call.
for _ = 1, 2 do
  -- $~ and $_ are the text's own, as its locals are.
  runs("'abc' =~ /b/; $_ = 'line'; raise 'no match' unless $~[0] == 'b'")
  runs("raise [$~, $_].inspect unless $~.nil? && $_.nil?")
  -- A top-level return ends the text, which counts as run.
  runs("$returned = :before; return; $returned = :after")
  runs("raise $returned.inspect unless $returned == :before")
  -- The top level is <main> in a backtrace, as a file's, with nothing under it.
  runs("raise caller(0).inspect unless caller(0) == ['eval:1:in `<main>\\'']")
end
-- Compiling a text fires no script_compiled event.
runs("$compiled = []; $trace = TracePoint.new(:script_compiled) { |t| $compiled << t.eval_script }")
runs("$trace.enable")
runs("$traced = 1")
runs("$traced = 1")
runs("$trace.disable")
runs("raise $compiled.inspect unless $compiled == []")

-- A hundred thousand different texts of 1 KB each, every tenth run twice to
-- be kept (ten thousand kept, nine thousand pushed out again): what stays
-- alive of them after a collection is bounded by the table's 1,024 entries,
-- and the process grows no more from the ten thousandth to the last.
local resident_megabytes = dofile("files/resident_memory.lua")

-- The number runs through the whole text: Lua 5.1 hashes a long string by a
-- few of its bytes, and texts that differ only where it does not look would
-- all share one chain of its string table.
local function numbered(i)
  local word = i .. " "
  return "$last = " .. i .. " # " .. string.rep(word, math.ceil(1024 / #word))
end
-- Instruction sequences are counted among the interpreter's internal objects.
runs("GC.start; $internal = ObjectSpace.count_objects[:T_IMEMO]")
local early
for i = 1, 100000 do
  local text = numbered(i)
  runs(text)
  if i % 10 == 0 then
    runs(text)
  end
  if i % 1000 == 0 then
    collectgarbage()  -- Lua's own garbage texts are not what is measured
  end
  if i == 10000 then
    early = resident_megabytes()
  end
end
local late = resident_megabytes()
assert(early == nil or late - early < 8, "grew by " .. tostring(late and late - (early or 0)) .. " MB")
-- The collector scans machine stacks conservatively: a few texts let go may
-- still be seen there, so the bound has room above the 1,024 kept.
runs([[
  GC.start
  texts = ObjectSpace.each_object(String).count { |s| s.bytesize > 1000 && s.start_with?("$last = ") }
  sequences = ObjectSpace.count_objects[:T_IMEMO] - $internal
  raise "#{texts} texts, #{sequences} more sequences" unless $last == 100000 && texts <= 1100 && sequences <= 1100
  puts "bounded\n"
]])

-- rb.Terminate() lets every kept text go.
assert(rb.Terminate() == 1)

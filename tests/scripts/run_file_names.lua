-- host: --errors return
-- RunFile opens a path that is UTF-8 text as that text, whatever the game's
-- code page: letters outside ASCII, Japanese, a folder with such a name, and a
-- relative path of 267 characters (past the 260 of the narrow API). Ruby makes
-- the files, as Ruby code of the game would.
local function runs(path)
  local count, got = rb.RunFile(path)
  assert(count == 1 and got == nil, path)
end

assert(rb.Initialize() == 1)
local long = "names/" .. string.rep("a", 100) .. "/" .. string.rep("b", 100) .. "/" .. string.rep("c", 56) .. ".rb"
assert(#long == 267)
assert(rb.RunString([[
  def make(path, words)
    dir = File.dirname(path)
    dir.split("/").inject { |made, part| Dir.mkdir(made) unless Dir.exist?(made); "#{made}/#{part}" }
    Dir.mkdir(dir) unless Dir.exist?(dir)
    File.write(path, "puts #{words.dump} + \"\\n\"\n")
  end
  make("names/é.rb", "ran é")
  make("names/ü.rb", "ran ü")
  make("names/日本語.rb", "ran 日本語")
  make("names/dé/x.rb", "ran dé/x")
  make("]] .. long .. [[", "ran the long path")
]]) == 1)
runs("names/é.rb")
runs("names/ü.rb")
runs("names/日本語.rb")
runs("names/dé/x.rb")
runs(long)

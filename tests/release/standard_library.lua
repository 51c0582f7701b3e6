-- Ruby's standard library as a game's script reaches it from a release.
-- The release tests run this with --errors return, after a first chunk that
-- defines LIBRARY_LINE, the Lua line of the release's INSTALL.txt, as a
-- function; the console must then read as standard_library.console.
local failed = "RunString failed, check console for details.\n"
assert(rb.Initialize() == 1)

-- Without the line, the library is not there, and the game goes on.
local count, notice = rb.RunString('require "json"')
assert(count == 0 and notice == failed, "require without the library's line")
assert(rb.RunString('puts "the game goes on\\n"') == 1)

LIBRARY_LINE()

assert(rb.RunString([[
%w[json set stringio date digest zlib securerandom timeout].each { |name| require name }
value = {"name" => "Grüße, 世界", "list" => [1, 2.5, nil, true, {"deep" => ["ñ", {}]}]}
text = JSON.generate(value)
back = JSON.parse(text)
puts "#{back == value} #{back["name"]} #{back["list"][4]["deep"][0].encoding} #{text.bytesize}\n"
puts "#{Set[1, 2, 1].size} #{StringIO.new("a\nb\n").readlines.size} #{Date.new(2024, 2, 28).next_day}\n"
puts "#{Digest::SHA256.hexdigest("kestrel")[0, 16]} #{Zlib::Inflate.inflate(Zlib::Deflate.deflate("ab" * 500)).size} #{SecureRandom.hex(8).size}\n"
]]) == 1, "the libraries")

-- The extensions written in C that both platforms build, each with a call.
assert(rb.RunString([[
%w[bigdecimal strscan etc socket io/console io/wait monitor pathname ripper
   objspace coverage yaml racc/cparse nkf fcntl digest/md5 cgi/escape].each { |name| require name }
puts "#{BigDecimal("1.1") + BigDecimal("2.2")} #{StringScanner.new("ab").scan(/a/)} " \
     "#{Etc.respond_to?(:nprocessors)} #{Socket.gethostname.empty?} " \
     "#{Pathname.new("a/b").basename} #{Ripper.sexp("1")[0]} #{ObjectSpace.memsize_of("") > 0} " \
     "#{YAML.load(YAML.dump({"k" => [1, "ü"]})) == {"k" => [1, "ü"]}} " \
     "#{NKF.nkf("-w", "x")} #{Digest::MD5.hexdigest("")[0, 8]} #{CGI.escape("a b")}\n"
]]) == 1, "the extensions")

-- A runaway loop ends with Timeout::Error, a reported failure; the next call works.
count, notice = rb.RunString("Timeout.timeout(0.5) { loop {} }")
assert(count == 0 and notice == failed, "the timeout")
assert(rb.RunString('puts "after the timeout\\n"') == 1)
rb.Terminate()

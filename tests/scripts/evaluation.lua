-- host: --errors return
-- Texts are evaluated at the top level under the name "eval", compiled and
-- run by the interpreter's own functions with the compile options of the
-- start: scripts that redefine or remove eval, compile and their relatives,
-- or change the compile options, change nothing. The program is called
-- "kestrel".
assert(rb.Initialize() == 1)
assert(rb.RunString([[puts "#{$0} #{$PROGRAM_NAME} #{__FILE__}:#{__LINE__}\n"]]) == 1)
assert(rb.RunString([[puts caller(0).inspect + "\n"]]) == 1)
assert(rb.RunString([[
  def top_level_method; end
  local = 1
  raise 'private' unless Object.private_method_defined?(:top_level_method)
  raise 'self' unless self.to_s == "main"
]]) == 1)
assert(rb.RunString([[raise 'locals belong to their text' if defined?(local)]]) == 1)
assert(rb.RunString([[
  module Kernel
    def eval(*) raise "Kernel#eval was called" end
    def instance_eval(*) raise "instance_eval was called" end
  end
  class Method
    def call(*) raise "Method#call was called" end
  end
  class Binding
    def eval(*) raise "Binding#eval was called" end
  end
  class BasicObject
    def instance_eval(*) ::Kernel.raise "BasicObject#instance_eval was called" end
  end
  class RubyVM::InstructionSequence
    def self.compile(*) raise "InstructionSequence.compile was called" end
    def self.new(*) raise "InstructionSequence.new was called" end
    def eval(*) raise "InstructionSequence#eval was called" end
  end
  class UnboundMethod
    def bind(*) raise "UnboundMethod#bind was called" end
    def bind_call(*) raise "UnboundMethod#bind_call was called" end
  end
  RubyVM::InstructionSequence.compile_option = {frozen_string_literal: true}
]]) == 1)
assert(rb.RunString([[raise 'compiled with options set after start' if 'new text'.frozen?]]) == 1)
assert(rb.RunString([[RubyVM::InstructionSequence.compile_option = false]]) == 1)
assert(rb.RunString([[
  def sum(a, b) a + b end
  code = RubyVM::InstructionSequence.of(method(:sum)).disasm
  raise "compiled without the options in force at start:\n#{code}" unless code.include?("opt_plus")
]]) == 1)
assert(rb.RunString([[puts "still evaluated at #{__FILE__}:#{__LINE__}\n"]]) == 1)
assert(rb.RunString([[Kernel.send(:remove_method, :eval); Kernel.singleton_class.send(:remove_method, :eval)]]) == 1)
assert(rb.RunFile("files/utf8.rb") == 1)
assert(rb.RunString("\n\nraise \"#{__FILE__}:#{__LINE__} after eval was removed\"") == 0)

// Functions of Ruby 3.1's interpreter that libruby exports (on Linux and in
// the Windows DLL alike) but that its public headers do not declare, with the
// parts of its structures they need. The public interpreter offers no way to
// register a built-in extension, nor to compile a text and run it at the top
// level without going through Ruby methods (through
// RubyVM::InstructionSequence's compile and a bound #eval, a new text cost
// half again as much as `eval`). Each declaration follows Ruby 3.1.2's own
// sources (node.h, vm_core.h, iseq.h, iseq.c, parse.y, load.c, vm.c), so this
// header goes with the Ruby it was taken from. The figures below it that
// belong to this release (where its encodings lie, what its start maps, how
// its heap grows) are kept here too: every Ruby 3.1 particular in one place.
#pragma once

#include <ruby.h>

#include <cstddef>

namespace kestrel {

// node.h: rb_ast_body_t and rb_ast_t. The parser's result; its body is what
// the compiler reads, and root is null when the text did not parse.
struct RubyAstBody {
    const void* root;
    VALUE compileOption;  // from the text's magic comments
    VALUE scriptLines;
};
struct RubyAst {
    VALUE flags;
    void* nodeBuffer;
    RubyAstBody body;
};

// iseq.h: rb_compile_option_t, what RubyVM::InstructionSequence.compile_option
// gives as a Hash (the same names, in the same order).
struct RubyCompileOption {
    unsigned int inlineConstCache : 1;
    unsigned int peepholeOptimization : 1;
    unsigned int tailcallOptimization : 1;
    unsigned int specializedInstruction : 1;
    unsigned int operandsUnification : 1;
    unsigned int instructionsUnification : 1;
    unsigned int stackCaching : 1;
    unsigned int frozenStringLiteral : 1;
    unsigned int debugFrozenStringLiteral : 1;
    unsigned int coverageEnabled : 1;
    int debugLevel;
};

// vm_core.h: enum iseq_type, whose first value is a top-level script's.
constexpr int kTopLevelSequence = 0;

// Where this release keeps its encoding libraries, below the folder of its
// own library file.
constexpr char kEncodingFolderBesideLibrary[] = "/ruby/3.1.0/enc/";

// What the start maps, measured on x86-64 with Ruby 3.1: the 32 MiB transient
// heap, the first pages of the object heap, the machine and VM stacks of the
// main thread and the core's code, with room to spare.
constexpr std::size_t kStartAddressSpace = std::size_t{48} << 20;

// The one setting the start is given: the object heap grows by at most this
// many slots (10 MiB on 64-bit, 5 MiB on 32-bit) between two collections,
// where it would otherwise grow by 80 % of itself. The memory budget is
// checked at each collection (guards/memory_budget.cpp); a larger step could
// take the process from under its budget to the end of its address space.
#define KESTREL_HEAP_GROWTH_NAME "RUBY_GC_HEAP_GROWTH_MAX_SLOTS"
#define KESTREL_HEAP_GROWTH_SLOTS "250000"

}  // namespace kestrel

extern "C" {

// For extensions built into the interpreter: `init` is called when the feature
// `name` is first required, and the feature counts as loaded (load.c).
void ruby_init_ext(const char* name, void (*init)(void));

// The parser (parse.y). With `main` 0, a syntax error is raised as a
// SyntaxError instead of being written to standard error; a null `base`
// compiles a text that sees no outer locals.
VALUE rb_parser_new(void);
VALUE rb_parser_set_context(VALUE parser, const void* base, int main);
kestrel::RubyAst* rb_parser_compile_string_path(VALUE parser, VALUE file, VALUE source, int line);
void rb_ast_dispose(kestrel::RubyAst* ast);

// The compiler and the VM (iseq.c, vm.c). An instruction sequence is a Ruby
// object the collector marks (an rb_iseq_t pointer, taken here as the VALUE
// it is: the same size, passed the same way in every ABI Ruby runs on); a null
// `option` would compile with the options in force
// (RubyVM::InstructionSequence.compile_option), as `eval` and `load` do. The
// magic comments in the text's tree apply over `option`. rb_iseq_eval runs a top-level sequence with the top-level self, as `load`
// runs a file.
VALUE rb_iseq_new_with_opt(const kestrel::RubyAstBody* ast, VALUE name, VALUE path, VALUE realpath,
                           VALUE firstLine, const void* parent, int isolatedDepth, int type,
                           const kestrel::RubyCompileOption* option);
VALUE rb_iseq_eval(VALUE sequence);

}  // extern "C"

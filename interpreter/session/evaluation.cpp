#include "interpreter/session/evaluation.h"

#include <ruby/encoding.h>

#include <cstring>

#include "interpreter/ruby_internals.h"
#include "interpreter/runtime/compiled_code.h"
#include "interpreter/runtime/encoding_libraries.h"
#include "interpreter/runtime/protected_try.h"

namespace kestrel {
namespace {

// The file name and the top level's label of every text, as a file run by
// the interpreter has them: "eval", from line 1, in `<main>'.
VALUE g_sourceName = Qnil;
VALUE g_label = Qnil;

// The compile options in force at start, so that a script that changes
// RubyVM::InstructionSequence.compile_option changes nothing for later texts.
RubyCompileOption g_options{};

bool Option(VALUE options, const char* name)
{
    return RTEST(rb_hash_aref(options, ID2SYM(rb_intern(name))));
}

void TakeCompileOptions()
{
    VALUE options = rb_funcall(rb_path2class("RubyVM::InstructionSequence"), rb_intern("compile_option"), 0);
    g_options.inlineConstCache = Option(options, "inline_const_cache");
    g_options.peepholeOptimization = Option(options, "peephole_optimization");
    g_options.tailcallOptimization = Option(options, "tailcall_optimization");
    g_options.specializedInstruction = Option(options, "specialized_instruction");
    g_options.operandsUnification = Option(options, "operands_unification");
    g_options.instructionsUnification = Option(options, "instructions_unification");
    g_options.stackCaching = Option(options, "stack_caching");
    g_options.frozenStringLiteral = Option(options, "frozen_string_literal");
    g_options.debugFrozenStringLiteral = Option(options, "debug_frozen_string_literal");
    g_options.coverageEnabled = Option(options, "coverage_enabled");
    g_options.debugLevel = NUM2INT(rb_hash_aref(options, ID2SYM(rb_intern("debug_level"))));
}

VALUE PrepareBody(VALUE)
{
    rb_enc_set_default_external(rb_enc_from_encoding(rb_utf8_encoding()));
    RegisterEncodingLibraries();
    ruby_script("kestrel");
    g_sourceName = rb_obj_freeze(rb_str_new_cstr("eval"));
    g_label = rb_interned_str_cstr("<main>");
    TakeCompileOptions();
    PrepareCompiledCode();
    return Qnil;
}

// A miss parses and compiles the text with the interpreter's own functions,
// as `load` does a file, so that no Ruby method is called and none that a
// script redefines is used. A text that does not parse raises its
// SyntaxError here and is not kept. Like a text given to `eval` with a file
// name, it has no real path (require_relative starts from "eval").
VALUE Compile(VALUE text, st_index_t key)
{
    VALUE parser = rb_parser_new();
    rb_parser_set_context(parser, nullptr, 0);
    RubyAst* ast = rb_parser_compile_string_path(parser, g_sourceName, text, 1);
    VALUE tree = reinterpret_cast<VALUE>(ast);  // held on the stack for the collector
    if (ast->body.root == nullptr) {
        rb_ast_dispose(ast);
        rb_exc_raise(rb_errinfo());
    }
    VALUE code = rb_iseq_new_with_opt(&ast->body, g_label, g_sourceName, Qnil, INT2FIX(1), nullptr, 0,
                                      kTopLevelSequence, &g_options);
    rb_ast_dispose(ast);
    RB_GC_GUARD(tree);
    RB_GC_GUARD(parser);
    KeepCompiledCode(text, key, code);
    return code;
}

VALUE Run(VALUE code)
{
    VALUE result = rb_iseq_eval(code);
    RB_GC_GUARD(code);
    return result;
}

}  // namespace

bool PrepareEvaluation()
{
    rb_global_variable(&g_sourceName);
    rb_global_variable(&g_label);
    return ProtectedTry(PrepareBody, Qnil);
}

VALUE EvaluateText(const char* text)
{
    long length = static_cast<long>(std::strlen(text));
    st_index_t key = CompiledCodeKey(text, length);
    VALUE code = FindCompiledCode(text, length, key);
    if (NIL_P(code))
        code = Compile(rb_obj_freeze(rb_utf8_str_new(text, length)), key);
    return Run(code);
}

VALUE EvaluateSource(VALUE source)
{
    long length = static_cast<long>(std::strlen(RSTRING_PTR(source)));
    if (length < RSTRING_LEN(source))
        rb_str_set_len(source, length);
    st_index_t key = CompiledCodeKey(RSTRING_PTR(source), length);
    VALUE code = FindCompiledCode(RSTRING_PTR(source), length, key);
    if (NIL_P(code))
        code = Compile(rb_obj_freeze(source), key);
    return Run(code);
}

}  // namespace kestrel

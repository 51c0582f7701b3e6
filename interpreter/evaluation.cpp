#include "interpreter/evaluation.h"

#include <ruby/encoding.h>

#include <cstring>

#include "interpreter/compiled_code.h"
#include "interpreter/encoding_libraries.h"
#include "interpreter/protected_run.h"

namespace kestrel {
namespace {

// Taken before any script ran, and called as method objects, so that no later
// definition of compile, eval, bind or Method#call is ever used here:
// RubyVM::InstructionSequence.compile, UnboundMethod#bind bound to
// RubyVM::InstructionSequence#eval, and the compile options in force then.
VALUE g_compile = Qnil;
VALUE g_bindEval = Qnil;
VALUE g_compileOptions = Qnil;
VALUE g_sourceName = Qnil;

VALUE PrepareBody(VALUE)
{
    rb_enc_set_default_external(rb_enc_from_encoding(rb_utf8_encoding()));
    RegisterEncodingLibraries();
    ruby_script("kestrel");
    VALUE sequence = rb_path2class("RubyVM::InstructionSequence");
    g_compile = rb_obj_method(sequence, ID2SYM(rb_intern("compile")));
    VALUE eval = rb_funcall(sequence, rb_intern("instance_method"), 1, ID2SYM(rb_intern("eval")));
    g_bindEval = rb_obj_method(eval, ID2SYM(rb_intern("bind")));
    g_compileOptions = rb_obj_freeze(rb_funcall(sequence, rb_intern("compile_option"), 0));
    g_sourceName = rb_obj_freeze(rb_str_new_cstr("eval"));
    PrepareCompiledCode();
    return Qnil;
}

// A miss compiles the text as a top-level script named "eval" from line 1;
// a text that does not compile raises here and is not kept.
VALUE Compile(VALUE text)
{
    VALUE arguments[] = {text, g_sourceName, Qnil, INT2FIX(1), g_compileOptions};
    VALUE sequence = rb_method_call(5, arguments, g_compile);
    VALUE evaluator = rb_method_call(1, &sequence, g_bindEval);
    KeepCompiledCode(text, evaluator);
    return evaluator;
}

}  // namespace

bool PrepareEvaluation()
{
    rb_global_variable(&g_compile);
    rb_global_variable(&g_bindEval);
    rb_global_variable(&g_compileOptions);
    rb_global_variable(&g_sourceName);
    return ProtectedTry(PrepareBody, Qnil);
}

VALUE EvaluateText(const char* text)
{
    long length = static_cast<long>(std::strlen(text));
    VALUE evaluator = FindCompiledCode(text, length);
    if (NIL_P(evaluator))
        evaluator = Compile(rb_obj_freeze(rb_utf8_str_new(text, length)));
    return rb_method_call(0, nullptr, evaluator);
}

VALUE EvaluateSource(VALUE source)
{
    long length = static_cast<long>(std::strlen(RSTRING_PTR(source)));
    if (length < RSTRING_LEN(source))
        rb_str_set_len(source, length);
    VALUE evaluator = FindCompiledCode(RSTRING_PTR(source), length);
    if (NIL_P(evaluator))
        evaluator = Compile(rb_obj_freeze(source));
    return rb_method_call(0, nullptr, evaluator);
}

}  // namespace kestrel

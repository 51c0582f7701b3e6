// How source text is evaluated, and what the evaluated code sees of its
// surroundings: UTF-8 text, every encoding, and the program name "kestrel".
#pragma once

#include <ruby.h>

namespace kestrel {

// Sets the interpreter up for evaluating text, once, before any is evaluated:
// Encoding.default_external is UTF-8 whatever the locale (the game's text is
// UTF-8; the process's locale is the game's and is left alone), every encoding
// and converter can be loaded, and $0 is "kestrel". Returns false when the
// interpreter failed doing so.
bool PrepareEvaluation();

// Evaluates `text` up to its first NUL byte as UTF-8 source (unless a magic
// comment says otherwise) at the top level, named "eval" and starting at line
// 1, with locals of its own, and returns its value. The text is compiled the
// first time and its compiled code kept (compiled_code.h) for the next calls
// of the same text. Compiling and evaluating go through the interpreter's own
// methods as they were when it started, so code that redefines or removes
// them changes nothing here. Leaves by a non-local exit on any failure: call
// it under protection.
VALUE EvaluateText(const char* text);

// The same for a UTF-8 String the caller made, which is cut at its first NUL
// byte, frozen, and kept as the key when its compiled code is kept: the text
// is never copied.
VALUE EvaluateSource(VALUE source);

}  // namespace kestrel

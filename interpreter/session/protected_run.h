// The work of rb's members, run under the interpreter's protection so that no
// exception or other non-local exit of the interpreter leaves through the
// module, and what went wrong when it failed. Free of the interpreter's types:
// the module's members call these.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kestrel {

// Why a call failed, as its console line says it:
// "kestrel error: " lead, then detail (detailLength bytes or up to a NUL), then trail.
struct FailureReason {
    const char* lead;
    const char* detail;
    std::size_t detailLength;
    const char* trail;
    std::uintptr_t text;  // the interpreter's String that detail points into, if any:
                          // a reason lives on the caller's stack, where the
                          // collector sees it and keeps the String
};

// A reason given by the module itself, in so many words.
FailureReason Reason(const char* words);

// The same, with a detail between the lead and the trail.
FailureReason Reason(const char* lead, const char* detail, std::size_t detailLength, const char* trail);

// Each of the following runs interpreter work with ProtectedRun: the body under
// protection, then Ruby's standard streams flushed and the exception, if any,
// let go. True when the work came back normally; otherwise `*failure` holds
// the exception's String form. Nothing is reported here: the report may
// unwind, which must happen after the interpreter's protected call has returned.

// Defines the console bridge (console_bridge.h), for rb.Initialize.
bool ProtectedDefineConsoleBridge(FailureReason* failure);

// Evaluates source text (EvaluateText).
bool ProtectedEvaluate(const char* source, FailureReason* failure);

// What became of a source file given to ProtectedEvaluateFile.
enum class FileRun { Evaluated, Failed, CannotOpen, CannotRead };

// Reads the file at `path` (ReadSourceFile) before the protected call, and
// evaluates its text as a String (EvaluateSource): the interpreter knows it
// under its name for evaluated strings, not under the path. Failed fills
// `*failure`; a file that cannot be opened or read is not evaluated.
FileRun ProtectedEvaluateFile(const char* path, FailureReason* failure);

}  // namespace kestrel

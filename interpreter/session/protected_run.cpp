#include "interpreter/session/protected_run.h"

#include <ruby.h>

#include <cstring>

#include "interpreter/console/console_bridge.h"
#include "interpreter/console/standard_streams.h"
#include "interpreter/runtime/protected_try.h"
#include "interpreter/runtime/source_file.h"
#include "interpreter/session/evaluation.h"
#include "interpreter/session/forked_child.h"
#include "interpreter/session/member_call.h"

namespace kestrel {
namespace {

// The String that a reason's detail points into is kept as an integer of the
// same size, which the collector, reading the stack, sees as it sees a VALUE.
static_assert(sizeof(std::uintptr_t) == sizeof(VALUE), "a reason keeps its String as an integer");

std::uintptr_t Kept(VALUE text)
{
    return static_cast<std::uintptr_t>(text);
}

// $! itself: no Ruby rescue clause is running when a failure is read, so $! is
// the interpreter's current exception, which rb_errinfo gives without looking
// the global up by name.
VALUE ExceptionText(VALUE)
{
    return rb_obj_as_string(rb_errinfo());
}

// The String form of $! comes from the exception's own class, which may raise
// or exit while giving it: that is caught here too.
FailureReason ReadException()
{
    VALUE exception = rb_errinfo();
    int state = 0;
    VALUE text = rb_protect(ExceptionText, Qnil, &state);
    if (state == 0)
        return {"", RSTRING_PTR(text), static_cast<std::size_t>(RSTRING_LEN(text)), "", Kept(text)};
    const char* className = rb_obj_classname(exception);
    return {"", className, std::strlen(className), " (its message could not be read)", Kept(Qnil)};
}

// The value of the evaluated code is discarded.
VALUE EvalTextBody(VALUE source)
{
    EvaluateText(reinterpret_cast<const char*>(source));
    return Qnil;
}

VALUE EvalSourceBody(VALUE source)
{
    EvaluateSource(source);
    return Qnil;
}

VALUE DefineConsoleBridgeBody(VALUE)
{
    DefineConsoleBridge();
    return Qnil;
}

// Runs `body(argument)` under protection, then flushes Ruby's standard streams
// and lets go of the exception, if any. Returns true when the body came back
// normally; otherwise fills `*failure` with the exception's String form and
// returns false.
bool ProtectedRun(ProtectedBody body, VALUE argument, FailureReason* failure)
{
    int state = 0;
    long process = EvaluationProcess();
    BeginMemberCall();
    rb_protect(body, argument, &state);
    EndIfForkedChild(process, state);
    if (state != 0)
        *failure = ReadException();
    FlushStandardStreams();
    // Once read, the exception is let go: left in $!, it would become the
    // cause of the next one raised, and every failure would keep all earlier
    // ones alive (and Kernel#abort would print them again).
    rb_set_errinfo(Qnil);
    // A child forked by a flush ($stdout may be any object) ends here too,
    // with the status of its own cleanup: the failure is the parent's.
    EndIfForkedChild(process, 0);
    EndMemberCall();
    return state == 0;
}

}  // namespace

FailureReason Reason(const char* words)
{
    return {words, "", 0, "", Kept(Qnil)};
}

FailureReason Reason(const char* lead, const char* detail, std::size_t detailLength, const char* trail)
{
    return {lead, detail, detailLength, trail, Kept(Qnil)};
}

bool ProtectedDefineConsoleBridge(FailureReason* failure)
{
    return ProtectedRun(DefineConsoleBridgeBody, Qnil, failure);
}

bool ProtectedEvaluate(const char* source, FailureReason* failure)
{
    return ProtectedRun(EvalTextBody, reinterpret_cast<VALUE>(source), failure);
}

// The file is read into a String before the protected call, so nothing of the
// module's is left to release when a failure is reported.
FileRun ProtectedEvaluateFile(const char* path, FailureReason* failure)
{
    VALUE text = Qnil;
    switch (ReadSourceFile(path, &text)) {
    case SourceFile::CannotOpen:
        return FileRun::CannotOpen;
    case SourceFile::CannotRead:
        return FileRun::CannotRead;
    case SourceFile::Read:
        break;
    }
    bool evaluated = ProtectedRun(EvalSourceBody, text, failure);
    RB_GC_GUARD(text);
    return evaluated ? FileRun::Evaluated : FileRun::Failed;
}

}  // namespace kestrel

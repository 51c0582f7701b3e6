#include "interpreter/guards/signal_traps.h"

#include <ruby.h>

#include <cstring>

#include "interpreter/guards/method_definitions.h"
#include "interpreter/port/host_signals.h"
#include "interpreter/runtime/protected_try.h"

namespace kestrel {
namespace {

struct TrapCall {
    int count;
    const VALUE* arguments;
    VALUE self;
};

// 0 unless the argument names a relayed signal, the way trap reads it: a
// number, or a name with or without "SIG", as a String or Symbol.
int RelayedSignalOf(VALUE signal)
{
    if (FIXNUM_P(signal)) {
        long number = FIX2LONG(signal);
        return number > 0 && number < 256 ? static_cast<int>(number) : 0;
    }
    VALUE name = SYMBOL_P(signal) ? rb_sym2str(signal) : rb_check_string_type(signal);
    if (NIL_P(name))
        return 0;
    const char* text = RSTRING_PTR(name);
    long length = RSTRING_LEN(name);
    if (length > 3 && std::memcmp(text, "SIG", 3) == 0) {
        text += 3;
        length -= 3;
    }
    return RelayedSignalNamed(text, static_cast<std::size_t>(length));
}

// The interpreter's own trap, behind Signal.trap, Kernel.trap and Kernel#trap.
void* g_trap = nullptr;
// Whether the command of CHLD that Ruby code trapped last runs code (a block,
// a Proc, a String of Ruby code, "EXIT").
bool g_childCommandRuns = false;

bool IsChild(VALUE signal)
{
    return ChildSignal() != 0 && RelayedSignalOf(signal) == ChildSignal();
}

VALUE CallInterpreterTrap(int count, const VALUE* arguments)
{
    using TrapFunction = VALUE (*)(int, const VALUE*, VALUE);
    return reinterpret_cast<TrapFunction>(g_trap)(count, arguments, Qnil);
}

// Read as the interpreter reads it: nil, an empty String or Symbol and the
// names of the dispositions run nothing.
bool CommandRuns(int count, const VALUE* arguments)
{
    if (count < 2)
        return true;  // the block
    VALUE command = arguments[1];
    if (NIL_P(command))
        return false;
    VALUE text = SYMBOL_P(command) ? rb_sym2str(command) : rb_check_string_type(command);
    if (NIL_P(text))
        return true;  // a Proc
    static const char* const kSilent[] = {"", "SIG_IGN", "IGNORE", "SIG_DFL", "DEFAULT", "SYSTEM_DEFAULT"};
    for (const char* silent : kSilent) {
        if (static_cast<std::size_t>(RSTRING_LEN(text)) == std::strlen(silent) &&
            std::memcmp(RSTRING_PTR(text), silent, RSTRING_LEN(text)) == 0)
            return false;
    }
    return true;
}

VALUE InterpreterTrap(VALUE call)
{
    const TrapCall* trap = reinterpret_cast<const TrapCall*>(call);
    bool runs = trap->count > 0 && IsChild(trap->arguments[0]) && CommandRuns(trap->count, trap->arguments);
    VALUE previous = CallInterpreterTrap(trap->count, trap->arguments);
    if (trap->count > 0 && IsChild(trap->arguments[0]))
        g_childCommandRuns = runs;
    return previous;
}

// The command of CHLD is set aside for the wake-up: the interpreter's handler
// then only marks that a child ended, which its waits check, and puts the
// signal in no queue for a trap.
VALUE QuietChildSignal(VALUE)
{
    VALUE child = rb_str_new_cstr("CHLD");
    VALUE setAside[] = {child, rb_str_new_cstr("DEFAULT")};
    VALUE command = CallInterpreterTrap(2, setAside);
    PassChildSignalToInterpreter();
    VALUE putBack[] = {child, command};
    CallInterpreterTrap(2, putBack);
    return Qnil;
}

VALUE EndChange(VALUE signal)
{
    EndTrapChange(FIX2INT(signal));
    return Qnil;
}

// Called in the interpreter's frame for trap, so that the interpreter's
// function, called straight from here, sees the caller's block.
VALUE Trap(int count, VALUE* arguments, VALUE self)
{
    int signal = count > 0 ? RelayedSignalOf(arguments[0]) : 0;
    BeginTrapChange(signal);
    TrapCall call = {count, arguments, self};
    return rb_ensure(InterpreterTrap, reinterpret_cast<VALUE>(&call), EndChange, INT2FIX(signal));
}

// The interpreter's own Kernel#syscall, behind Kernel.syscall and
// Kernel#syscall: a system call of Ruby code's choosing (rt_sigaction with a
// String for the structure, say), noted before it is made.
void* g_syscall = nullptr;

VALUE SystemCall(int count, VALUE* arguments, VALUE self)
{
    NoteRawSystemCall();
    using SystemCallFunction = VALUE (*)(int, VALUE*, VALUE);
    return reinterpret_cast<SystemCallFunction>(g_syscall)(count, arguments, self);
}

VALUE GuardBody(VALUE)
{
    void* guarded = reinterpret_cast<void*>(Trap);
    VALUE signalModule = rb_const_get(rb_cObject, rb_intern("Signal"));
    bool guardedAll = ReplaceCFunction(rb_singleton_class(signalModule), "trap", -1, &g_trap, guarded);
    guardedAll = ReplaceCFunction(rb_singleton_class(rb_mKernel), "trap", -1, &g_trap, guarded) && guardedAll;
    guardedAll = ReplaceCFunction(rb_mKernel, "trap", -1, &g_trap, guarded) && guardedAll;
    // module_function leaves a private copy in the module too: extend(Signal).
    guardedAll = ReplaceCFunction(signalModule, "trap", -1, &g_trap, guarded) && guardedAll;
    if (!guardedAll)
        rb_raise(rb_eRuntimeError, "trap is not the interpreter's own");
    if (!rb_method_boundp(rb_mKernel, rb_intern("syscall"), 0))
        return Qnil;
    void* noting = reinterpret_cast<void*>(SystemCall);
    bool notedAll = ReplaceCFunction(rb_singleton_class(rb_mKernel), "syscall", -1, &g_syscall, noting);
    notedAll = ReplaceCFunction(rb_mKernel, "syscall", -1, &g_syscall, noting) && notedAll;
    if (!notedAll)
        rb_raise(rb_eRuntimeError, "syscall is not the interpreter's own");
    return Qnil;
}

}  // namespace

void WakeChildWaiters()
{
    if (!g_childCommandRuns) {
        PassChildSignalToInterpreter();
        return;
    }
    BeginTrapChange(ChildSignal());
    ProtectedTry(QuietChildSignal, Qnil);
    EndTrapChange(ChildSignal());
}

bool GuardSignalTraps()
{
    return ProtectedTry(GuardBody, Qnil);
}

}  // namespace kestrel

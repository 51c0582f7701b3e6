#include "interpreter/guards/continuation_guard.h"

#include <ruby.h>
#include <ruby/debug.h>
#include <ruby/st.h>

#include <cstring>

#include "interpreter/guards/method_definitions.h"
#include "interpreter/runtime/protected_try.h"

namespace kestrel {
namespace {

using CallFunction = VALUE (*)(int, VALUE*, VALUE);
using TakeFunction = VALUE (*)(VALUE);

// The interpreter's own functions behind Continuation#call and [] and behind
// Kernel#callcc, once continuation.so is loaded and the guard is in them.
void* g_call = nullptr;
void* g_take = nullptr;
bool g_callGuarded = false;
bool g_takeGuarded = false;
VALUE g_class = Qnil;  // Continuation

// The ids of the continuations taken in the current member call (object ids
// are never given twice); emptied when it ends. The table does not keep them
// alive.
st_table* g_takenNow = nullptr;
// A continuation just made, not yet in the table: the interpreter makes it
// inside callcc, where the guard cannot see it, and the allocation hook that
// catches it may not allocate.
VALUE g_justMade = Qnil;
bool g_watching = false;

const char kAcrossCalls[] = "continuation called in a later call than the one that took it";

// The first data object the interpreter makes inside callcc is the
// continuation (what it makes before that are its frames' environments).
void OnNewObject(VALUE, const rb_trace_arg_t* trace)
{
    VALUE made = rb_tracearg_object(const_cast<rb_trace_arg_t*>(trace));
    if (RB_BUILTIN_TYPE(made) != RUBY_T_DATA)
        return;
    if (NIL_P(g_class) || RBASIC_CLASS(made) == g_class)
        g_justMade = made;
    rb_remove_event_hook(reinterpret_cast<rb_event_hook_func_t>(reinterpret_cast<void (*)()>(OnNewObject)));
    g_watching = false;
}

// Given the trace argument itself (RUBY_EVENT_HOOK_FLAG_RAW_ARG).
rb_event_hook_func_t WatchHook()
{
    return reinterpret_cast<rb_event_hook_func_t>(reinterpret_cast<void (*)()>(OnNewObject));
}

void StopWatching()
{
    if (g_watching) {
        rb_remove_event_hook(WatchHook());
        g_watching = false;
    }
}

bool IsContinuation(VALUE object)
{
    return RB_TYPE_P(object, T_DATA) && RTYPEDDATA_P(object) && RTYPEDDATA_TYPE(object) != nullptr &&
           std::strcmp(RTYPEDDATA_TYPE(object)->wrap_struct_name, "continuation") == 0;
}

// Also learns the class, should Ruby code have removed its constant.
void RecordJustMade()
{
    VALUE made = g_justMade;
    g_justMade = Qnil;
    if (NIL_P(made) || !IsContinuation(made))
        return;
    if (NIL_P(g_class)) {
        g_class = RBASIC_CLASS(made);
        rb_gc_register_address(&g_class);
    }
    st_insert(g_takenNow, static_cast<st_data_t>(NUM2ULL(rb_obj_id(made))), 0);
}

VALUE GuardedTake(VALUE self)
{
    RecordJustMade();
    if (!g_watching) {
        rb_add_event_hook2(WatchHook(), RUBY_INTERNAL_EVENT_NEWOBJ, Qnil,
                           static_cast<rb_event_hook_flag_t>(RUBY_EVENT_HOOK_FLAG_SAFE | RUBY_EVENT_HOOK_FLAG_RAW_ARG));
        g_watching = true;
    }
    return reinterpret_cast<TakeFunction>(g_take)(self);
}

VALUE GuardedCall(int count, VALUE* arguments, VALUE self)
{
    RecordJustMade();
    st_data_t key = static_cast<st_data_t>(NUM2ULL(rb_obj_id(self)));
    if (!st_lookup(g_takenNow, key, nullptr))
        rb_raise(rb_eRuntimeError, kAcrossCalls);
    return reinterpret_cast<CallFunction>(g_call)(count, arguments, self);
}

VALUE GuardLoaded(VALUE)
{
    static const ID name = rb_intern("Continuation");
    if (NIL_P(g_class) && rb_const_defined_at(rb_cObject, name)) {
        VALUE found = rb_const_get_at(rb_cObject, name);
        if (RB_TYPE_P(found, T_CLASS)) {
            g_class = found;
            rb_gc_register_address(&g_class);
        }
    }
    if (!g_callGuarded && !NIL_P(g_class)) {
        void* guarded = reinterpret_cast<void*>(GuardedCall);
        bool call = ReplaceCFunction(g_class, "call", -1, &g_call, guarded);
        bool element = ReplaceCFunction(g_class, "[]", -1, &g_call, guarded);
        g_callGuarded = call || element;
    }
    if (!g_takeGuarded) {
        void* guarded = reinterpret_cast<void*>(GuardedTake);
        bool singleton = ReplaceCFunction(rb_singleton_class(rb_mKernel), "callcc", 0, &g_take, guarded);
        bool instance = ReplaceCFunction(rb_mKernel, "callcc", 0, &g_take, guarded);
        g_takeGuarded = singleton || instance;
    }
    return Qnil;
}

}  // namespace

void SealContinuations()
{
    if (g_takenNow == nullptr) {
        g_takenNow = st_init_numtable();
        rb_gc_register_address(&g_justMade);
    }
    // What this call took is of no use to the next.
    RecordJustMade();
    StopWatching();
    st_clear(g_takenNow);
    // The common case costs a lookup or two: the guard is in place, or
    // nothing has loaded continuation.so.
    static const ID name = rb_intern("Continuation");
    static const ID take = rb_intern("callcc");
    if (g_callGuarded && g_takeGuarded)
        return;
    if (NIL_P(g_class) && !rb_const_defined_at(rb_cObject, name) && !rb_method_boundp(rb_mKernel, take, 0))
        return;
    ProtectedTry(GuardLoaded, Qnil);
}

}  // namespace kestrel

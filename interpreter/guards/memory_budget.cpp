#include "interpreter/guards/memory_budget.h"

#include <ruby.h>
#include <ruby/debug.h>

#include "interpreter/port/address_space.h"

namespace kestrel {
namespace {

// Every event at which Ruby code goes on: the first one raises.
constexpr rb_event_flag_t kRubyCodeEvents = RUBY_EVENT_LINE | RUBY_EVENT_CALL | RUBY_EVENT_RETURN |
                                            RUBY_EVENT_C_CALL | RUBY_EVENT_C_RETURN | RUBY_EVENT_B_CALL |
                                            RUBY_EVENT_B_RETURN;

// Collections start as the heap grows and as memory is taken outside it.
constexpr rb_event_flag_t kCollectorEvents = RUBY_INTERNAL_EVENT_GC_START | RUBY_INTERNAL_EVENT_GC_END_SWEEP;

// The address space used when the budget was last found overrun (0 while it
// is not): the interpreter is stopped again only when the process grows past
// it. Memory the interpreter freed stays mapped by the C library and is used
// again without growing the process, so Ruby code that let go of its objects
// goes on working above the budget as long as it stays in what it has; and
// what the game took between two calls is not held against the next one.
std::size_t g_overrunAt = 0;
bool g_stopPending = false;

// Raising is only possible where Ruby code runs, so the hook is on for
// exactly one raise.
void RaiseNoMemory(rb_event_flag_t, VALUE, VALUE, ID, VALUE)
{
    rb_remove_event_hook(RaiseNoMemory);
    g_stopPending = false;
    rb_raise(rb_eNoMemError, "failed to allocate memory");
}

// A postponed job cannot raise itself: the interpreter drops what a job
// raises. It runs where Ruby code can be stopped, and turns the raise on.
void StopRubyCode(void*)
{
    if (g_stopPending)
        rb_add_event_hook(RaiseNoMemory, kRubyCodeEvents, Qnil);
}

// Inside the collector nothing may allocate or raise: only a job is asked for.
void CheckBudget(rb_event_flag_t, VALUE, VALUE, ID, VALUE)
{
    AddressSpace space;
    if (g_stopPending || !ReadAddressSpace(&space) || space.limit == 0)
        return;
    std::size_t reserve = MemoryReserveFor(space.limit);
    if (space.used + reserve <= space.limit || space.used <= g_overrunAt)
        return;
    g_overrunAt = space.used;
    g_stopPending = true;
    rb_postponed_job_register_one(0, StopRubyCode, nullptr);
}

}  // namespace

std::size_t MemoryReserveFor(std::size_t limit)
{
    constexpr std::size_t kMostReserved = std::size_t{256} << 20;
    std::size_t quarter = limit / 4;
    return quarter < kMostReserved ? quarter : kMostReserved;
}

void SettleMemoryBudget()
{
    AddressSpace space;
    if (g_overrunAt == 0 || !ReadAddressSpace(&space))
        return;
    if (space.used + MemoryReserveFor(space.limit) <= space.limit) {
        // Back under the budget: a stop that found no Ruby code to stop in
        // the call that overran is not carried into this one.
        g_overrunAt = 0;
        if (g_stopPending)
            rb_remove_event_hook(RaiseNoMemory);
        g_stopPending = false;
    } else if (space.used > g_overrunAt) {
        g_overrunAt = space.used;
    }
}

void WatchMemoryBudget()
{
    rb_add_event_hook(CheckBudget, kCollectorEvents, Qnil);
}

}  // namespace kestrel

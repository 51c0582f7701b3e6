#include "interpreter/port/stack_guard.h"

#include <ruby.h>
#include <ruby/debug.h>
#include <windows.h>

#include <cstdint>

// The interpreter's own entries for this, exported by its DLL: the key of
// its thread-local record of the running Ruby thread (its execution
// context), and the function that raises SystemStackError in that context
// without allocating (a jump to the nearest rescue).
struct rb_execution_context_struct;
extern "C" __declspec(dllimport) DWORD ruby_current_ec_key;
extern "C" void rb_ec_stack_overflow(rb_execution_context_struct* context, int critical);

namespace kestrel {
namespace {

// An overflow leaves at most a few pages of its stack, too little for
// anything but the exception's own dispatch: the raise runs on this stack
// instead. Only one Ruby thread runs Ruby code at a time, and the raise
// leaves this stack for good by a jump, so one is enough.
alignas(64) unsigned char g_landingStack[64 * 1024];

PVOID g_handler = nullptr;
DWORD g_gameThread = 0;
volatile LONG g_gameInside = 0;

// What the landing needs, set by the handler just before.
rb_execution_context_struct* g_overflowedContext = nullptr;
unsigned char* g_guardPage = nullptr;  // a Fiber's guard page, to be made one again
void* g_threadStack = nullptr;         // an address in an overflowed thread stack

std::size_t PageSize()
{
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwPageSize;
}

// A thread's stack after an overflow has no guard page left: the next
// overflow would end the process. As _resetstkoflw does, a guard page is
// made again near the end of the stack, where touching it grows the stack by
// one page and touching the next is the overflow, with the guaranteed room
// below it for the exception's dispatch. The system raises the overflow when
// the guard page it would move to lies within the first page of the
// reservation (never usable) and the guaranteed room above it.
unsigned char* ThreadStackGuardPage(void* inStack)
{
    MEMORY_BASIC_INFORMATION region;
    if (VirtualQuery(inStack, &region, sizeof region) == 0)
        return nullptr;
    auto* end = static_cast<unsigned char*>(region.AllocationBase);
    std::size_t page = PageSize();
    ULONG guaranteed = 0;
    SetThreadStackGuarantee(&guaranteed);  // 0 asks, and leaves it as it is
    std::size_t room = sizeof(void*) == 8 ? 2 * page : page;
    if (guaranteed > room)
        room = (guaranteed + page - 1) / page * page;
    return end + page + room;
}

// The guard page of the stack that overflowed last, until it is made again.
// Not at once: the jump lands at the nearest rescue or ensure, often only a
// few frames up, whose code would touch a guard page put back above the
// overflow and overflow again at the same place, for ever. It is made once
// the thread's stack has come back well above it.
struct PendingGuard {
    unsigned char* page;  // null when none is pending
    DWORD thread;
};
PendingGuard g_pending = {nullptr, 0};
// A Fiber's guard page belongs to the Fiber's block, not to a thread: it is
// made again by whichever thread first runs well away from it, at the latest
// when the Fiber that overflowed ends or gives way (a block left without its
// guard would let the next Fiber there run on into the memory below it).
unsigned char* volatile g_pendingFiberGuard = nullptr;
constexpr std::size_t kRoomBeforeGuarding = 64 * 1024;

bool NearAbove(const void* at, const unsigned char* page)
{
    std::uintptr_t here = reinterpret_cast<std::uintptr_t>(at);
    std::uintptr_t guard = reinterpret_cast<std::uintptr_t>(page);
    return here > guard && here - guard < kRoomBeforeGuarding;
}

void MakeGuardPage(unsigned char* page)
{
    MEMORY_BASIC_INFORMATION region;
    if (VirtualQuery(page, &region, sizeof region) != 0 && region.State == MEM_COMMIT &&
        (region.Protect & PAGE_GUARD) == 0) {
        DWORD old = 0;
        VirtualProtect(page, PageSize(), PAGE_READWRITE | PAGE_GUARD, &old);
    }
}

// True when the Fiber's guard was made again (or needs nothing more).
bool RestoreFiberGuardIfAway()
{
    unsigned char here = 0;
    unsigned char* page = g_pendingFiberGuard;
    if (page == nullptr)
        return true;
    if (NearAbove(&here, page))
        return false;
    MakeGuardPage(page);
    g_pendingFiberGuard = nullptr;
    return true;
}

// True when the guard was made again (or needs nothing more).
bool RestoreGuardIfUnwound()
{
    unsigned char here = 0;
    bool fiberDone = RestoreFiberGuardIfAway();
    unsigned char* page = g_pending.page;
    if (page == nullptr || GetCurrentThreadId() != g_pending.thread)
        return fiberDone;
    if (NearAbove(&here, page))
        return false;
    MakeGuardPage(page);
    g_pending.page = nullptr;
    return fiberDone;
}

// A postponed job runs on the thread that asked for it, at its next check
// for interrupts; it asks again while the stack is still deep.
void RestoreGuardJob(void*)
{
    if (!RestoreGuardIfUnwound())
        rb_postponed_job_register_one(0, RestoreGuardJob, nullptr);
}

// Windows tells a thread's own stack from other memory by two fields of the
// thread's environment block: the stack's top, which the interpreter moves to
// a Fiber's block while the Fiber runs, and the base of the thread's own
// reservation, which it leaves as it is. A Fiber's block above that base then
// passes for part of the thread's stack, and touching the guard page below
// the block is taken for the stack growing: the system makes the page below
// it the guard page, and the Fiber runs on, silently, over whatever lies
// below (the next Fiber's block). So it is on the game's thread, whose stack
// lies below all others. While a Fiber runs, the base is therefore set to the
// block's top, so that its guard page is no thread's stack and touching it is
// the guard-page violation the handler takes; on the thread's own stack the
// thread's base is put back.
#if defined(__x86_64__)
constexpr std::size_t kDeallocationStackOffset = 0x1478;
#else
constexpr std::size_t kDeallocationStackOffset = 0xE0C;
#endif
// The thread's own reservation, its base and its end, one slot each: learnt
// on the thread's first switch, before anything of ours changed the base.
DWORD g_ownBaseSlot = TLS_OUT_OF_INDEXES;
DWORD g_ownEndSlot = TLS_OUT_OF_INDEXES;

void*& DeallocationStack()
{
    return *reinterpret_cast<void**>(reinterpret_cast<unsigned char*>(NtCurrentTeb()) + kDeallocationStackOffset);
}

unsigned char* OwnStackBase()
{
    auto* base = static_cast<unsigned char*>(TlsGetValue(g_ownBaseSlot));
    if (base != nullptr)
        return base;
    base = static_cast<unsigned char*>(DeallocationStack());
    if (base == nullptr)
        return nullptr;
    unsigned char* end = base;
    MEMORY_BASIC_INFORMATION region;
    while (VirtualQuery(end, &region, sizeof region) != 0 && region.AllocationBase == base)
        end = static_cast<unsigned char*>(region.BaseAddress) + region.RegionSize;
    TlsSetValue(g_ownBaseSlot, base);
    TlsSetValue(g_ownEndSlot, end);
    return base;
}

// Runs on the stack switched to, at every start or resumption of a Fiber and
// every return to a thread's own stack.
void OnFiberSwitch(rb_event_flag_t, VALUE, VALUE, ID, VALUE)
{
    unsigned char here = 0;
    unsigned char* base = OwnStackBase();
    if (base != nullptr) {
        auto* end = static_cast<unsigned char*>(TlsGetValue(g_ownEndSlot));
        if (&here >= base && &here < end)
            DeallocationStack() = base;
        else
            DeallocationStack() = reinterpret_cast<NT_TIB*>(NtCurrentTeb())->StackBase;
    }
    RestoreFiberGuardIfAway();
}

// Runs on the landing stack, never returns: the jump goes back to the
// overflowed stack, far above where it overflowed.
[[noreturn]] void Land()
{
    if (g_guardPage != nullptr) {
        g_pendingFiberGuard = g_guardPage;
    } else {
        g_pending.page = ThreadStackGuardPage(g_threadStack);
        g_pending.thread = GetCurrentThreadId();
    }
    rb_postponed_job_register_one(0, RestoreGuardJob, nullptr);
    rb_ec_stack_overflow(g_overflowedContext, 0);
    for (;;) {
    }
}

// A Fiber's stack is a block of the interpreter's own with a guard page
// right below it; while the Fiber runs, the thread's stack limit is the
// bottom of that block. Touching the guard page is the overflow.
bool FiberGuardPage(const EXCEPTION_RECORD* record, unsigned char** page)
{
    if (record->NumberParameters < 2)
        return false;
    auto* address = reinterpret_cast<unsigned char*>(record->ExceptionInformation[1]);
    auto* limit = static_cast<unsigned char*>(reinterpret_cast<NT_TIB*>(NtCurrentTeb())->StackLimit);
    std::size_t size = PageSize();
    if (address >= limit || address < limit - size)
        return false;
    *page = limit - size;
    return true;
}

// Continues the faulting thread in Land, on the landing stack.
void ContinueInLanding(CONTEXT* context)
{
    auto top = reinterpret_cast<std::uintptr_t>(g_landingStack + sizeof g_landingStack) & ~std::uintptr_t{15};
#if defined(__x86_64__)
    // As if called: the return address slot below a 16-byte boundary, with
    // the 32 bytes the callee may use above it.
    context->Rsp = top - 64 - 8;
    context->Rip = reinterpret_cast<DWORD64>(&Land);
#else
    context->Esp = top - 64 - 4;
    context->Eip = reinterpret_cast<DWORD>(&Land);
#endif
}

LONG CALLBACK OnStackFault(EXCEPTION_POINTERS* exception)
{
    const EXCEPTION_RECORD* record = exception->ExceptionRecord;
    DWORD code = record->ExceptionCode;
    if (code != EXCEPTION_STACK_OVERFLOW && code != STATUS_GUARD_PAGE_VIOLATION)
        return EXCEPTION_CONTINUE_SEARCH;
    // Only a thread running the interpreter's code: the game's own overflows
    // stay the game's.
    auto* context = static_cast<rb_execution_context_struct*>(TlsGetValue(ruby_current_ec_key));
    if (context == nullptr || (GetCurrentThreadId() == g_gameThread && g_gameInside == 0))
        return EXCEPTION_CONTINUE_SEARCH;
    unsigned char* guardPage = nullptr;
    if (code == STATUS_GUARD_PAGE_VIOLATION && !FiberGuardPage(record, &guardPage))
        return EXCEPTION_CONTINUE_SEARCH;
    g_overflowedContext = context;
    g_guardPage = guardPage;
#if defined(__x86_64__)
    g_threadStack = reinterpret_cast<void*>(exception->ContextRecord->Rsp);
#else
    g_threadStack = reinterpret_cast<void*>(exception->ContextRecord->Esp);
#endif
    ContinueInLanding(exception->ContextRecord);
    return EXCEPTION_CONTINUE_EXECUTION;
}

}  // namespace

void GuardMachineStacks()
{
    g_gameThread = GetCurrentThreadId();
    if (g_handler == nullptr)
        g_handler = AddVectoredExceptionHandler(1, OnStackFault);
    if (g_ownBaseSlot == TLS_OUT_OF_INDEXES) {
        g_ownBaseSlot = TlsAlloc();
        g_ownEndSlot = TlsAlloc();
        if (g_ownBaseSlot != TLS_OUT_OF_INDEXES && g_ownEndSlot != TLS_OUT_OF_INDEXES)
            rb_add_event_hook(OnFiberSwitch, RUBY_EVENT_FIBER_SWITCH, Qnil);
    }
}

void DropMachineStackGuard()
{
    if (g_handler != nullptr)
        RemoveVectoredExceptionHandler(g_handler);
    g_handler = nullptr;
}

void GameThreadEntersInterpreter()
{
    InterlockedIncrement(&g_gameInside);
}

void GameThreadLeavesInterpreter()
{
    RestoreGuardIfUnwound();
    // The hook does not see a switch made inside a TracePoint's block: back
    // in the game, its thread has its own base whatever happened in the call.
    if (InterlockedDecrement(&g_gameInside) == 0 && g_ownBaseSlot != TLS_OUT_OF_INDEXES &&
        TlsGetValue(g_ownBaseSlot) != nullptr)
        DeallocationStack() = TlsGetValue(g_ownBaseSlot);
}

}  // namespace kestrel

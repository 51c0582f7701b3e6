#include "interpreter/runtime/interpreter_thread.h"

namespace kestrel {
namespace {

const void* g_interpreterThread = nullptr;

// Each thread has its own copy, so its address tells the threads apart.
const void* CurrentThread()
{
    static thread_local char marker;
    return &marker;
}

}  // namespace

void TakeInterpreterThread()
{
    g_interpreterThread = CurrentThread();
}

bool OnInterpreterThread()
{
    return g_interpreterThread != nullptr && CurrentThread() == g_interpreterThread;
}

}  // namespace kestrel

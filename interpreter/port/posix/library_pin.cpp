// How the dynamic loader of a POSIX system keeps this library loaded whatever its host unloads.
#include "interpreter/port/library_pin.h"

#include <dlfcn.h>

namespace kestrel {
namespace {

// Opening the already loaded library again by the name it was loaded under,
// with RTLD_NOLOAD so that nothing new is loaded, sets its "no delete" flag:
// dlclose never unmaps it, nor the libraries it needs. The handle is kept
// open on purpose.
bool PinThisLibrary()
{
    Dl_info self;
    if (dladdr(reinterpret_cast<void*>(&PinThisLibrary), &self) == 0 || self.dli_fname == nullptr)
        return false;
    return dlopen(self.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE) != nullptr;
}

bool g_pinned = false;

}  // namespace

bool PinLibrary()
{
    if (!g_pinned)
        g_pinned = PinThisLibrary();
    return g_pinned;
}

}  // namespace kestrel

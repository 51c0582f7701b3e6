// How the dynamic loader of a POSIX system keeps this library loaded whatever
// its host unloads.
#include "interpreter/port/library_pin.h"

#include <dlfcn.h>

namespace kestrel {

// Opening the already loaded library again by the name it was loaded under,
// with RTLD_NOLOAD so that nothing new is loaded, sets its "no delete" flag:
// dlclose never unmaps it, nor the libraries it needs. The handle is kept
// open on purpose.
bool PinLibrary()
{
    static bool pinned = false;
    if (pinned)
        return true;
    Dl_info self;
    if (dladdr(reinterpret_cast<void*>(&PinLibrary), &self) == 0 || self.dli_fname == nullptr)
        return false;
    pinned = dlopen(self.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE) != nullptr;
    return pinned;
}

}  // namespace kestrel

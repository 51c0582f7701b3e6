/*
 * Wraps rb_protect: on any non-local exit it clears $! and returns false.
 */
#include "interpreter/runtime/protected_try.h"

namespace kestrel {

bool ProtectedTry(ProtectedBody body, VALUE argument)
{
    int state = 0;
    rb_protect(body, argument, &state);
    if (state != 0)
        rb_set_errinfo(Qnil);
    return state == 0;
}

}  // namespace kestrel

// Runs the module's own interpreter work under the interpreter's protection,
// so that no exception or other non-local exit of the interpreter leaves
// through the module.
#pragma once

#include <ruby.h>

namespace kestrel {

using ProtectedBody = VALUE (*)(VALUE argument);

// For the module's own work, whose failure it handles by carrying on: runs
// `body(argument)` under protection and lets go of the exception, if any.
// True when the body came back normally.
bool ProtectedTry(ProtectedBody body, VALUE argument);

}  // namespace kestrel

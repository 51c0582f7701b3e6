// The module's C function in place of the interpreter's, inside the
// interpreter's own definition of a method of the C kind.
//
// Every way Ruby code can call a method (plainly, send, an alias, super,
// a Method or UnboundMethod taken from it, bind_call) goes through its one
// definition, from which the interpreter reads the function at each call; a
// prepended module or a redefinition can be reached around, the definition
// cannot. The layout read is Ruby 3.1's (method.h).
#pragma once

#include <ruby.h>

namespace kestrel {

// In the definition of `owner`'s method `name` (found as a call from owner
// would find it), when it is of the C kind, takes `argumentCount` arguments
// and calls `*original` (or anything, when *original is null: that function is
// then kept in *original), puts `replacement` in its place. True when the
// definition calls `replacement` afterwards.
bool ReplaceCFunction(VALUE owner, const char* name, int argumentCount, void** original, void* replacement);

}  // namespace kestrel

// A continuation stays inside the member call that took it.
//
// A continuation restores the machine stack of the moment it was taken, the
// game's frames included. Called from a later member call, whose game frames
// lie at the same depth, it would run the game's dead frames again; the
// interpreter cannot tell two such calls apart. Once Ruby code has loaded
// continuation.so, the interpreter's C functions behind callcc, call and []
// are wrapped in the module's own: a continuation is recorded as taken in the
// member call that took it, and calling it in another (by any route) raises a
// RuntimeError in the calling code instead.
#pragma once

namespace kestrel {

// At the end of each member call, on the game's thread, with the interpreter
// running: what this call took is forgotten, and the guard goes in once
// continuation.so is there.
void SealContinuations();

}  // namespace kestrel

// The thread that started the interpreter: the game's. Only there may the
// interpreter be called and the console be written.
#pragma once

namespace kestrel {

// Takes the calling thread as the interpreter's; called once, by the start.
void TakeInterpreterThread();

// True on the thread that started the interpreter.
bool OnInterpreterThread();

}  // namespace kestrel

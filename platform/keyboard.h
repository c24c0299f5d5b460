#pragma once
// Polling the console keyboard for ESC while a run goes on. The terminal is
// switched to raw, non-blocking input and restored at exit, also when a signal
// ends the program.
namespace platform {

// Switches stdin to raw non-blocking input when it is a terminal; false otherwise.
bool EnableRawKeyboard();
// Gives the terminal its previous settings back (done at exit by itself).
void RestoreKeyboard();
// Consumes waiting keys; true when ESC was among them, which also sets the abort flag.
bool PollEscapeKey();

}  // namespace platform

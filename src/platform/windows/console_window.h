// A console window of the program's own: the one Explorer opens for a song dropped on
// fmwiden.exe, or for a double-click, and closes as soon as the program ends.
#pragma once

#include <string_view>

namespace fmwiden {

// True when the console has a visible window and no other process is attached to it: no shell
// (cmd, PowerShell) waits behind the program, so the window goes when the program ends. A console
// whose window is hidden (wine's on a Unix terminal, a pseudo console) is none.
bool OwnsConsoleWindow();

// Writes prompt (UTF-8) on a line of its own in the console window and waits for a key pressed
// there; a key typed before the prompt does not count. Nothing where there is no console.
void WaitForKeyToClose(std::string_view prompt);

}  // namespace fmwiden

/*
 * Tells whether this process is alone on a visible console, and holds such a window open until a
 * key is pressed. The wait opens the console by name, so redirected standard handles do not affect
 * it.
 */
#include "platform/windows/console_window.h"

#include <windows.h>

#include <string>

#include "platform/windows/wide_text.h"

namespace fmwiden {
namespace {

// Shift, Ctrl, Alt and the like send key-down events of their own, which would otherwise end the
// wait before a combination is complete.
bool IsModifierKey(WORD key) {
  switch (key) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_LWIN:
    case VK_RWIN:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
      return true;
    default:
      return false;
  }
}

HANDLE OpenConsole(const wchar_t* name) {
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, 0, nullptr);
}

}  // namespace

bool OwnsConsoleWindow() {
  const HWND window = GetConsoleWindow();
  if (window == nullptr || !IsWindowVisible(window)) return false;
  DWORD processes[2];
  // The call returns the number of attached processes even when it exceeds the array: with a shell
  // it is 2 or more, on failure 0, so only 1 means alone.
  return GetConsoleProcessList(processes, 2) == 1;
}

void WaitForKeyToClose(std::string_view prompt) {
  HANDLE input = OpenConsole(L"CONIN$");
  HANDLE output = OpenConsole(L"CONOUT$");
  if (input != INVALID_HANDLE_VALUE && output != INVALID_HANDLE_VALUE) {
    DWORD mode = 0;
    const bool hasMode = GetConsoleMode(input, &mode);
    // Ctrl+C too is a key here: it closes the window as any other.
    SetConsoleMode(input, 0);
    // Only a key pressed once the prompt stands there counts.
    FlushConsoleInputBuffer(input);
    const std::wstring text = L"\r\n" + WideFromUtf8(prompt) + L" ";
    DWORD written = 0;
    WriteConsoleW(output, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    INPUT_RECORD record{};
    DWORD read = 0;
    // A failed read ends the wait too, so a lost console cannot make this loop spin.
    while (ReadConsoleInputW(input, &record, 1, &read) && read == 1) {
      // Key releases are passed over, such as that of a key still held down when the buffer was
      // flushed.
      if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown &&
          !IsModifierKey(record.Event.KeyEvent.wVirtualKeyCode)) {
        break;
      }
    }
    // The mode belongs to the console, not to this handle, so it would outlast the close below.
    if (hasMode) SetConsoleMode(input, mode);
  }
  if (input != INVALID_HANDLE_VALUE) CloseHandle(input);
  if (output != INVALID_HANDLE_VALUE) CloseHandle(output);
}

}  // namespace fmwiden

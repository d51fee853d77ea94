// Starts a program in a console window of its own, as Explorer does for a file dropped on it, and
// plays the user at that window:
//
//   own_console.exe FILE PROMPT PROGRAM [ARGUMENT ...]
//
// Once FILE exists (the program has got that far, past looking at its console), it reads the
// window until PROMPT stands in it, which stays there while the program waits, and
// presses a key. It writes what the window showed to standard output, one line a row, and ends
// with the program's exit code; with 90 when the window never showed the prompt while the program
// ran, 91 when the program could not be started.
#include <windows.h>
// After windows.h, whose types it needs.
#include <shellapi.h>

#include <cstdio>
#include <string>

namespace {

std::string Utf8(const std::wstring& wide) {
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string text(length, '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), length,
                      nullptr, nullptr);
  return text;
}

// The argument quoted for CommandLineToArgvW.
std::wstring Quoted(const std::wstring& argument) {
  std::wstring quoted = L"\"";
  for (wchar_t c : argument) {
    if (c == L'"') quoted += L'\\';
    quoted += c;
  }
  return quoted + L"\"";
}

// The rows of the console's screen buffer, each without its trailing blanks.
std::wstring ScreenText() {
  HANDLE output =
      CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  std::wstring text;
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (output != INVALID_HANDLE_VALUE && GetConsoleScreenBufferInfo(output, &info)) {
    std::wstring row(info.dwSize.X, L' ');
    for (SHORT y = 0; y < info.dwSize.Y; ++y) {
      DWORD read = 0;
      ReadConsoleOutputCharacterW(output, row.data(), info.dwSize.X, COORD{0, y}, &read);
      std::wstring line = row.substr(0, read);
      line.erase(line.find_last_not_of(L' ') + 1);
      text += line + L"\n";
    }
  }
  if (output != INVALID_HANDLE_VALUE) CloseHandle(output);
  return text;
}

void PressKey() {
  HANDLE input =
      CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  INPUT_RECORD records[2]{};
  for (int i = 0; i < 2; ++i) {
    records[i].EventType = KEY_EVENT;
    records[i].Event.KeyEvent.bKeyDown = i == 0;
    records[i].Event.KeyEvent.wRepeatCount = 1;
    records[i].Event.KeyEvent.wVirtualKeyCode = 'X';
    records[i].Event.KeyEvent.uChar.UnicodeChar = L'x';
  }
  DWORD written = 0;
  WriteConsoleInputW(input, records, 2, &written);
  CloseHandle(input);
}

}  // namespace

int main() {
  // The wide command line: the ANSI argv cannot hold every name.
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argv == nullptr || argc < 4) {
    std::fputs("usage: own_console.exe FILE PROMPT PROGRAM [ARGUMENT ...]\n", stderr);
    return 2;
  }
  const std::wstring file = argv[1];
  const std::wstring prompt = argv[2];
  std::wstring commandLine;
  for (int i = 3; i < argc; ++i) commandLine += (i > 3 ? L" " : L"") + Quoted(argv[i]);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE,
                      nullptr, nullptr, &startup, &process)) {
    std::fprintf(stderr, "cannot start %s: error %lu\n", Utf8(argv[3]).c_str(), GetLastError());
    return 91;
  }
  // Not attached before the file is there: the program counts the processes of its console first.
  while (GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES) {
    if (WaitForSingleObject(process.hProcess, 50) == WAIT_OBJECT_0) break;
  }
  std::wstring shown;
  bool prompted = false;
  FreeConsole();
  while (WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT) {
    if (!AttachConsole(process.dwProcessId)) {
      Sleep(50);
      continue;
    }
    shown = ScreenText();
    if (shown.find(prompt) != std::wstring::npos) {
      prompted = true;
      PressKey();
      FreeConsole();
      WaitForSingleObject(process.hProcess, INFINITE);
      break;
    }
    FreeConsole();
    Sleep(50);
  }
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  const std::string text = Utf8(shown);
  std::fwrite(text.data(), 1, text.size(), stdout);
  return prompted ? static_cast<int>(code) : 90;
}

// The console window of the program's own, as Explorer opens it: told by the processes that share
// the console, through the same call the program makes at its start.
#include "platform/windows/console_window.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <string>
#include <thread>

namespace fmwiden {
namespace {

DWORD ConsoleProcesses() {
  DWORD processes[4];
  return GetConsoleProcessList(processes, 4);
}

// A console of the test's own (AllocConsole opens a window, as Explorer's start does), with its
// standard handles given back afterwards, so that the test's output goes on where it went.
class OwnConsole {
 public:
  OwnConsole()
      : input_(GetStdHandle(STD_INPUT_HANDLE)),
        output_(GetStdHandle(STD_OUTPUT_HANDLE)),
        error_(GetStdHandle(STD_ERROR_HANDLE)) {
    FreeConsole();
    made_ = AllocConsole();
  }
  ~OwnConsole() {
    FreeConsole();
    SetStdHandle(STD_INPUT_HANDLE, input_);
    SetStdHandle(STD_OUTPUT_HANDLE, output_);
    SetStdHandle(STD_ERROR_HANDLE, error_);
  }
  bool made() const { return made_; }

 private:
  HANDLE input_, output_, error_;
  bool made_ = false;
};

TEST(ConsoleWindowTest, OwnOnlyWhileNoOtherProcessSharesTheConsole) {
  {
    OwnConsole console;
    ASSERT_TRUE(console.made());
    EXPECT_TRUE(OwnsConsoleWindow());

    // A second process on the console, as cmd is behind a program started from it.
    std::wstring command = L"cmd.exe /k";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &startup, &process));
    while (ConsoleProcesses() < 2 && WaitForSingleObject(process.hProcess, 10) == WAIT_TIMEOUT) {
    }
    EXPECT_EQ(ConsoleProcesses(), 2u);
    EXPECT_FALSE(OwnsConsoleWindow());
    TerminateProcess(process.hProcess, 0);
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  // Without a console there is no window to keep open.
  FreeConsole();
  EXPECT_FALSE(OwnsConsoleWindow());
}

// The console window's text, its rows one after another.
std::wstring ScreenText() {
  HANDLE output =
      CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  std::wstring text;
  if (GetConsoleScreenBufferInfo(output, &info)) {
    text.resize(static_cast<size_t>(info.dwSize.X) * info.dwSize.Y);
    DWORD read = 0;
    ReadConsoleOutputCharacterW(output, text.data(), static_cast<DWORD>(text.size()), COORD{0, 0},
                                &read);
    text.resize(read);
  }
  CloseHandle(output);
  return text;
}

void PressKey(wchar_t character) {
  HANDLE input =
      CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  INPUT_RECORD records[2]{};
  for (int i = 0; i < 2; ++i) {
    records[i].EventType = KEY_EVENT;
    records[i].Event.KeyEvent.bKeyDown = i == 0;
    records[i].Event.KeyEvent.wRepeatCount = 1;
    records[i].Event.KeyEvent.wVirtualKeyCode = static_cast<WORD>(towupper(character));
    records[i].Event.KeyEvent.uChar.UnicodeChar = character;
  }
  DWORD written = 0;
  WriteConsoleInputW(input, records, 2, &written);
  CloseHandle(input);
}

// The end of a run in a window of its own: the prompt stands in the window until a key comes; a
// key typed before the prompt (during the run) does not close it.
TEST(ConsoleWindowTest, WaitsForAKeyPressedOnceThePromptStands) {
  OwnConsole console;
  ASSERT_TRUE(console.made());
  PressKey(L'a');
  std::atomic<bool> closed = false;
  std::thread waiting([&] {
    WaitForKeyToClose("Press any key to close");
    closed = true;
  });
  while (ScreenText().find(L"Press any key to close") == std::wstring::npos) Sleep(10);
  EXPECT_FALSE(closed);
  PressKey(L'x');
  waiting.join();
  EXPECT_TRUE(closed);
}

}  // namespace
}  // namespace fmwiden

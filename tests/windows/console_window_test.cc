// The console window of the program's own, as Explorer opens it: told by the processes that share
// the console, through the same call the program makes at its start.
#include "platform/windows/console_window.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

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

}  // namespace
}  // namespace fmwiden

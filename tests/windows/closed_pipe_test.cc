// fmwiden.exe with its standard output a pipe whose reader has gone, as `fmwiden ... | more`
// leaves it when the reader quits: the run ends without a word, as on POSIX, a look with the code
// it had so far and a conversion with 141; the output on its way is not put in place and the
// outputs before it stay. The program is started as cmd starts one side of a pipeline: its
// handles are the ends of anonymous pipes.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace fmwiden::testing {
namespace {

using Names = std::vector<std::string>;

std::wstring Wide(const std::string& utf8) {
  std::wstring wide(utf8.size(), L'\0');
  wide.resize(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                  wide.data(), static_cast<int>(wide.size())));
  return wide;
}

// The program and its arguments quoted for CommandLineToArgvW; none of them holds a quote.
std::wstring CommandLine(const std::vector<std::string>& arguments) {
  std::string program = FMWIDEN_EXE;
  for (char& c : program) c = c == '/' ? '\\' : c;
  std::wstring line = L"\"" + Wide(program) + L"\"";
  for (const std::string& argument : arguments) line += L" \"" + Wide(argument) + L"\"";
  return line;
}

struct Pipe {
  Pipe() {
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    // A small pipe: a look of a few dozen songs fills it and then waits for its reader.
    CreatePipe(&read, &write, &inherited, 4096);
  }
  ~Pipe() {
    Close(read);
    Close(write);
  }
  static void Close(HANDLE& handle) {
    if (handle != nullptr) CloseHandle(handle);
    handle = nullptr;
  }
  HANDLE read = nullptr;
  HANDLE write = nullptr;
};

// fmwiden.exe in `folder`, its keys from a pipe the test writes, its output into a pipe the test
// reads, its standard error into a file of a folder of its own.
class PipedRun {
 public:
  PipedRun(const TempDir& folder, const std::vector<std::string>& arguments) {
    SetHandleInformation(output_.read, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(keys_.write, HANDLE_FLAG_INHERIT, 0);
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    error_ = CreateFileW((errorFolder_.path() / "err").wstring().c_str(), GENERIC_WRITE, 0,
                         &inherited, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = keys_.read;
    startup.hStdOutput = output_.write;
    startup.hStdError = error_;
    std::wstring line = CommandLine(arguments);
    started_ = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                              folder.path().wstring().c_str(), &startup, &process_) != 0;
    // Only the program holds these ends now: its output pipe has no writer once it ends.
    Pipe::Close(keys_.read);
    Pipe::Close(output_.write);
    CloseHandle(error_);
  }
  ~PipedRun() {
    if (!started_) return;
    if (WaitForSingleObject(process_.hProcess, 0) != WAIT_OBJECT_0)
      TerminateProcess(process_.hProcess, 99);
    CloseHandle(process_.hProcess);
    CloseHandle(process_.hThread);
  }

  bool started() const { return started_; }

  // Reads the output until it holds `text` `times` times; false when it ended before.
  bool ReadUntil(const std::string& text, int times) {
    while (Count(text) < times) {
      char buffer[4096];
      DWORD read = 0;
      if (!::ReadFile(output_.read, buffer, sizeof buffer, &read, nullptr) || read == 0)
        return false;
      shown_.append(buffer, read);
    }
    return true;
  }
  // The reader goes.
  void CloseOutput() { Pipe::Close(output_.read); }
  void Type(const std::string& keys) {
    DWORD written = 0;
    ::WriteFile(keys_.write, keys.data(), static_cast<DWORD>(keys.size()), &written, nullptr);
  }
  // The exit code; 99 when the program did not end within a minute (it is ended then).
  DWORD ExitCode() {
    Pipe::Close(keys_.write);
    if (WaitForSingleObject(process_.hProcess, 60000) != WAIT_OBJECT_0) {
      TerminateProcess(process_.hProcess, 99);
      WaitForSingleObject(process_.hProcess, INFINITE);
    }
    DWORD code = 0;
    GetExitCodeProcess(process_.hProcess, &code);
    return code;
  }
  std::string Errors() const { return errorFolder_.Read("err"); }
  const std::string& shown() const { return shown_; }

 private:
  int Count(const std::string& text) const {
    int count = 0;
    for (size_t at = shown_.find(text); at != std::string::npos; at = shown_.find(text, at + 1))
      ++count;
    return count;
  }

  Pipe keys_;
  Pipe output_;
  TempDir errorFolder_;
  HANDLE error_ = INVALID_HANDLE_VALUE;
  PROCESS_INFORMATION process_{};
  bool started_ = false;
  std::string shown_;
};

void WriteSongs(const TempDir& folder, int count) {
  for (int i = 0; i < count; ++i) folder.Write("S" + std::to_string(10 + i) + ".KIV", DemoSong());
}

Names SongNames(int count) {
  Names names;
  for (int i = 0; i < count; ++i) names.push_back("S" + std::to_string(10 + i) + ".KIV");
  return names;
}

TEST(ClosedPipeTest, AReaderGoneBeforeTheFirstWriteEndsTheRunQuietly) {
  struct Case {
    std::vector<std::string> arguments;
    DWORD exitCode;
    Names outputs;  // besides the songs
    std::string errors;
  } cases[] = {
      {{"--info", "*"}, 0, {}, ""},
      {{"--json", "*"}, 0, {}, ""},
      {{"--json-lines", "*", "/NM"}, 0, {}, ""},
      {{"--help"}, 0, {}, ""},
      {{"S10.KIV"}, 141, {}, ""},
      {{"*", "/P"}, 141, {}, ""},
      // Nothing goes to standard output: the run does its work, and says so on standard error.
      {{"*", "/P", "/NM"},
       0,
       {"_10.KIV", "_11.KIV"},
       "fmwiden: 2 files: 2 converted, 0 not converted, 0 refused, 0 failed\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front() + " " + c.arguments.back());
    TempDir folder;
    WriteSongs(folder, 2);
    PipedRun run(folder, c.arguments);
    ASSERT_TRUE(run.started());
    run.CloseOutput();
    EXPECT_EQ(run.ExitCode(), c.exitCode);
    EXPECT_EQ(run.Errors(), c.errors);
    Names expected = SongNames(2);
    expected.insert(expected.end(), c.outputs.begin(), c.outputs.end());
    EXPECT_EQ(folder.List(), expected);
  }
}

TEST(ClosedPipeTest, ALookWhoseReaderGoesEndsWithTheCodeSoFar) {
  TempDir folder;
  // Far more reports than the pipe holds: the look is still writing when the reader goes.
  WriteSongs(folder, 80);
  for (const char* format : {"--info", "--json"}) {
    SCOPED_TRACE(format);
    PipedRun run(folder, {format, "*"});
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.ReadUntil("S10.KIV", 1)) << run.shown();
    run.CloseOutput();
    EXPECT_EQ(run.ExitCode(), 0u);
    EXPECT_EQ(run.Errors(), "");
  }
  EXPECT_EQ(folder.List(), SongNames(80));
}

TEST(ClosedPipeTest, AConversionWhoseReaderGoesKeepsTheOutputsBeforeIt) {
  TempDir folder;
  WriteSongs(folder, 3);
  PipedRun run(folder, {"*"});
  ASSERT_TRUE(run.started());
  // The first song's question, answered; the second's, which the program waits at.
  ASSERT_TRUE(run.ReadUntil("[N]", 1)) << run.shown();
  run.Type("y\n");
  ASSERT_TRUE(run.ReadUntil("[N]", 2)) << run.shown();
  run.CloseOutput();
  run.Type("y\n");
  EXPECT_EQ(run.ExitCode(), 141u);
  EXPECT_EQ(run.Errors(), "");
  // The first song converted; the second, whose conversion the closed pipe stopped, has no
  // output, nor a temporary.
  EXPECT_EQ(folder.List(), (Names{"S10.KIV", "S11.KIV", "S12.KIV", "_10.KIV"}));
}

}  // namespace
}  // namespace fmwiden::testing

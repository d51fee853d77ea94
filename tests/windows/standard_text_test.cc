// What goes out through a standard handle, seen at the two calls of the handle: a console gets
// UTF-16 (WriteConsoleW) whatever its code page, a file or a pipe UTF-8 with CR LF line ends.
// wine's console draws what it gets in a terminal of its own; what the console window of real
// Windows shows of these calls is not seen here.
#include "platform/windows/standard_text.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <ostream>
#include <string>
#include <vector>

namespace fmwiden {
namespace {

struct FakeSink final : TextSink {
  bool WriteWide(std::wstring_view text) override {
    wide.emplace_back(text);
    return works;
  }
  bool WriteBytes(std::string_view text) override {
    bytes += text;
    ++byteWrites;
    return works;
  }
  std::vector<std::wstring> wide;
  std::string bytes;
  int byteWrites = 0;
  bool works = true;
};

std::wstring Joined(const std::vector<std::wstring>& parts) {
  std::wstring all;
  for (const std::wstring& part : parts) all += part;
  return all;
}

TEST(StandardTextTest, AConsoleGetsUtf16AndEveryCharacterWhole) {
  FakeSink sink;
  StandardText text(sink, true);
  const std::string warning = "fmwiden: no file matches 無い曲.KIV\n";
  // Cut inside 無 (three bytes) and again inside 曲: each arrives in one piece.
  EXPECT_TRUE(text.Write(warning.substr(0, 27)));
  EXPECT_TRUE(text.Write(warning.substr(27, 5)));
  EXPECT_TRUE(text.Write(warning.substr(32)));
  EXPECT_EQ(Joined(sink.wide), L"fmwiden: no file matches \u7121\u3044\u66f2.KIV\n");
  EXPECT_EQ(Joined(sink.wide).find(L'\ufffd'), std::wstring::npos);
  EXPECT_TRUE(sink.bytes.empty());
}

TEST(StandardTextTest, ACharacterLeftIncompleteIsWrittenAtTheEnd) {
  FakeSink sink;
  StandardText text(sink, true);
  EXPECT_TRUE(text.Write("Ω\xE6\x9B"));
  EXPECT_EQ(Joined(sink.wide), L"\u03a9");
  EXPECT_TRUE(text.Finish());
  const std::wstring rest = Joined(sink.wide).substr(1);
  EXPECT_FALSE(rest.empty());
  EXPECT_EQ(rest.find_first_not_of(L'\ufffd'), std::wstring::npos);
}

TEST(StandardTextTest, AFileGetsUtf8WithCrLfLineEnds) {
  struct Case {
    std::vector<std::string> writes;
    std::string bytes;
  };
  const Case cases[] = {
      {{"名曲.KIV\n", "\n"}, "名曲.KIV\r\n\r\n"},
      {{"one\r\n", "two\n"}, "one\r\ntwo\r\n"},
      {{"one\r", "\ntwo"}, "one\r\ntwo"},  // the CR of a CR LF at the end of a write
      {{"a\rb\n"}, "a\rb\r\n"},            // a lone CR stays as it is
      {{"\xE6\x9B", "\xB2\n"}, "曲\r\n"},  // the bytes of a character go on as they come
  };
  for (const Case& c : cases) {
    FakeSink sink;
    StandardText text(sink, false);
    for (const std::string& write : c.writes) EXPECT_TRUE(text.Write(write));
    EXPECT_TRUE(text.Finish());
    EXPECT_EQ(sink.bytes, c.bytes) << c.writes.front();
    EXPECT_TRUE(sink.wide.empty());
  }
}

TEST(StandardTextTest, AfterAFailedWriteNothingMoreIsWritten) {
  FakeSink sink;
  StandardText text(sink, false);
  sink.works = false;
  EXPECT_FALSE(text.Write("lost\n"));
  sink.works = true;
  EXPECT_FALSE(text.Write("also lost\n"));
  EXPECT_EQ(sink.byteWrites, 1);
}

// What a failed write into `handle` tells: whether the sink took it for a reader that has gone,
// and the errno a stream over the handle leaves.
struct FailedWrite {
  bool readerGone;
  int streamErrno;
};
FailedWrite WriteInto(HANDLE handle) {
  HandleSink sink(handle);
  EXPECT_FALSE(sink.WriteBytes("report\n"));
  HandleBuffer buffer(handle);
  std::ostream output(&buffer);
  errno = 0;
  EXPECT_FALSE(output << "report\n" << std::flush);
  return {sink.readerGone(), errno};
}

// A pipe whose reading end is closed answers a write with an error, not a signal: the sink says
// so, and the stream leaves errno at EPIPE as POSIX's write does. Another failure is none of it.
TEST(StandardTextTest, AWriteIntoAPipeWithoutReaderSaysTheReaderHasGone) {
  HANDLE read = nullptr;
  HANDLE write = nullptr;
  ASSERT_TRUE(CreatePipe(&read, &write, nullptr, 0));
  CloseHandle(read);
  const FailedWrite intoPipe = WriteInto(write);
  CloseHandle(write);
  EXPECT_TRUE(intoPipe.readerGone);
  EXPECT_EQ(intoPipe.streamErrno, EPIPE);

  // A handle open for reading only refuses the write for another reason.
  wchar_t folder[MAX_PATH];
  wchar_t name[MAX_PATH];
  ASSERT_NE(GetTempPathW(MAX_PATH, folder), 0u);
  ASSERT_NE(GetTempFileNameW(folder, L"fmw", 0, name), 0u);
  HANDLE readOnly = CreateFileW(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  ASSERT_NE(readOnly, INVALID_HANDLE_VALUE);
  const FailedWrite intoReadOnly = WriteInto(readOnly);
  CloseHandle(readOnly);
  DeleteFileW(name);
  EXPECT_FALSE(intoReadOnly.readerGone);
  EXPECT_NE(intoReadOnly.streamErrno, EPIPE);

  // What Windows answers for a closed pipe, besides ERROR_NO_DATA that the pipe above gave:
  // ERROR_BROKEN_PIPE, and ERROR_PIPE_NOT_CONNECTED, as wine gives for a POSIX pipe.
  EXPECT_TRUE(MeansReaderGone(ERROR_BROKEN_PIPE));
  EXPECT_TRUE(MeansReaderGone(ERROR_PIPE_NOT_CONNECTED));
  EXPECT_FALSE(MeansReaderGone(ERROR_DISK_FULL));
}

}  // namespace
}  // namespace fmwiden

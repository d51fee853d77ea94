// The path and text routines on arbitrary byte strings: a typed path made native and absolute
// (NativePath, AbsolutePath) holds no "." or ".." and stays as it is when made absolute again,
// SplitPath cuts a path into parts that give it back, PutTextAt writes exactly one cell per byte
// of its text, from its start on, and nothing outside the screen, and a name as standard error
// shows it (EscapedControls) holds no control byte, and on a UTF-8 system is UTF-8 throughout.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "screen/text_screen.h"
#include "text/charset.h"
#include "text/path_characters.h"
#include "text/paths.h"

namespace fmwiden::fuzz {
namespace {

// Current directories as getcwd gives them: absolute, without "." or "..", in either charset.
constexpr std::string_view kCurrentDirectories[] = {"/", "/home/user", "/music/\x83\x5c\x83\x93",
                                                    "/\xe6\x9b\xb2"};

void CheckAbsolutePath(std::string_view path, std::string_view cwd, Charset names) {
  const std::string full = AbsolutePath(NativePath(path, names), cwd);
  FUZZ_CHECK(!full.empty() && full[0] == '/');
  for (std::string_view component : NativeComponents(full)) {
    FUZZ_CHECK(component != "." && component != "..");
  }
  // The result is native: "/" alone separates, and a "\" left in it belongs to a name.
  FUZZ_CHECK(AbsolutePath(full, cwd) == full);
  FUZZ_CHECK(AbsolutePath(full, "/elsewhere") == full);
}

void CheckSplitPath(std::string_view path, Charset names) {
  const SplitParts parts = SplitPath(path, names);
  FUZZ_CHECK(parts.dir + parts.name + parts.ext == path);
  // The directory ends with its separator; name and extension hold none, and the extension
  // begins with the only dot it holds (the name may hold others: "..X" is "." and ".X").
  // On a UTF-8 system a name between "/" is read as Shift-JIS when it is Shift-JIS throughout, so
  // a part cut out of a path splits alone as it did inside the path only when its name is read in
  // the same encoding there: a cut can make Shift-JIS of what was neither, or UTF-8 of Shift-JIS.
  const std::string file = parts.name + parts.ext;
  if (!file.empty() &&
      EncodingOfNameAt(file, 0, names) == EncodingOfNameAt(path, parts.dir.size(), names)) {
    FUZZ_CHECK(SplitPath(file, names).dir.empty());
  }
  if (!parts.dir.empty() && EncodingOfNameAt(parts.dir, parts.dir.size() - 1, names) ==
                                EncodingOfNameAt(path, parts.dir.size() - 1, names)) {
    FUZZ_CHECK(EndsWithSeparator(parts.dir, names));
    FUZZ_CHECK(SplitPath(parts.dir, names) == (SplitParts{parts.dir, "", ""}));
  }
  if (!parts.ext.empty()) {
    FUZZ_CHECK(parts.ext[0] == '.');
    if (EncodingOfNameAt(parts.ext, 0, names) ==
        EncodingOfNameAt(path, path.size() - parts.ext.size(), names)) {
      FUZZ_CHECK(SplitPath(parts.ext, names).name.empty());
    }
  }
}

void CheckPutTextAt(std::string_view text, int x, int y, uint8_t attribute) {
  // On the heap of its own, so that a write past the grid is caught.
  auto screen = std::make_unique<TextScreen>();
  for (int cell = 0; cell < kScreenCells; ++cell) {
    screen->cells[cell] = {static_cast<uint16_t>(0x4000 + cell), static_cast<uint8_t>(cell)};
  }
  const TextScreen before = *screen;
  PutTextAt(*screen, text, x, y, attribute);

  const long start = long{y} * kScreenColumns + x;
  const long end = start + static_cast<long>(text.size());
  for (long cell = 0; cell < kScreenCells; ++cell) {
    const Cell& now = screen->cells[cell];
    if (cell < start || cell >= end) {
      FUZZ_CHECK(now == before.cells[cell]);
    } else {
      FUZZ_CHECK(now.attribute == attribute);
    }
  }
  // A single-byte character keeps its byte; the halves of a double-byte one differ only in bit 7
  // of the low byte.
  for (size_t pos = 0; pos < text.size();) {
    const long cell = start + static_cast<long>(pos);
    const auto byte = static_cast<uint8_t>(text[pos]);
    if (!IsLeadByte(byte) || pos + 1 == text.size()) {
      if (cell >= 0 && cell < kScreenCells && !IsLeadByte(byte)) {
        FUZZ_CHECK(screen->cells[cell].code == byte);
      }
      ++pos;
      continue;
    }
    if (cell >= 0 && cell + 1 < kScreenCells) {
      const uint16_t left = screen->cells[cell].code;
      FUZZ_CHECK((left & 0x80) == 0);
      FUZZ_CHECK(screen->cells[cell + 1].code == (left | 0x80));
    }
    pos += 2;
  }
}

void CheckEscapedControls(std::string_view text, Charset names) {
  const std::string shown = EscapedControls(text, names);
  for (char c : shown) {
    const auto byte = static_cast<uint8_t>(c);
    FUZZ_CHECK(byte >= 0x20 && byte != 0x7F);
  }
  if (names != Charset::kUtf8) return;
  FUZZ_CHECK(IsUtf8(shown));
  // No C1 control, which a terminal takes as a sequence's start (9Bh: CSI), as a character either.
  for (size_t pos = 0; pos + 1 < shown.size(); ++pos) {
    FUZZ_CHECK(
        !(static_cast<uint8_t>(shown[pos]) == 0xC2 && static_cast<uint8_t>(shown[pos + 1]) < 0xA0));
  }
}

}  // namespace

void FuzzOneInput(FuzzInput& in) {
  const uint8_t choices = in.Byte();
  const Charset names = NameEncodingOf(choices);
  const std::string_view cwd = kCurrentDirectories[(choices >> 1) & 3];
  // Anywhere from well before the screen to well after it.
  const int x = static_cast<int8_t>(in.Byte());
  const int y = static_cast<int8_t>(in.Byte());
  const uint8_t attribute = in.Byte();
  const std::string_view text = in.RestAsText();

  CheckAbsolutePath(text, cwd, names);
  CheckSplitPath(text, names);
  CheckPutTextAt(text, x, y, attribute);
  CheckEscapedControls(text, names);
}

}  // namespace fmwiden::fuzz

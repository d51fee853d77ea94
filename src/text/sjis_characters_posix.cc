#include "text/sjis_characters.h"

#include <iconv.h>

#include <cerrno>

#include "text/sjis_table.h"

namespace fmwiden {
namespace {

// One iconv descriptor per direction, table and thread, opened at its first use: loading a module
// costs a run more than converting a small song, and the program's own texts never need one
// (sjis_table.h). One that could not be opened (no descriptor was free for its module) is tried
// again at the next use; until then its characters count as having no code.
class Converter {
 public:
  Converter(const char* to, const char* from) : to_(to), from_(from) {}
  ~Converter() {
    if (cd_ != kInvalid) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // 0, or the error number of iconv_open.
  int Open() {
    if (cd_ != kInvalid) return 0;
    cd_ = iconv_open(to_, from_);
    return cd_ == kInvalid ? errno : 0;
  }

  std::optional<std::string> Convert(std::string_view input) {
    if (Open() != 0) return std::nullopt;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    std::string in(input);
    char output[16];
    char* inPtr = in.data();
    size_t inLeft = in.size();
    char* outPtr = output;
    size_t outLeft = sizeof output;
    if (iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) || inLeft != 0) {
      return std::nullopt;
    }
    return std::string(output, static_cast<size_t>(outPtr - output));
  }

 private:
  static inline const iconv_t kInvalid = reinterpret_cast<iconv_t>(-1);
  const char* to_;
  const char* from_;
  iconv_t cd_ = kInvalid;
};

Converter& ToUtf8(bool cp932) {
  thread_local Converter shiftJis("UTF-8", "SHIFT_JIS");
  thread_local Converter windows("UTF-8", "CP932");
  return cp932 ? windows : shiftJis;
}

Converter& FromUtf8(bool cp932) {
  thread_local Converter shiftJis("SHIFT_JIS", "UTF-8");
  thread_local Converter windows("CP932", "UTF-8");
  return cp932 ? windows : shiftJis;
}

std::string Utf8Of(char16_t character) {
  std::string utf8;
  if (character < 0x800) {
    utf8 += static_cast<char>(0xC0 | character >> 6);
  } else {
    utf8 += static_cast<char>(0xE0 | character >> 12);
    utf8 += static_cast<char>(0x80 | (character >> 6 & 0x3F));
  }
  utf8 += static_cast<char>(0x80 | (character & 0x3F));
  return utf8;
}

// The character of one UTF-8 character of two or three bytes (what the table holds), else 0.
char32_t CodePointOf(std::string_view utf8) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(utf8[i]); };
  if (utf8.size() == 2 && (byte(0) & 0xE0) == 0xC0 && (byte(1) & 0xC0) == 0x80) {
    return (byte(0) & 0x1Fu) << 6 | (byte(1) & 0x3Fu);
  }
  if (utf8.size() == 3 && (byte(0) & 0xF0) == 0xE0 && (byte(1) & 0xC0) == 0x80 &&
      (byte(2) & 0xC0) == 0x80) {
    return (byte(0) & 0x0Fu) << 12 | (byte(1) & 0x3Fu) << 6 | (byte(2) & 0x3Fu);
  }
  return 0;
}

}  // namespace

// SHIFT_JIS first, because it gives 8160h as U+301C; CP932 for what SHIFT_JIS lacks (U+FF5E,
// the NEC and IBM rows).
std::optional<std::string> SjisCharacterToUtf8(std::string_view character) {
  if (character.size() == 1 || character.size() == 2) {
    uint16_t code = static_cast<unsigned char>(character[0]);
    if (character.size() == 2)
      code = static_cast<uint16_t>(code << 8 | static_cast<unsigned char>(character[1]));
    if (std::optional<char16_t> known = TableCharacterOf(code)) return Utf8Of(*known);
  }
  if (auto utf8 = ToUtf8(false).Convert(character)) return utf8;
  return ToUtf8(true).Convert(character);
}

std::optional<std::string> Utf8CharacterToSjis(std::string_view character) {
  if (const char32_t codePoint = CodePointOf(character); codePoint != 0) {
    if (std::optional<uint16_t> known = TableCodeOf(codePoint)) {
      if (*known < 0x100) return std::string(1, static_cast<char>(*known));
      return std::string{static_cast<char>(*known >> 8), static_cast<char>(*known & 0xFF)};
    }
  }
  auto sjis = FromUtf8(false).Convert(character);
  if (!sjis) sjis = FromUtf8(true).Convert(character);
  // Both map the yen sign and the overline onto 5Ch and 7Eh, which show as "\" and "~" here.
  if (sjis && sjis->size() == 1 && static_cast<unsigned char>((*sjis)[0]) < 0x80) {
    return std::nullopt;
  }
  return sjis;
}

}  // namespace fmwiden

// The line format of a response file as it is read: lines end with CR, CR LF or LF, a Ctrl-Z ends
// the file, only the first 127 characters of a line count, ";" in the first column makes a
// comment, blanks and tabs separate the tokens, and letters are upper-cased. A UTF-8 byte-order
// mark at the start is skipped, as editors write one; a file that is not UTF-8 but is Shift-JIS
// throughout (one written on a PC-98) is read as Shift-JIS, its bytes kept, as file names are.
// A file that begins with the byte-order mark of UTF-16 (little or big endian, as Notepad's
// "Unicode" and PowerShell's ">" write it) is read as that text, in the encoding of names.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "text/charset.h"

namespace fmwiden {

inline constexpr size_t kMaxResponseTokens = 32;
inline constexpr size_t kResponseLineCharacters = 127;

// Takes the file's bytes piece by piece, so that reading can stop as soon as nothing more can
// count.
class ResponseFileTokenizer {
 public:
  explicit ResponseFileTokenizer(Charset nameEncoding) : nameEncoding_(nameEncoding) {}

  // False once the rest of the file cannot matter: after a Ctrl-Z, or once a token past the
  // last one kept was seen.
  bool Feed(std::string_view bytes);
  // The end of the file: a last line without a line end counts too.
  void Finish();

  // At most kMaxResponseTokens, in their order; upper-cased once the file is finished, when its
  // encoding is known.
  const std::vector<std::string>& tokens() const { return tokens_; }
  // True when the file held more tokens than are kept.
  bool tokensLeftOut() const { return tokensLeftOut_; }
  // The lines (from 1) longer than the characters that count, whose rest was passed over.
  const std::vector<size_t>& cutLines() const { return cutLines_; }

 private:
  bool PassHead();
  bool TakeText(std::string_view bytes);
  bool Take(std::string_view bytes);
  bool TakeUtf16(std::string_view bytes);
  void TakeCodePoint(char32_t code);
  void EndToken();
  void EndLine();

  Charset nameEncoding_;
  std::string head_;  // the first bytes while they may be a byte-order mark
  bool headPassed_ = false;
  enum class Utf16 : unsigned char { kNone, kLittleEndian, kBigEndian };
  Utf16 utf16_ = Utf16::kNone;
  std::string unit_;            // the first byte of a UTF-16 code unit, while the second is awaited
  char16_t highSurrogate_ = 0;  // the first half of a surrogate pair, while the second is awaited
  std::string text_;            // every byte read, for the encoding
  std::vector<std::string> tokens_;
  std::string token_;
  size_t column_ = 0;  // characters of the current line so far
  size_t line_ = 1;
  std::vector<size_t> cutLines_;
  bool comment_ = false;
  bool afterCarriageReturn_ = false;
  bool ended_ = false;
  bool tokensLeftOut_ = false;
};

// Every token of a whole file's bytes.
std::vector<std::string> ResponseFileTokens(std::string_view bytes, Charset nameEncoding);

}  // namespace fmwiden

#include "settings/response_file_tokens.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "text/path_characters.h"

namespace fmwiden {
namespace {

constexpr char kEndOfFile = 0x1A;  // Ctrl-Z
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kLittleEndianMark = "\xFF\xFE";
constexpr std::string_view kBigEndianMark = "\xFE\xFF";
constexpr char32_t kReplacement = 0xFFFD;

// True while the first bytes may still become one of the byte-order marks.
bool MayBeginMark(std::string_view head) {
  if (head.size() >= kByteOrderMark.size()) return false;
  return kByteOrderMark.starts_with(head) ||
         (head.size() < kLittleEndianMark.size() &&
          (kLittleEndianMark.starts_with(head) || kBigEndianMark.starts_with(head)));
}

std::string Utf8Of(char32_t code) {
  std::string text;
  if (code < 0x80) {
    text += static_cast<char>(code);
  } else if (code < 0x800) {
    text += static_cast<char>(0xC0 | (code >> 6));
    text += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    text += static_cast<char>(0xE0 | (code >> 12));
    text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | (code >> 18));
    text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (code & 0x3F));
  }
  return text;
}

// The last byte of a Shift-JIS token when it is a lead byte without its trail byte, which only a
// line cut at its last counting character leaves: gone.
void DropCutCharacter(std::string& token) {
  size_t pos = 0;
  while (pos < token.size()) {
    const size_t length = IsLeadByte(static_cast<uint8_t>(token[pos])) ? 2 : 1;
    if (pos + length > token.size()) {
      token.resize(pos);
      return;
    }
    pos += length;
  }
}

}  // namespace

void ResponseFileTokenizer::EndToken() {
  if (token_.empty()) return;
  if (tokens_.size() < kMaxResponseTokens) {
    tokens_.push_back(token_);
  } else {
    tokensLeftOut_ = true;
  }
  token_.clear();
}

void ResponseFileTokenizer::EndLine() {
  EndToken();
  column_ = 0;
  comment_ = false;
  ++line_;
}

bool ResponseFileTokenizer::Feed(std::string_view bytes) {
  if (!headPassed_) {
    const size_t wanted = std::min(bytes.size(), kByteOrderMark.size() - head_.size());
    head_.append(bytes.substr(0, wanted));
    bytes.remove_prefix(wanted);
    if (MayBeginMark(head_)) return true;
    if (!PassHead()) return false;
  }
  return TakeText(bytes);
}

// The first bytes, once they are known to be a byte-order mark or none.
bool ResponseFileTokenizer::PassHead() {
  headPassed_ = true;
  std::string_view head = head_;
  if (head.starts_with(kLittleEndianMark)) {
    utf16_ = Utf16::kLittleEndian;
    head.remove_prefix(kLittleEndianMark.size());
  } else if (head.starts_with(kBigEndianMark)) {
    utf16_ = Utf16::kBigEndian;
    head.remove_prefix(kBigEndianMark.size());
  } else if (head == kByteOrderMark) {
    head = {};
  }
  return TakeText(head);
}

bool ResponseFileTokenizer::TakeText(std::string_view bytes) {
  return utf16_ == Utf16::kNone ? Take(bytes) : TakeUtf16(bytes);
}

bool ResponseFileTokenizer::TakeUtf16(std::string_view bytes) {
  for (char c : bytes) {
    if (unit_.empty()) {
      unit_ += c;
      continue;
    }
    const auto first = static_cast<uint8_t>(unit_[0]);
    const auto second = static_cast<uint8_t>(c);
    unit_.clear();
    const auto unit = static_cast<char16_t>(utf16_ == Utf16::kLittleEndian ? first | (second << 8)
                                                                           : (first << 8) | second);
    // A half of a surrogate pair without its other half is no character.
    const bool high = unit >= 0xD800 && unit <= 0xDBFF;
    const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
    if (low && highSurrogate_ != 0) {
      const char32_t code = 0x10000 + ((highSurrogate_ - 0xD800) << 10) + (unit - 0xDC00);
      highSurrogate_ = 0;
      TakeCodePoint(code);
      continue;
    }
    if (highSurrogate_ != 0) {
      highSurrogate_ = 0;
      TakeCodePoint(kReplacement);
    }
    if (high) {
      highSurrogate_ = unit;
    } else {
      TakeCodePoint(low ? kReplacement : unit);
    }
    if (ended_ || tokensLeftOut_) break;
  }
  return !ended_ && !tokensLeftOut_;
}

// A character of a UTF-16 file, in the encoding of names: one that Shift-JIS lacks becomes "?".
void ResponseFileTokenizer::TakeCodePoint(char32_t code) {
  const std::string utf8 = Utf8Of(code);
  if (nameEncoding_ == Charset::kUtf8) {
    Take(utf8);
    return;
  }
  std::string sjis;
  Take(Utf8ToSjis(utf8, sjis) ? sjis : std::string("?"));
}

bool ResponseFileTokenizer::Take(std::string_view bytes) {
  for (char c : bytes) {
    if (ended_ || tokensLeftOut_) break;
    text_ += c;
    if (afterCarriageReturn_) {
      afterCarriageReturn_ = false;
      if (c == '\n') continue;
    }
    if (c == kEndOfFile) {
      EndLine();
      ended_ = true;
    } else if (c == '\r' || c == '\n') {
      EndLine();
      afterCarriageReturn_ = c == '\r';
    } else if (++column_ > kResponseLineCharacters) {
      // What is passed over is told by its line, once: blanks and a comment's rest count for
      // nothing anyway.
      const bool told = !cutLines_.empty() && cutLines_.back() == line_;
      if (c != ' ' && c != '\t' && !comment_ && !told) cutLines_.push_back(line_);
      EndToken();
    } else if (column_ == 1 && c == ';') {
      comment_ = true;
    } else if (comment_) {
      continue;
    } else if (c == ' ' || c == '\t') {
      EndToken();
    } else {
      token_ += c;
    }
  }
  return !ended_ && !tokensLeftOut_;
}

void ResponseFileTokenizer::Finish() {
  if (!headPassed_) PassHead();
  if (highSurrogate_ != 0 && !ended_) TakeCodePoint(kReplacement);
  if (!ended_) EndLine();
  ended_ = true;
  const Charset encoding =
      utf16_ == Utf16::kNone && nameEncoding_ == Charset::kUtf8 && IsShiftJisOnly(text_)
          ? Charset::kShiftJis
          : nameEncoding_;
  for (std::string& token : tokens_) {
    // A line cut after the first byte of a double-byte character keeps none of it (a token of
    // that byte alone goes).
    if (encoding == Charset::kShiftJis) DropCutCharacter(token);
    token = UpperCasedName(token, encoding);
  }
  std::erase(tokens_, std::string());
}

std::vector<std::string> ResponseFileTokens(std::string_view bytes, Charset nameEncoding) {
  ResponseFileTokenizer tokenizer(nameEncoding);
  tokenizer.Feed(bytes);
  tokenizer.Finish();
  return tokenizer.tokens();
}

}  // namespace fmwiden

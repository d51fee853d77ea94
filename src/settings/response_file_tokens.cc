#include "settings/response_file_tokens.h"

#include <algorithm>
#include <string>

#include "text/path_characters.h"

namespace fmwiden {
namespace {

constexpr char kEndOfFile = 0x1A;  // Ctrl-Z
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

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
    if (head_.size() < kByteOrderMark.size() && kByteOrderMark.starts_with(head_)) return true;
    headPassed_ = true;
    if (head_ != kByteOrderMark) Take(head_);
  }
  return Take(bytes);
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
  if (!headPassed_) {
    headPassed_ = true;
    Take(head_);
  }
  if (!ended_) EndLine();
  ended_ = true;
  const Charset encoding =
      nameEncoding_ == Charset::kUtf8 && IsShiftJisOnly(text_) ? Charset::kShiftJis : nameEncoding_;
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

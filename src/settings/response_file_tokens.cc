#include "settings/response_file_tokens.h"

#include <algorithm>

#include "text/path_characters.h"

namespace fmwiden {
namespace {

constexpr char kEndOfFile = 0x1A;  // Ctrl-Z
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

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
  for (std::string& token : tokens_) token = UpperCasedName(token, encoding);
}

std::vector<std::string> ResponseFileTokens(std::string_view bytes, Charset nameEncoding) {
  ResponseFileTokenizer tokenizer(nameEncoding);
  tokenizer.Feed(bytes);
  tokenizer.Finish();
  return tokenizer.tokens();
}

}  // namespace fmwiden

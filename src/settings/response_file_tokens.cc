#include "settings/response_file_tokens.h"

#include "text/path_characters.h"

namespace fmwiden {
namespace {

constexpr char kEndOfFile = 0x1A;  // Ctrl-Z
constexpr size_t kLineCharacters = 127;

}  // namespace

void ResponseFileTokenizer::EndToken() {
  if (token_.empty()) return;
  if (tokens_.size() < kMaxResponseTokens) {
    tokens_.push_back(UpperCasedName(token_, nameEncoding_));
  } else {
    tokensLeftOut_ = true;
  }
  token_.clear();
}

void ResponseFileTokenizer::EndLine() {
  EndToken();
  column_ = 0;
  comment_ = false;
}

bool ResponseFileTokenizer::Feed(std::string_view bytes) {
  for (char c : bytes) {
    if (ended_ || tokensLeftOut_) break;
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
    } else if (++column_ > kLineCharacters) {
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
  if (!ended_) EndLine();
  ended_ = true;
}

std::vector<std::string> ResponseFileTokens(std::string_view bytes, Charset nameEncoding) {
  ResponseFileTokenizer tokenizer(nameEncoding);
  tokenizer.Feed(bytes);
  tokenizer.Finish();
  return tokenizer.tokens();
}

}  // namespace fmwiden

#include "settings/response_file_tokens.h"

#include "console/path_characters.h"

namespace fmwiden {
namespace {

constexpr char kEndOfFile = 0x1A;  // Ctrl-Z
constexpr size_t kLineCharacters = 127;

// Only single-byte letters change: the second byte of a double-byte character may look like a
// letter, but it is none.
std::string UpperCased(std::string_view token, Charset nameEncoding) {
  std::string result(token);
  for (size_t pos = 0; pos < result.size();) {
    size_t length = CharacterLength(result, pos, nameEncoding);
    if (length == 1 && result[pos] >= 'a' && result[pos] <= 'z') {
      result[pos] = static_cast<char>(result[pos] - 'a' + 'A');
    }
    pos += length;
  }
  return result;
}

}  // namespace

void ResponseFileTokenizer::EndToken() {
  if (token_.empty()) return;
  if (tokens_.size() < kMaxResponseTokens) {
    tokens_.push_back(UpperCased(token_, nameEncoding_));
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

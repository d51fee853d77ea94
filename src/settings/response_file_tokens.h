// The line format of a response file as it is read: lines end with CR, CR LF or LF, a Ctrl-Z ends
// the file, only the first 127 characters of a line count, ";" in the first column makes a
// comment, blanks and tabs separate the tokens, and letters are upper-cased.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "text/charset.h"

namespace fmwiden {

inline constexpr size_t kMaxResponseTokens = 32;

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

  // At most kMaxResponseTokens, in their order.
  const std::vector<std::string>& tokens() const { return tokens_; }
  // True when the file held more tokens than are kept.
  bool tokensLeftOut() const { return tokensLeftOut_; }

 private:
  void EndToken();
  void EndLine();

  Charset nameEncoding_;
  std::vector<std::string> tokens_;
  std::string token_;
  size_t column_ = 0;  // characters of the current line so far
  bool comment_ = false;
  bool afterCarriageReturn_ = false;
  bool ended_ = false;
  bool tokensLeftOut_ = false;
};

// Every token of a whole file's bytes.
std::vector<std::string> ResponseFileTokens(std::string_view bytes, Charset nameEncoding);

}  // namespace fmwiden

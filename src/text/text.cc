/*
 * Builds texts out of pieces, each a run of bytes in one encoding. The constructor stores no piece
 * for empty bytes, and += joins a piece to a last one of the same encoding, so neighbouring pieces
 * differ in encoding.
 */
#include "text/text.h"

#include <utility>

namespace fmwiden {

Text::Text(TextEncoding encoding, std::string bytes) {
  if (!bytes.empty()) pieces_.push_back({encoding, std::move(bytes)});
}

std::string Text::Bytes() const {
  std::string result;
  for (const auto& piece : pieces_) result += piece.bytes;
  return result;
}

Text& Text::operator+=(const Text& other) {
  for (const auto& piece : other.pieces_) {
    if (!pieces_.empty() && pieces_.back().encoding == piece.encoding) {
      pieces_.back().bytes += piece.bytes;
    } else {
      pieces_.push_back(piece);
    }
  }
  return *this;
}

Text SjisBytes(std::string bytes) {
  return Text(TextEncoding::kShiftJis, std::move(bytes));
}

Text SystemText(std::string_view bytes) {
  return Text(TextEncoding::kSystem, std::string(bytes));
}

}  // namespace fmwiden

// A text on its way to the console: the program's own texts are Shift-JIS byte strings, while
// names that come from this system (paths, the system's error texts) are in the system's own
// encoding and must be shown as they are. A Text keeps the two apart, piece by piece.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace fmwiden {

enum class TextEncoding : unsigned char { kShiftJis, kSystem };

struct TextPiece {
  TextEncoding encoding;
  std::string bytes;
  bool operator==(const TextPiece&) const = default;
};

class Text {
 public:
  Text() = default;
  Text(TextEncoding encoding, std::string bytes);

  const std::vector<TextPiece>& pieces() const { return pieces_; }
  bool empty() const { return pieces_.empty(); }
  // Every piece's bytes joined, whatever their encoding.
  std::string Bytes() const;

  Text& operator+=(const Text& other);
  friend Text operator+(Text a, const Text& b) {
    a += b;
    return a;
  }
  bool operator==(const Text&) const = default;

 private:
  std::vector<TextPiece> pieces_;
};

// Bytes that are Shift-JIS already.
Text SjisBytes(std::string bytes);
// A name or message from this system, shown as it is.
Text SystemText(std::string_view bytes);

}  // namespace fmwiden

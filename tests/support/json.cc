/*
 * Parses JSON text by recursive descent into a tree of values and gives type-checked access to it.
 * A single offset moves forward through the text: the next character decides the kind of value,
 * and arrays and objects call the same method for what they contain. The grammar is kept strictly,
 * so repeated keys, trailing commas and text after the value are errors. Both parsing and access
 * report failure by throwing std::runtime_error.
 */
#include "support/json.h"

#include <charconv>
#include <stdexcept>

namespace fmwiden::testing {

class JsonReader {
 public:
  explicit JsonReader(std::string_view text) : text_(text) {}

  Json Document() {
    Json value = Value();
    SkipSpace();
    // Without this test "1 2" would pass as the number 1.
    if (at_ != text_.size()) Fail("text after the value");
    return value;
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const {
    throw std::runtime_error("JSON: " + what + " at offset " + std::to_string(at_));
  }

  void SkipSpace() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r')) {
      ++at_;
    }
  }

  // Skips space first, so it serves between tokens only; inside strings and numbers the text is
  // read directly, because space counts there.
  char Peek() {
    SkipSpace();
    if (at_ == text_.size()) Fail("unexpected end");
    return text_[at_];
  }

  void Expect(char c) {
    if (Peek() != c) Fail(std::string("expected '") + c + "'");
    ++at_;
  }

  bool Word(std::string_view word) {
    // substr cuts the piece short at the end of the text, so a word that does not fit simply fails
    // to match. What follows the word is left to the caller: in "truex" the x is refused as text
    // after the value.
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  Json Value() {
    Json value;
    const char c = Peek();
    if (c == '{') {
      value.type_ = Json::Type::kObject;
      ++at_;
      // The empty object is settled before the loop. Inside the loop a key must come next, so
      // {"a":1,} fails at its closing brace.
      if (Peek() == '}') return ++at_, value;
      for (;;) {
        if (Peek() != '"') Fail("expected a key");
        std::string key = StringText();
        Expect(':');
        // The second value is read before the insertion is refused, so the reported offset lies
        // behind it.
        if (!value.members_.emplace(key, Value()).second) Fail("key \"" + key + "\" twice");
        if (Peek() == '}') return ++at_, value;
        Expect(',');
      }
    }
    if (c == '[') {
      value.type_ = Json::Type::kArray;
      ++at_;
      if (Peek() == ']') return ++at_, value;
      for (;;) {
        value.items_.push_back(Value());
        if (Peek() == ']') return ++at_, value;
        Expect(',');
      }
    }
    if (c == '"') {
      value.type_ = Json::Type::kString;
      value.string_ = StringText();
      return value;
    }
    if (Word("true")) {
      value.type_ = Json::Type::kBoolean;
      value.boolean_ = true;
      return value;
    }
    if (Word("false")) {
      value.type_ = Json::Type::kBoolean;
      return value;
    }
    // null is the value as constructed, with nothing set.
    if (Word("null")) return value;
    // Whatever is left must be a number, so a stray character, such as the ] after a trailing
    // comma, is reported as a malformed number.
    return Number();
  }

  Json Number() {
    const size_t start = at_;
    auto digits = [&] {
      const size_t from = at_;
      while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
      return at_ - from;
    };
    if (at_ < text_.size() && text_[at_] == '-') ++at_;
    const size_t intStart = at_;
    const size_t intDigits = digits();
    // A zero may stand alone but not lead: 0 and -0 pass, 01 and a bare minus do not.
    if (intDigits == 0 || (intDigits > 1 && text_[intStart] == '0')) Fail("malformed number");
    Json value;
    value.type_ = Json::Type::kNumber;
    // Tells how the number is written, not its value: 1.0 and 1e3 lose the mark, and Int() then
    // refuses them.
    value.integral_ = true;
    if (at_ < text_.size() && text_[at_] == '.') {
      ++at_;
      if (digits() == 0) Fail("malformed fraction");
      value.integral_ = false;
    }
    if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
      ++at_;
      if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
      if (digits() == 0) Fail("malformed exponent");
      value.integral_ = false;
    }
    // Each number keeps its text, the only form in which one with a fraction or exponent is
    // stored.
    value.string_ = std::string(text_.substr(start, at_ - start));
    if (value.integral_) {
      // The digits were checked above, so the end needs no test; only a number too large or too
      // small for integer_ can still fail.
      const auto [end, error] = std::from_chars(
          value.string_.data(), value.string_.data() + value.string_.size(), value.integer_);
      if (error != std::errc()) Fail("number out of range");
    }
    return value;
  }

  unsigned Hex4() {
    // Checked once for all four digits, so the loop can read without looking for the end.
    if (at_ + 4 > text_.size()) Fail("short \\u escape");
    unsigned value = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = text_[at_++];
      value <<= 4;
      if (c >= '0' && c <= '9') {
        value |= static_cast<unsigned>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        value |= static_cast<unsigned>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        value |= static_cast<unsigned>(c - 'A' + 10);
      } else {
        Fail("bad \\u escape");
      }
    }
    return value;
  }

  // The first byte tells the length and holds the top bits, each further byte holds six: 0xE9
  // becomes C3 A9 and 0x20AC becomes E2 82 AC. Surrogates must be joined or refused before the
  // call.
  static void AppendUtf8(std::string& out, unsigned codePoint) {
    auto put = [&](unsigned byte) { out += static_cast<char>(byte); };
    if (codePoint < 0x80) {
      put(codePoint);
    } else if (codePoint < 0x800) {
      put(0xC0 | codePoint >> 6), put(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
      put(0xE0 | codePoint >> 12), put(0x80 | (codePoint >> 6 & 0x3F)),
          put(0x80 | (codePoint & 0x3F));
    } else {
      put(0xF0 | codePoint >> 18), put(0x80 | (codePoint >> 12 & 0x3F)),
          put(0x80 | (codePoint >> 6 & 0x3F)), put(0x80 | (codePoint & 0x3F));
    }
  }

  std::string StringText() {
    Expect('"');
    std::string out;
    for (;;) {
      if (at_ == text_.size()) Fail("unterminated string");
      const char c = text_[at_++];
      if (c == '"') return out;
      // The cast matters where char is signed: the bytes of UTF-8 text from 0x80 up would be
      // negative and pass for control characters.
      if (static_cast<unsigned char>(c) < 0x20) Fail("control character in a string");
      if (c != '\\') {
        out += c;
        continue;
      }
      if (at_ == text_.size()) Fail("unterminated escape");
      const char e = text_[at_++];
      switch (e) {
        case '"':
        case '\\':
        case '/':
          out += e;
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          unsigned codePoint = Hex4();
          if (codePoint >= 0xD800 && codePoint < 0xDC00) {
            if (!Word("\\u")) Fail("lone high surrogate");
            const unsigned low = Hex4();
            if (low < 0xDC00 || low > 0xDFFF) Fail("bad low surrogate");
            codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (low - 0xDC00);
          } else if (codePoint >= 0xDC00 && codePoint <= 0xDFFF) {
            Fail("lone low surrogate");
          }
          AppendUtf8(out, codePoint);
          break;
        }
        default:
          Fail("bad escape");
      }
    }
  }

  // A view only: the text must outlive the reader, though not the values, which hold their own
  // strings.
  std::string_view text_;
  // Offset of the next unread byte, at most the size of the text.
  size_t at_ = 0;
};

namespace {

[[noreturn]] void WrongType(const char* wanted) {
  throw std::runtime_error(std::string("JSON value is not ") + wanted);
}

}  // namespace

bool Json::Boolean() const {
  if (type_ != Type::kBoolean) WrongType("a boolean");
  return boolean_;
}

int64_t Json::Int() const {
  if (type_ != Type::kNumber || !integral_) WrongType("an integer");
  return integer_;
}

const std::string& Json::String() const {
  if (type_ != Type::kString) WrongType("a string");
  return string_;
}

const std::vector<Json>& Json::Items() const {
  if (type_ != Type::kArray) WrongType("an array");
  return items_;
}

const std::map<std::string, Json>& Json::Members() const {
  if (type_ != Type::kObject) WrongType("an object");
  return members_;
}

bool Json::Has(std::string_view key) const {
  // Members() throws for a value that is not an object, so false means a missing key and nothing
  // else. The map is searched by std::string, hence the copy of the key.
  return Members().contains(std::string(key));
}

const Json& Json::operator[](std::string_view key) const {
  const auto found = Members().find(std::string(key));
  if (found == members_.end())
    throw std::runtime_error("JSON object has no \"" + std::string(key) + "\"");
  return found->second;
}

const Json& Json::operator[](size_t index) const {
  // Items() has checked the type by the time items_ is used below.
  if (index >= Items().size())
    throw std::runtime_error("JSON array has no item " + std::to_string(index));
  return items_[index];
}

Json ParseJson(std::string_view text) {
  return JsonReader(text).Document();
}

}  // namespace fmwiden::testing

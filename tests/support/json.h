// A strict JSON reader for tests that check what the program writes for scripts: a value tree
// with look-ups that fail loudly. Malformed text (a trailing comma, a bad escape, an unescaped
// control character, bytes after the value) is an error, so a test also learns that the text is
// valid JSON.
//
//   const Json report = ParseJson(line);
//   EXPECT_EQ(report["header"]["n"].Int(), 6);
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace fmwiden::testing {

class Json {
 public:
  enum class Type { kNull, kBoolean, kNumber, kString, kArray, kObject };

  Type type() const { return type_; }
  bool IsNull() const { return type_ == Type::kNull; }
  // Each throws std::runtime_error when the value is of another type or the key or index is
  // missing.
  bool Boolean() const;
  int64_t Int() const;  // a number without fraction or exponent
  const std::string& String() const;
  const std::vector<Json>& Items() const;
  const std::map<std::string, Json>& Members() const;
  const Json& operator[](std::string_view key) const;
  const Json& operator[](size_t index) const;
  bool Has(std::string_view key) const;

 private:
  friend class JsonReader;
  Type type_ = Type::kNull;
  bool boolean_ = false;
  int64_t integer_ = 0;
  bool integral_ = false;
  std::string string_;  // a string's UTF-8, or a number's text
  std::vector<Json> items_;
  std::map<std::string, Json> members_;
};

// One JSON value and nothing after it but white space; throws std::runtime_error with the offset
// of the fault.
Json ParseJson(std::string_view text);

}  // namespace fmwiden::testing

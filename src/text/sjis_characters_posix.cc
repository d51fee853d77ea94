#include "text/sjis_characters.h"

#include <iconv.h>

namespace fmwiden {
namespace {

// One iconv descriptor per direction and thread, opened on first use: opening one costs far more
// than the handful of characters a message holds.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (cd_ != kInvalid) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  std::optional<std::string> Convert(std::string_view input) {
    if (cd_ == kInvalid) return std::nullopt;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    std::string in(input);
    char output[16];
    char* inPtr = in.data();
    size_t inLeft = in.size();
    char* outPtr = output;
    size_t outLeft = sizeof output;
    if (iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) || inLeft != 0) {
      return std::nullopt;
    }
    return std::string(output, static_cast<size_t>(outPtr - output));
  }

 private:
  static inline const iconv_t kInvalid = reinterpret_cast<iconv_t>(-1);
  iconv_t cd_;
};

}  // namespace

// SHIFT_JIS first, because it gives 8160h as U+301C; CP932 for what SHIFT_JIS lacks (U+FF5E,
// the NEC and IBM rows).
std::optional<std::string> SjisCharacterToUtf8(std::string_view character) {
  thread_local Converter shiftJis("UTF-8", "SHIFT_JIS");
  thread_local Converter cp932("UTF-8", "CP932");
  if (auto utf8 = shiftJis.Convert(character)) return utf8;
  return cp932.Convert(character);
}

std::optional<std::string> Utf8CharacterToSjis(std::string_view character) {
  thread_local Converter shiftJis("SHIFT_JIS", "UTF-8");
  thread_local Converter cp932("CP932", "UTF-8");
  auto sjis = shiftJis.Convert(character);
  if (!sjis) sjis = cp932.Convert(character);
  // Both map the yen sign and the overline onto 5Ch and 7Eh, which show as "\" and "~" here.
  if (sjis && sjis->size() == 1 && static_cast<unsigned char>((*sjis)[0]) < 0x80) {
    return std::nullopt;
  }
  return sjis;
}

}  // namespace fmwiden

#include "text/sjis_characters.h"

#include <iconv.h>

#include <cerrno>

namespace fmwiden {
namespace {

// One iconv descriptor per direction and thread, opened on first use: opening one costs far more
// than the handful of characters a message holds. One that could not be opened (no descriptor was
// free for its module) is tried again at the next use.
class Converter {
 public:
  Converter(const char* to, const char* from) : to_(to), from_(from) { Open(); }
  ~Converter() {
    if (cd_ != kInvalid) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // 0, or the error number of iconv_open.
  int Open() {
    if (cd_ != kInvalid) return 0;
    cd_ = iconv_open(to_, from_);
    return cd_ == kInvalid ? errno : 0;
  }

  std::optional<std::string> Convert(std::string_view input) {
    if (Open() != 0) return std::nullopt;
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
  const char* to_;
  const char* from_;
  iconv_t cd_ = kInvalid;
};

Converter& ToUtf8(bool cp932) {
  thread_local Converter shiftJis("UTF-8", "SHIFT_JIS");
  thread_local Converter windows("UTF-8", "CP932");
  return cp932 ? windows : shiftJis;
}

Converter& FromUtf8(bool cp932) {
  thread_local Converter shiftJis("SHIFT_JIS", "UTF-8");
  thread_local Converter windows("CP932", "UTF-8");
  return cp932 ? windows : shiftJis;
}

}  // namespace

int OpenSjisTables() {
  for (bool cp932 : {false, true}) {
    if (int error = ToUtf8(cp932).Open()) return error;
    if (int error = FromUtf8(cp932).Open()) return error;
  }
  return 0;
}

// SHIFT_JIS first, because it gives 8160h as U+301C; CP932 for what SHIFT_JIS lacks (U+FF5E,
// the NEC and IBM rows).
std::optional<std::string> SjisCharacterToUtf8(std::string_view character) {
  if (auto utf8 = ToUtf8(false).Convert(character)) return utf8;
  return ToUtf8(true).Convert(character);
}

std::optional<std::string> Utf8CharacterToSjis(std::string_view character) {
  auto sjis = FromUtf8(false).Convert(character);
  if (!sjis) sjis = FromUtf8(true).Convert(character);
  // Both map the yen sign and the overline onto 5Ch and 7Eh, which show as "\" and "~" here.
  if (sjis && sjis->size() == 1 && static_cast<unsigned char>((*sjis)[0]) < 0x80) {
    return std::nullopt;
  }
  return sjis;
}

}  // namespace fmwiden

// Prints the entries of the program's own Shift-JIS table (src/text/sjis_table.inc) as this
// system's iconv gives them: every code of the JIS rows 1 to 8 (symbols, digits and Latin letters,
// kana, Greek, Cyrillic, box drawing), the half-width katakana and the code of every character of
// the translations named (po/*.po: their msgids are all the program's texts), each only where it
// converts to its character and back to the same code by the program's rule (SHIFT_JIS first,
// then CP932; no character that comes back as an ASCII byte).
//
//   sjis_table po/*.po > src/text/sjis_table.inc
#include <iconv.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

namespace {

class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) {
      std::fprintf(stderr, "sjis_table: iconv cannot convert %s to %s\n", from, to);
      std::exit(2);
    }
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  std::optional<std::string> Convert(std::string in) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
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
  iconv_t cd_;
};

Converter shiftJisToUtf8("UTF-8", "SHIFT_JIS");
Converter cp932ToUtf8("UTF-8", "CP932");
Converter utf8ToShiftJis("SHIFT_JIS", "UTF-8");
Converter utf8ToCp932("CP932", "UTF-8");

std::optional<std::string> ToUtf8(const std::string& sjis) {
  if (auto utf8 = shiftJisToUtf8.Convert(sjis)) return utf8;
  return cp932ToUtf8.Convert(sjis);
}

std::optional<std::string> ToSjis(const std::string& utf8) {
  auto sjis = utf8ToShiftJis.Convert(utf8);
  if (!sjis) sjis = utf8ToCp932.Convert(utf8);
  if (sjis && sjis->size() == 1 && static_cast<unsigned char>((*sjis)[0]) < 0x80) return {};
  return sjis;
}

std::string CodeBytes(unsigned code) {
  if (code < 0x100) return std::string(1, static_cast<char>(code));
  return {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
}

unsigned CodeOf(const std::string& sjis) {
  unsigned code = 0;
  for (unsigned char byte : sjis) code = code << 8 | byte;
  return code;
}

// The one character of BMP that utf8 holds, or 0.
char32_t CodePoint(const std::string& utf8) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(utf8[i]); };
  if (utf8.size() == 2 && (byte(0) & 0xE0) == 0xC0) return (byte(0) & 0x1F) << 6 | (byte(1) & 0x3F);
  if (utf8.size() == 3 && (byte(0) & 0xF0) == 0xE0) {
    return (byte(0) & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
  }
  return 0;
}

// Every character beyond ASCII in the text, as UTF-8.
void CollectCharacters(std::string_view text, std::set<std::string>& characters) {
  for (size_t pos = 0; pos < text.size();) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (lead >= 0x80) characters.insert(std::string(text.substr(pos, length)));
    pos += length;
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::set<unsigned> codes;
  for (unsigned lead = 0x81; lead <= 0x84; ++lead) {
    for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
      if (trail != 0x7F) codes.insert(lead << 8 | trail);
    }
  }
  for (unsigned byte = 0xA1; byte <= 0xDF; ++byte) codes.insert(byte);
  std::set<std::string> characters;
  for (int i = 1; i < argc; ++i) {
    std::ifstream file(argv[i], std::ios::binary);
    if (!file) {
      std::fprintf(stderr, "sjis_table: cannot read %s\n", argv[i]);
      return 2;
    }
    std::ostringstream text;
    text << file.rdbuf();
    CollectCharacters(text.str(), characters);
  }
  for (const std::string& character : characters) {
    if (auto sjis = ToSjis(character)) codes.insert(CodeOf(*sjis));
  }
  for (unsigned code : codes) {
    const std::optional<std::string> utf8 = ToUtf8(CodeBytes(code));
    if (!utf8 || ToSjis(*utf8) != CodeBytes(code)) continue;
    const char32_t unicode = CodePoint(*utf8);
    if (unicode == 0) continue;
    std::printf("{0x%0*X, 0x%04X},  // %s\n", code < 0x100 ? 2 : 4, code,
                static_cast<unsigned>(unicode), utf8->c_str());
  }
  return 0;
}

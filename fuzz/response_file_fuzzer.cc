// Response files of arbitrary bytes read through /@: the reading ends, one file gives at most 32
// tokens, each a run of non-blank characters upper-cased, and files that name each other are
// read a bounded number of times.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "settings/conversion_settings.h"
#include "settings/option_parser.h"
#include "settings/response_file_tokens.h"
#include "support/memory_services.h"
#include "text/charset.h"

namespace fmwiden::fuzz {
namespace {

// Eight levels of files, each read once from the level above.
constexpr int kMostFilesRead = 64;

// True when every lower-case letter of the token is the second byte of a Shift-JIS character.
bool LettersOnlyAsShiftJisTrailBytes(std::string_view token) {
  for (size_t pos = 0; pos < token.size(); ++pos) {
    const auto byte = static_cast<uint8_t>(token[pos]);
    if (IsLeadByte(byte) && pos + 1 < token.size()) {
      ++pos;
    } else if (byte >= 'a' && byte <= 'z') {
      return false;
    }
  }
  return true;
}

void CheckTokens(std::string_view content, Charset names) {
  const std::vector<std::string> tokens = ResponseFileTokens(content, names);
  FUZZ_CHECK(tokens.size() <= kMaxResponseTokens);
  // A file in UTF-8 is read in UTF-8, where no letter hides inside a character, so none is left
  // in lower case. Any other file may be read as Shift-JIS as a whole (one written on a PC-98),
  // where the second byte of a character may look like a letter and stays as it is, also in a
  // name that would be UTF-8 on its own.
  const bool readAsUtf8 = names == Charset::kUtf8 && IsUtf8(content);
  for (const std::string& token : tokens) {
    FUZZ_CHECK(!token.empty());
    FUZZ_CHECK(token.find_first_of(" \t\r\n\x1a") == std::string::npos);
    if (readAsUtf8) {
      FUZZ_CHECK(token.find_first_of("abcdefghijklmnopqrstuvwxyz") == std::string::npos);
    } else {
      FUZZ_CHECK(LettersOnlyAsShiftJisTrailBytes(token));
    }
  }
}

}  // namespace

void FuzzOneInput(FuzzInput& in) {
  const uint8_t choices = in.Byte();
  const Charset names = NameEncodingOf(choices);
  // Two files: R.RES in the current directory and S.RES in the response directory, split at the
  // first NUL byte, so that either may name the other or itself.
  const std::string_view text = in.RestAsText();
  const size_t split = text.find('\0');
  const std::string_view first = text.substr(0, split);
  const std::string_view second =
      split == std::string_view::npos ? std::string_view() : text.substr(split + 1);
  CheckTokens(first, names);
  CheckTokens(second, names);

  testing::InMemoryServices edges("/work", names);
  edges.files.AddDirectory("/work/out");
  edges.files.AddFile("/work/R.RES", first);
  edges.files.AddFile("/res/S.RES", second);
  ConversionSettings settings;
  settings.responseDirectory = choices & 2 ? "/res;/elsewhere" : "";

  // Whatever the files hold, the outcome is one of the table's.
  const SettingsServices services{edges.files, edges.diagnostics, names};
  const OptionOutcome outcome = ParseOption(choices & 4 ? "/@R" : "-@r.res", settings, services);
  FUZZ_CHECK(outcome == OptionOutcome::kApplied || outcome == OptionOutcome::kBadOutputDirectory ||
             outcome == OptionOutcome::kVersion || outcome == OptionOutcome::kUsage);
  FUZZ_CHECK(edges.files.opened() <= kMostFilesRead);
  for (const TargetSettings& target : settings.targets) {
    FUZZ_CHECK(target.source <= 6);
    FUZZ_CHECK(target.delay <= 99);
  }
}

}  // namespace fmwiden::fuzz

// The text that /R writes: three comment lines naming the song, then the per-channel lists and the
// voice map as options that /@ reads back.
#include <string>

#include "settings/response_file.h"

namespace fmwiden {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr char kEndOfFile = 0x1A;
constexpr int kVoicePairsPerLine = 11;

template <typename Field>
std::string TargetList(std::string_view option, const ConversionSettings& settings, Field field) {
  std::string line(option);
  for (int t = 0; t < kTargetCount; ++t) {
    if (t > 0) line += ',';
    line += std::to_string(static_cast<int>(settings.targets[t].*field));
  }
  return line;
}

// A target without a source writes nothing, not even its comma; an SSG part in its kill form is
// written as its letter.
std::string ChannelList(const ConversionSettings& settings) {
  std::string line = "/T";
  for (int t = 0; t < kTargetCount; ++t) {
    const TargetSettings& target = settings.targets[t];
    if (target.source == kNoSource) continue;
    if (t > 0) line += ',';
    if (target.source >= kFirstSsgSource && target.extendedFm) {
      line += static_cast<char>('A' + target.source - kFirstSsgSource);
    } else {
      line += static_cast<char>('0' + target.source);
    }
  }
  return line;
}

std::string VoicePairs(const ConversionSettings& settings, int first, int last) {
  std::string line = "/S";
  for (int n = first; n <= last; ++n) {
    if (n > first) line += ',';
    line += std::to_string(n) + "-" + std::to_string(settings.voiceMap[n]);
  }
  return line;
}

}  // namespace

std::string ResponseFileText(std::string_view songName, std::string_view songExt,
                             const ConversionSettings& settings) {
  std::string lines[] = {
      ";",
      "; " + std::string(songName) + std::string(songExt) + " Response File for FMWiden",
      ";",
      TargetList("/D", settings, &TargetSettings::detune),
      TargetList("/E", settings, &TargetSettings::delay),
      TargetList("/V", settings, &TargetSettings::volume),
      ChannelList(settings),
      VoicePairs(settings, 0, kVoicePairsPerLine - 1),
      VoicePairs(settings, kVoicePairsPerLine, kVoiceMapSize - 1),
  };
  std::string text;
  for (const std::string& line : lines) text += line + std::string(kLineEnd);
  text += kEndOfFile;
  return text;
}

}  // namespace fmwiden

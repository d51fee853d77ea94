/*
 * Gathers what a prepared conversion knows about one song into a SongReport and words that report
 * as plain text. StartReport comes first and copies the plan, DescribePreparedSong adds the header
 * and the prepared song as far as preparation got, and DescribeOutput adds the planned output.
 * FormatReport then hands the report to TextReport or to JsonReport. TextReport leaves out a
 * section whose optional is empty, and its check of report.prepared is what lets ChannelLine,
 * TargetLine and ConversionLines dereference it untested.
 */
#include "driver/song_report.h"

#include <algorithm>
#include <string>

#include "song/channel_duplication.h"

namespace fmwiden {
namespace {

// The wide parameter makes a uint8_t print as a number and not as a character. A negative value
// would wrap, which is why detune goes through std::to_string instead.
std::string Number(uint64_t value) {
  return std::to_string(value);
}

// Three printable bytes stand as they are; anything else is written byte by byte in hex.
std::string MagicText(const std::vector<uint8_t>& magic) {
  const bool printable =
      std::all_of(magic.begin(), magic.end(), [](uint8_t b) { return b >= 0x20 && b < 0x7F; });
  // The size is tested too because all_of holds for an empty or a short magic: the two bytes 4B 49
  // are printable, yet come out as "magic 4B 49".
  if (printable && magic.size() == kMagicSize) {
    return "magic \"" + std::string(magic.begin(), magic.end()) + "\"";
  }
  if (magic.empty()) return "no magic";
  std::string text = "magic";
  constexpr char kHex[] = "0123456789ABCDEF";
  for (uint8_t b : magic) text += std::string(" ") + kHex[b >> 4] + kHex[b & 15];
  return text;
}

// The lengths in channel order, from FM1 on.
std::string StreamList(std::span<const uint16_t> lengths) {
  std::string text;
  for (size_t channel = 0; channel < lengths.size(); ++channel) {
    if (channel > 0) text += ", ";
    text += std::string(ChannelName(static_cast<int>(channel))) + " " + Number(lengths[channel]);
  }
  return text;
}

std::string VoiceList(const std::vector<VoiceUse>& voices) {
  std::string text;
  for (const VoiceUse& voice : voices) {
    if (!text.empty()) text += ", ";
    text += Number(voice.ssgVoice) + " (to FM " + Number(voice.fmVoice);
    // Without this note the reader could not tell that changing one map entry changes several
    // voices. With the shared entry at 21, voice 25 mapped to 7 reads "25 (to FM 7, shared entry
    // 21)".
    if (voice.sharedEntry) text += ", shared entry " + Number(kSharedVoiceEntry);
    text += ")";
  }
  return text;
}

std::string ChannelLine(const SongReport& report, int channel) {
  const PreparedSong& song = *report.prepared;
  std::string line = "  " + std::string(ChannelName(channel)) + ": " +
                     Number(song.commands[channel]) + " commands";
  // Label commands are listed for FM1 alone, and the count stands even when it is 0; the list of
  // ids is then left out.
  if (channel == kFm1Channel) {
    line += ", " + Number(song.labelIds.size()) + " label commands";
    if (!song.labelIds.empty()) {
      line += " (ids ";
      for (size_t m = 0; m < song.labelIds.size(); ++m) {
        line += (m > 0 ? ", " : "") + Number(song.labelIds[m]);
      }
      line += ")";
    }
  }
  if (IsSsgChannel(channel) && !song.ssgVoices[channel].empty()) {
    line += ", voices " + VoiceList(song.ssgVoices[channel]);
  }
  return line + "\n";
}

// t counts the targets from 0, so 0 is FM4 and the name comes from kFm4Channel + t.
std::string TargetLine(const SongReport& report, int t) {
  const TargetSettings& target = report.targets[t];
  std::string line = "  " + std::string(ChannelName(kFm4Channel + t)) + ": ";
  const int source = SourceChannelOf(target);
  // A negative source means the target is unused. Its delay, detune and volume may still hold
  // values, so the line ends before them.
  if (source < 0) return line + "none\n";
  line += std::string(ChannelName(source));
  if (target.extendedFm) line += " as Extended FM";
  // One delay unit is 10 ms: a delay of 5 reads "delay 5 (50 ms)". Detune is signed, and Number
  // would turn -3 into 18446744073709551613.
  line += ", delay " + Number(target.delay) + " (" + Number(target.delay * 10) + " ms), detune " +
          std::to_string(target.detune) + ", volume " + Number(target.volume) + " %";
  if (!report.prepared->built[t]) line += ", not built (written empty)";
  return line + "\n";
}

std::string SilencedList(const SongReport& report) {
  std::string text;
  for (int ssg = 0; ssg < 3; ++ssg) {
    if (!report.ssgKilled[ssg]) continue;
    if (!text.empty()) text += ", ";
    text += ChannelName(kSsg1Channel + ssg);
  }
  return text.empty() ? "none" : text;
}

// "asked by S', the output".
std::string AskersText(const PreparedSong& song) {
  const SizeAskers askers = SizeAskersOf(song);
  std::string text;
  // The first pair fixes the element type of the list, and the two braced entries after it convert
  // to that type. The literals decay to const char*, so their different lengths do not matter.
  for (const auto& [asks, name] : {std::pair{askers.fmCopies, "S"},
                                   {askers.chosenCopies, "S'"},
                                   {askers.output, "the output"}}) {
    if (asks) text += (text.empty() ? "asked by " : ", ") + std::string(name);
  }
  return text;
}

std::string ConversionLines(const SongReport& report) {
  const PreparedSong& song = *report.prepared;
  std::string text;
  for (int t = 0; t < kTargetCount; ++t) text += TargetLine(report, t);
  text += "  SSG silenced: " + SilencedList(report) + "\n";
  // Only the file line and the stream line depend on a planned output. The size figures below come
  // from the prepared song and are shown without one too.
  if (report.output) {
    const PlannedOutput& output = *report.output;
    text += "  output: " + report.outputFile + ", " + Number(output.size) + " bytes, magic \"" +
            output.magic + "\"\n";
    text += "  output streams: " + StreamList(output.streams) + "\n";
  }
  // All the figures are printed even when the answer is no, so that the reader sees how far the
  // song is from the limit. The askers are named only after a yes.
  text += std::string("  size question: ") +
          (song.sizeQuestion ? "yes, " + AskersText(song) : "no") + " (S " +
          Number(song.fmCopiesSize) + " bytes, S' " + Number(song.chosenCopiesSize) +
          " bytes: estimate " + Number(song.sizeEstimate) + " bytes; output " +
          Number(song.outputSize) + " bytes; limit " + Number(kLoadableSongSize) + ")\n";
  return text;
}

// The order of the tests decides the wording: an unreadable file comes before a refusal, and a
// refusal before open questions. "Converted when answered Y" is therefore said only of a file that
// nothing else stops.
std::string ResultLine(const SongReport& report) {
  if (!report.readable()) {
    return "  result: could not be read, exit code " + Number(report.exitCode) + ": " +
           report.readError + "\n";
  }
  if (!report.refusal.empty()) {
    return "  result: not converted, exit code " + Number(report.exitCode) + ": " + report.refusal +
           "\n";
  }
  if (!report.questions.empty()) return "  result: converted when answered Y\n";
  return "  result: converted\n";
}

std::string TextReport(const SongReport& report) {
  std::string text = report.file + "\n";
  // Whoever sets kind must set fileSize as well, as it is dereferenced here without a test of its
  // own.
  if (report.kind) {
    text += "  kind: " + std::string(SongKindWords(*report.kind)) + " (" + MagicText(report.magic) +
            "), " + Number(*report.fileSize) + " bytes\n";
  }
  if (report.header) {
    const SongHeader& header = *report.header;
    // A trailing part of 0 bytes is present and reads "0 bytes"; "missing" stands for an unset
    // trailingSize, a file shorter than its header announces.
    text += "  header: n " + Number(header.LabelEntryCount()) + ", preamble " +
            Number(header.PreambleSize()) + " bytes, trailing part " +
            (report.trailingSize ? Number(*report.trailingSize) + " bytes" : "missing") + "\n";
    text += "  streams: " + StreamList(InputStreamLengths(header)) + "\n";
  }
  if (report.prepared) {
    for (int channel = 0; channel < kSourceChannelCount; ++channel) {
      text += ChannelLine(report, channel);
    }
    text += ConversionLines(report);
  }
  if (!report.questions.empty()) {
    text += "  questions: ";
    for (size_t q = 0; q < report.questions.size(); ++q) {
      text += (q > 0 ? ", " : "") + std::string(QuestionWords(report.questions[q]));
    }
    text += "\n";
  }
  return text + ResultLine(report);
}

}  // namespace

// The alternate kinds share the words of their main kind, so the text does not tell them apart.
// kNotSong leaves the switch for the last return, which also catches a value outside the enum.
std::string_view SongKindWords(SongKind kind) {
  switch (kind) {
    case SongKind::kOpnSong:
    case SongKind::kOpnSongAlternate:
      return "OPN song";
    case SongKind::kConvertedSong:
    case SongKind::kConvertedSongAlternate:
      return "already 86 data";
    case SongKind::kConvertedLargeSong:
      return "size-limit 86 data";
    case SongKind::kNotSong:
      break;
  }
  return "not a song";
}

std::string_view QuestionWords(Question question) {
  return question == Question::kAlready86Data ? "already 86 data" : "above the size limit";
}

// Each figure is weighed on its own, so several can ask at once. The comparison is strict: a
// figure equal to the limit does not ask.
SizeAskers SizeAskersOf(const PreparedSong& song) {
  return {.fmCopies = song.fmCopiesSize > kLoadableSongSize,
          .chosenCopies = song.chosenCopiesSize > kLoadableSongSize,
          .output = song.outputSize > kLoadableSongSize};
}

SongReport StartReport(const ConversionPlan& plan) {
  SongReport report;
  report.targets = plan.targets;
  report.ssgKilled = plan.ssgKilled;
  return report;
}

// Fills the report in steps. A cut header leaves it untouched, any other refusal gives it the
// header and perhaps the trailing size, and only kNone gives it the prepared song.
void DescribePreparedSong(const SongConversion& conversion, SongRefusal prepared,
                          const ConversionPlan& plan, SongReport& report) {
  if (prepared == SongRefusal::kHeaderCut) return;
  const SongHeader& header = conversion.header();
  report.header = header;
  // The test keeps the unsigned subtraction from wrapping. With the trailing part at offset 900, a
  // file of 1000 bytes gives 100, one of 900 gives 0, and one of 899 leaves the size unset.
  if (report.fileSize && *report.fileSize >= conversion.TrailingPartOffset()) {
    report.trailingSize = *report.fileSize - conversion.TrailingPartOffset();
  }
  if (prepared != SongRefusal::kNone) return;

  PreparedSong song;
  for (int channel = 0; channel < kSourceChannelCount; ++channel) {
    song.commands[channel] = conversion.CommandCount(channel);
    if (!IsSsgChannel(channel)) continue;
    for (uint8_t voice : conversion.SsgVoices(channel)) {
      // The FM voice is looked up in the plan's map, so the report shows the mapping of this run's
      // settings.
      song.ssgVoices[channel].push_back({.ssgVoice = voice,
                                         .fmVoice = MapVoice(plan.voiceMap, voice),
                                         .sharedEntry = voice >= kSharedVoiceEntry});
    }
  }
  song.labelIds = conversion.LabelIds();
  for (int t = 0; t < kTargetCount; ++t) {
    song.built[t] = conversion.IsTargetBuilt(static_cast<TargetChannel>(t));
  }
  song.fmCopiesSize = conversion.FmCopiesEstimate();
  song.chosenCopiesSize = conversion.ChosenCopiesEstimate();
  song.sizeEstimate = conversion.ConvertedSize();
  song.outputSize = conversion.OutputSize();
  song.sizeQuestion = conversion.NeedsSizeConsent();
  // The song is built aside and moved in last, so report.prepared is either empty or complete.
  report.prepared = std::move(song);
}

void DescribeOutput(const SongConversion& conversion, LargeSong largeSong, SongReport& report) {
  PlannedOutput output;
  // The lengths come from the header of the output and not from report.header, since the output
  // has its own channel count and its own streams.
  const SongHeader header = conversion.OutputHeader();
  for (int channel = 0; channel < kOutputChannelCount; ++channel) {
    output.streams[channel] = header.StreamLength(channel);
  }
  output.size = conversion.OutputSize();
  // The magic depends on how large songs are treated, so largeSong has to be the choice the
  // conversion itself would use.
  const auto& magic = OutputMagic(largeSong);
  output.magic.assign(magic.begin(), magic.end());
  report.output = std::move(output);
}

// Both JSON forms get the same object and newline; the caller adds what makes an array of them.
std::string FormatReport(const SongReport& report, ReportFormat format) {
  return format == ReportFormat::kText ? TextReport(report) : JsonReport(report);
}

}  // namespace fmwiden

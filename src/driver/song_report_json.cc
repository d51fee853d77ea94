// The report as one JSON object on one line. Every field is always there, null where the look did
// not get that far, so that a script can index without testing for presence.
#include <string>
#include <utility>
#include <vector>

#include "driver/song_report.h"
#include "song/channel_duplication.h"
#include "text/charset.h"
#include "text/path_characters.h"

namespace fmwiden {
namespace {

// The bare JSON word. It goes into an object as it is and must not pass through String, which
// would make it the text "null".
constexpr std::string_view kNull = "null";
constexpr char kHex[] = "0123456789abcdef";
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

void AppendEscape(std::string& out, unsigned codePoint) {
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(codePoint >> shift) & 15];
}

// A JSON string of UTF-8 text; a byte that is no part of a UTF-8 character (a name in an
// encoding other than UTF-8 and Shift-JIS) becomes U+FFFD, so that the line stays valid JSON.
std::string String(std::string_view text) {
  std::string out = "\"";
  // The loop head has no step because the step varies: one byte for ASCII and for a stray byte,
  // the whole length for a longer UTF-8 character.
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<uint8_t>(text[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
      AppendEscape(out, c);
    } else if (c >= 0x80) {
      const size_t length = Utf8CharacterLength(text, i);
      // Only the one byte is given up, and the next is tried as the start of a character again.
      // Two stray bytes in a row thus give two replacement characters, and valid text after them
      // is kept.
      if (length == 0) {
        AppendEscape(out, 0xFFFD);
        ++i;
        continue;
      }
      // A valid character is copied unescaped. The continue skips the step at the end of the loop,
      // which would otherwise swallow the byte after the character.
      out.append(text, i, length);
      i += length;
      continue;
    } else {
      out += static_cast<char>(c);
    }
    ++i;
  }
  return out + "\"";
}

// A name's bytes when they are no UTF-8 text, which String cannot keep: two lowercase hex digits a
// byte, so that a script can find the file. null for a name of UTF-8 text.
std::string NameBytes(std::string_view name) {
  // The bytes 82 A0 are no UTF-8 and give "82a0", in quotes. For a UTF-8 name the file field
  // beside this one already holds the exact name.
  if (IsUtf8(name)) return std::string(kNull);
  std::string out = "\"";
  for (char c : name) {
    out += kHex[static_cast<uint8_t>(c) >> 4];
    out += kHex[static_cast<uint8_t>(c) & 15];
  }
  return out + "\"";
}

// The magic's bytes, each as the character of its value (U+0000 to U+00FF).
std::string MagicString(const std::vector<uint8_t>& magic) {
  std::string out = "\"";
  for (uint8_t b : magic) {
    if (b >= 0x20 && b < 0x7F && b != '"' && b != '\\') {
      out += static_cast<char>(b);
    } else {
      AppendEscape(out, b);
    }
  }
  return out + "\"";
}

std::string Number(uint64_t value) {
  return std::to_string(value);
}

std::string Boolean(bool value) {
  return value ? "true" : "false";
}

using Field = std::pair<std::string_view, std::string>;

// Names are quoted and escaped here, but values are inserted as they stand, so each must already
// be finished JSON, from String, Number, Array and the like. Fields keep the order of the vector,
// and a name given twice would appear twice. A Field only views its name, which has to live until
// this call is done.
std::string Object(const std::vector<Field>& fields) {
  std::string out = "{";
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out += ',';
    out += String(fields[i].first) + ":" + fields[i].second;
  }
  return out + "}";
}

// Items must be finished JSON, as in Object. No items give [], not null.
std::string Array(const std::vector<std::string>& items) {
  std::string out = "[";
  for (size_t i = 0; i < items.size(); ++i) out += (i > 0 ? "," : "") + items[i];
  return out + "]";
}

// The lengths in channel order, from FM1 on.
std::string Streams(std::span<const uint16_t> lengths) {
  std::vector<Field> fields;
  for (size_t channel = 0; channel < lengths.size(); ++channel) {
    fields.emplace_back(ChannelName(static_cast<int>(channel)), Number(lengths[channel]));
  }
  return Object(fields);
}

std::string Header(const SongReport& report) {
  if (!report.header) return std::string(kNull);
  const SongHeader& header = *report.header;
  // A trailing value of null means that the file ends before its trailing part would start; 0
  // means that it ends exactly there.
  return Object({{"n", Number(header.LabelEntryCount())},
                 {"preamble", Number(header.PreambleSize())},
                 {"trailing", report.trailingSize ? Number(*report.trailingSize) : "null"},
                 {"streams", Streams(InputStreamLengths(header))}});
}

// The channel names are the keys. Besides the command count, FM1 alone has labelCount and
// labelIds, and the SSG channels alone have voices, so a script has to pick its fields by channel.
std::string Channels(const PreparedSong& song) {
  std::vector<Field> channels;
  for (int channel = 0; channel < kSourceChannelCount; ++channel) {
    std::vector<Field> fields = {{"commands", Number(song.commands[channel])}};
    if (channel == kFm1Channel) {
      std::vector<std::string> ids;
      for (uint8_t id : song.labelIds) ids.push_back(Number(id));
      fields.emplace_back("labelCount", Number(song.labelIds.size()));
      fields.emplace_back("labelIds", Array(ids));
    }
    if (IsSsgChannel(channel)) {
      std::vector<std::string> voices;
      for (const VoiceUse& voice : song.ssgVoices[channel]) {
        voices.push_back(Object({{"voice", Number(voice.ssgVoice)},
                                 {"fmVoice", Number(voice.fmVoice)},
                                 {"sharedEntry", Boolean(voice.sharedEntry)}}));
      }
      fields.emplace_back("voices", Array(voices));
    }
    channels.emplace_back(ChannelName(channel), Object(fields));
  }
  return Object(channels);
}

// Needs report.prepared, which it reads for the built flags; JsonReport calls it only when that is
// set.
std::string Targets(const SongReport& report) {
  std::vector<Field> targets;
  for (int t = 0; t < kTargetCount; ++t) {
    const TargetSettings& target = report.targets[t];
    const int source = SourceChannelOf(target);
    // A target without a source keeps its entry, with source null and extendedFm forced to false.
    // Its delay, detune and volume are still given, unlike in the text report, which says just
    // "none".
    targets.emplace_back(ChannelName(kFm4Channel + t),
                         Object({{"source", source < 0 ? "null" : String(ChannelName(source))},
                                 {"extendedFm", Boolean(source >= 0 && target.extendedFm)},
                                 {"delay", Number(target.delay)},
                                 {"detune", std::to_string(target.detune)},
                                 {"volume", Number(target.volume)},
                                 {"built", Boolean(report.prepared->built[t])}}));
  }
  return Object(targets);
}

// Reads the plan's flags, which are known from the start; JsonReport still gives null for them
// until the song is prepared.
std::string Silenced(const SongReport& report) {
  std::vector<std::string> silenced;
  for (int ssg = 0; ssg < 3; ++ssg) {
    if (report.ssgKilled[ssg]) silenced.push_back(String(ChannelName(kSsg1Channel + ssg)));
  }
  return Array(silenced);
}

// The words in askedBy are the keys of the figures in the same object, so a script can use them to
// look up the figure that passed the limit.
std::string SizeCheck(const PreparedSong& song) {
  const SizeAskers askers = SizeAskersOf(song);
  std::vector<std::string> askedBy;
  if (askers.fmCopies) askedBy.push_back(String("s"));
  if (askers.chosenCopies) askedBy.push_back(String("sChosen"));
  if (askers.output) askedBy.push_back(String("output"));
  return Object({{"s", Number(song.fmCopiesSize)},
                 {"sChosen", Number(song.chosenCopiesSize)},
                 {"estimate", Number(song.sizeEstimate)},
                 {"output", Number(song.outputSize)},
                 {"limit", Number(kLoadableSongSize)},
                 {"question", Boolean(song.sizeQuestion)},
                 {"askedBy", Array(askedBy)}});
}

std::string Output(const SongReport& report) {
  if (!report.output) return std::string(kNull);
  const PlannedOutput& output = *report.output;
  // The name is given twice: file is decoded for reading and may hold replacement characters,
  // while fileBytes keeps the bytes of a name that is no UTF-8.
  return Object({{"file", String(DecodedShiftJisNames(report.outputFile, kReplacement))},
                 {"fileBytes", NameBytes(report.outputFile)},
                 {"size", Number(output.size)},
                 {"magic", String(output.magic)},
                 {"streams", Streams(output.streams)}});
}

// Returns plain words that the caller still has to quote. A file with open questions counts as
// "converted" here; the questions array tells that an answer is needed.
std::string Result(const SongReport& report) {
  if (!report.readable()) return "unreadable";
  return report.refusal.empty() ? "converted" : "not converted";
}

// Returns finished JSON, unlike Result, because it may be null. A read error goes before a
// refusal, in the same order as Result, so that the two fields always agree.
std::string Reason(const SongReport& report) {
  if (!report.readable()) return String(report.readError);
  return report.refusal.empty() ? std::string(kNull) : String(report.refusal);
}

}  // namespace

std::string JsonReport(const SongReport& report) {
  // One flag guards the four fields drawn from the prepared song, as their functions dereference
  // it without a test.
  const bool prepared = report.prepared.has_value();
  std::vector<std::string> questions;
  for (Question question : report.questions) questions.push_back(String(QuestionWords(question)));
  // Magic hangs on kind, not on its own bytes: a file whose kind is known but whose magic is empty
  // gives an empty string, and null means that the look did not get there.
  return Object({
             {"file", String(DecodedShiftJisNames(report.file, kReplacement))},
             {"fileBytes", NameBytes(report.file)},
             {"size", report.fileSize ? Number(*report.fileSize) : "null"},
             {"kind", report.kind ? String(SongKindWords(*report.kind)) : "null"},
             {"magic", report.kind ? MagicString(report.magic) : "null"},
             {"header", Header(report)},
             {"channels", prepared ? Channels(*report.prepared) : "null"},
             {"targets", prepared ? Targets(report) : "null"},
             {"silenced", prepared ? Silenced(report) : "null"},
             {"sizeCheck", prepared ? SizeCheck(*report.prepared) : "null"},
             {"output", Output(report)},
             {"questions", Array(questions)},
             {"result", String(Result(report))},
             {"exitCode", Number(static_cast<uint64_t>(report.exitCode))},
             {"reason", Reason(report)},
         }) +
         "\n";
}

}  // namespace fmwiden

#include "settings/option_lists.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace fmwiden {
namespace {

enum class ListKind { kDetune, kDelay, kVolume };

constexpr int kMaxNumberDigits = 3;
constexpr int kDelayDigits = 2;
constexpr int kLastVoicePair = kVoiceMapSize - 1;  // takes every SSG voice from 21 on

// Numbers are kept as bytes: a value outside a field's range wraps modulo 256.
uint8_t AsByte(int value) {
  return static_cast<uint8_t>(value);
}

int8_t AsSignedByte(int value) {
  return static_cast<int8_t>(AsByte(value));
}

// One to three digits make a number; no digit, or more than three, make none.
struct NumberText {
  int digits = 0;
  int value = 0;
  std::string text;  // the digits as written

  void Add(char digit) {
    if (digits < kMaxNumberDigits) value = value * 10 + (digit - '0');
    ++digits;
    text += digit;
  }
  std::optional<int> Number() const {
    if (digits < 1 || digits > kMaxNumberDigits) return std::nullopt;
    return value;
  }
};

struct ListEntry {
  NumberText number;
  int delayValue = 0;  // a delay takes the first two digits and ignores the rest
  bool minus = false;  // detune only: the last sign character of the entry counts

  void Add(char digit) {
    if (number.digits < kDelayDigits) delayValue = delayValue * 10 + (digit - '0');
    number.Add(digit);
  }
};

constexpr int kByteHighest = 255;
constexpr int kDetuneLowest = -128, kDetuneHighest = 127;
constexpr int kDelayHighest = 99;

// Notes the value when the field takes another than the one written.
void NoteChange(ValueChanges& changes, std::string written, int value, int taken, int lowest,
                int highest) {
  if (value != taken) changes.push_back({std::move(written), taken, lowest, highest});
}

// Stores the entry into target t when it holds a value, then gives every later target t's
// value. A detune entry written with a minus passes on the opposite of t's detune.
void CloseEntry(ListKind kind, const ListEntry& entry, int t, ConversionSettings& settings,
                ValueChanges& changes) {
  auto& targets = settings.targets;
  for (int later = t; later < kTargetCount; ++later) {
    TargetSettings& target = targets[later];
    switch (kind) {
      case ListKind::kDetune:
        if (later > t) {
          const int passed = entry.minus ? -targets[t].detune : targets[t].detune;
          target.detune = AsSignedByte(passed);
          // Only the opposite of -128 is out of range; it is said once, not for every target.
          if (later == t + 1) {
            NoteChange(changes, std::to_string(passed), passed, target.detune, kDetuneLowest,
                       kDetuneHighest);
          }
        } else if (auto n = entry.number.Number()) {
          const int value = entry.minus ? -*n : *n;
          target.detune = AsSignedByte(value);
          NoteChange(changes, (entry.minus ? "-" : "") + entry.number.text, value, target.detune,
                     kDetuneLowest, kDetuneHighest);
        }
        break;
      case ListKind::kDelay:
        if (later > t) {
          target.delay = targets[t].delay;
        } else if (entry.number.digits > 0) {
          target.delay = AsByte(entry.delayValue);
          if (entry.number.digits > kDelayDigits) {
            changes.push_back({entry.number.text, target.delay, 0, kDelayHighest});
          }
        }
        break;
      case ListKind::kVolume:
        if (later > t) {
          target.volume = targets[t].volume;
        } else if (auto n = entry.number.Number()) {
          target.volume = AsByte(*n);
          NoteChange(changes, entry.number.text, *n, target.volume, 0, kByteHighest);
        }
        break;
    }
  }
}

ValueChanges ApplyNumberList(ListKind kind, std::string_view argument,
                             ConversionSettings& settings) {
  ValueChanges changes;
  int target = kFm4;
  ListEntry entry;
  for (char c : argument) {
    if (IsDigit(c)) {
      entry.Add(c);
    } else if (c == ',') {
      CloseEntry(kind, entry, target, settings, changes);
      entry = ListEntry{};
      if (++target == kTargetCount) return changes;
    } else if (kind == ListKind::kDetune && (c == '-' || c == '+')) {
      entry.minus = c == '-';
    }
    // Any other character is no part of a list and is passed over.
  }
  CloseEntry(kind, entry, target, settings, changes);
  return changes;
}

// The voice map entry that SSG voice number s sets.
int VoiceMapIndex(int s) {
  int voice = s % 256;
  return voice < kLastVoicePair ? voice : kLastVoicePair;
}

}  // namespace

ValueChanges ApplyDetuneList(std::string_view argument, ConversionSettings& settings) {
  return ApplyNumberList(ListKind::kDetune, argument, settings);
}

ValueChanges ApplyDelayList(std::string_view argument, ConversionSettings& settings) {
  return ApplyNumberList(ListKind::kDelay, argument, settings);
}

ValueChanges ApplyVolumeList(std::string_view argument, ConversionSettings& settings) {
  return ApplyNumberList(ListKind::kVolume, argument, settings);
}

void ApplyChannelList(std::string_view argument, ConversionSettings& settings) {
  int entries = 0;
  for (char c : argument) {
    if (entries == kTargetCount) break;
    TargetSettings& target = settings.targets[entries];
    if (c >= '1' && c <= '6') {
      target.source = AsByte(c - '0');
      ++entries;
    } else if ((c >= 'A' && c <= 'C') || (c >= 'a' && c <= 'c')) {
      int ssg = (c >= 'a' ? c - 'a' : c - 'A');
      target.source = AsByte(kFirstSsgSource + ssg);
      target.extendedFm = true;
      settings.ssgKilled[ssg] = true;
      ++entries;
    }
  }
  if (entries == 0) return;
  for (int rest = entries; rest < kTargetCount; ++rest) settings.targets[rest].source = kNoSource;
}

ValueChanges ApplyVoicePairs(std::string_view argument, ConversionSettings& settings) {
  ValueChanges changes;
  // A number without digits, or with too many, stands for the number formed last.
  int lastFormed = 0;
  std::string lastFormedText = "0";
  enum class PairPart { kSsgVoice, kFmVoice, kIgnored } part = PairPart::kSsgVoice;
  NumberText number;
  int ssgVoice = 0;

  auto form = [&] {
    if (auto n = number.Number()) lastFormed = *n, lastFormedText = number.text;
    number = NumberText{};
    return lastFormed;
  };
  // Voice numbers are bytes: a larger one wraps.
  auto noteWrap = [&](int voice) {
    NoteChange(changes, lastFormedText, voice, AsByte(voice), 0, kByteHighest);
  };
  auto store = [&](int fmVoice) {
    noteWrap(fmVoice);
    settings.voiceMap[VoiceMapIndex(ssgVoice)] = AsByte(fmVoice);
  };
  // The pair's end: a pair that never reached its "-" is dropped.
  auto closePair = [&] {
    if (part == PairPart::kSsgVoice) {
      form();
    } else if (part == PairPart::kFmVoice) {
      store(form());
    }
    part = PairPart::kSsgVoice;
  };

  for (char c : argument) {
    if (IsDigit(c)) {
      if (part != PairPart::kIgnored) number.Add(c);
    } else if (c == '-') {
      if (part == PairPart::kSsgVoice) {
        ssgVoice = form();
        noteWrap(ssgVoice);
        part = PairPart::kFmVoice;
      } else if (part == PairPart::kFmVoice) {
        store(form());
        part = PairPart::kIgnored;
      }
    } else if (c == ',') {
      closePair();
    }
  }
  closePair();
  return changes;
}

}  // namespace fmwiden

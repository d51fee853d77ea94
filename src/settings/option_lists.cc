#include "settings/option_lists.h"

#include <cstdint>
#include <optional>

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

  void Add(char digit) {
    if (digits < kMaxNumberDigits) value = value * 10 + (digit - '0');
    ++digits;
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

// Stores the entry into target t when it holds a value, then gives every later target t's
// value. A detune entry written with a minus passes on the opposite of t's detune.
void CloseEntry(ListKind kind, const ListEntry& entry, int t, ConversionSettings& settings) {
  auto& targets = settings.targets;
  for (int later = t; later < kTargetCount; ++later) {
    TargetSettings& target = targets[later];
    switch (kind) {
      case ListKind::kDetune:
        if (later > t) {
          target.detune = entry.minus ? AsSignedByte(-targets[t].detune) : targets[t].detune;
        } else if (auto n = entry.number.Number()) {
          target.detune = AsSignedByte(entry.minus ? -*n : *n);
        }
        break;
      case ListKind::kDelay:
        if (later > t) {
          target.delay = targets[t].delay;
        } else if (entry.number.digits > 0) {
          target.delay = AsByte(entry.delayValue);
        }
        break;
      case ListKind::kVolume:
        if (later > t) {
          target.volume = targets[t].volume;
        } else if (auto n = entry.number.Number()) {
          target.volume = AsByte(*n);
        }
        break;
    }
  }
}

void ApplyNumberList(ListKind kind, std::string_view argument, ConversionSettings& settings) {
  int target = kFm4;
  ListEntry entry;
  for (char c : argument) {
    if (IsDigit(c)) {
      entry.Add(c);
    } else if (c == ',') {
      CloseEntry(kind, entry, target, settings);
      entry = ListEntry{};
      if (++target == kTargetCount) return;
    } else if (kind == ListKind::kDetune && (c == '-' || c == '+')) {
      entry.minus = c == '-';
    }
    // Any other character is no part of a list and is passed over.
  }
  CloseEntry(kind, entry, target, settings);
}

// The voice map entry that SSG voice number s sets.
int VoiceMapIndex(int s) {
  int voice = s % 256;
  return voice < kLastVoicePair ? voice : kLastVoicePair;
}

}  // namespace

void ApplyDetuneList(std::string_view argument, ConversionSettings& settings) {
  ApplyNumberList(ListKind::kDetune, argument, settings);
}

void ApplyDelayList(std::string_view argument, ConversionSettings& settings) {
  ApplyNumberList(ListKind::kDelay, argument, settings);
}

void ApplyVolumeList(std::string_view argument, ConversionSettings& settings) {
  ApplyNumberList(ListKind::kVolume, argument, settings);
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

void ApplyVoicePairs(std::string_view argument, ConversionSettings& settings) {
  // A number without digits, or with too many, stands for the number formed last.
  int lastFormed = 0;
  enum class PairPart { kSsgVoice, kFmVoice, kIgnored } part = PairPart::kSsgVoice;
  NumberText number;
  int ssgVoice = 0;

  auto form = [&] {
    if (auto n = number.Number()) lastFormed = *n;
    number = NumberText{};
    return lastFormed;
  };
  auto store = [&](int fmVoice) { settings.voiceMap[VoiceMapIndex(ssgVoice)] = AsByte(fmVoice); };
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
}

}  // namespace fmwiden

/*
 * Turns one key into a change of the cursor position or of the settings, and draws nothing.
 * ApplyEditorKey settles Return and ESC first, then sends plain keys to MovePlain and Ctrl keys to
 * ChangeWithCtrl. Fields and columns count from 1, so array accesses subtract one.
 * ClearStrayExtendedFm has to run before the first key, since the channel choice relies on its
 * result, and MarkKilledSsgParts after the last, since it reads the final targets.
 */
#include "editor/editor_input.h"

#include <algorithm>
#include <cstdint>

namespace fmwiden {
namespace {

constexpr uint8_t kLastSsgSource = 6;
constexpr int kLastTarget = kTargetCount;
constexpr uint8_t kMaxDelay = 99;
constexpr uint8_t kMaxVolume = 200;
constexpr uint8_t kMaxVoice = 253;
constexpr int kMinDetune = -128;
constexpr int kMaxDetune = 127;
// Down by one stops here: only the steps of ten reach kMinDetune.
constexpr int kMinDetuneByOne = -127;
constexpr int kBigStep = 10;

// A step of ten down stops at the lowest value, a step up at the highest; a value already past
// the far end (a volume above kMaxVolume from /V) moves from where it is.
template <typename T>
T TenDown(T value, int lowest) {
  // The subtraction is done in int, so a byte cannot wrap: volume 4 gives max(-6, 0) = 0, and
  // detune -120 gives -128.
  return static_cast<T>(std::max(value - kBigStep, lowest));
}
template <typename T>
T TenUp(T value, int highest) {
  // A value above the highest is pulled back to it: volume 230 gives min(240, 200) = 200.
  return static_cast<T>(std::min(value + kBigStep, highest));
}

enum class Modifier : unsigned char { kPlain, kCtrl, kShift };

// Shift is tested first, so Ctrl and Shift held together count as Shift and change nothing.
Modifier ModifierOf(const Key& key) {
  if (key.shiftState & shift::kShift) return Modifier::kShift;
  if (key.shiftState & shift::kCtrl) return Modifier::kCtrl;
  return Modifier::kPlain;
}

// Meant for steps of one: whatever the distance past an end, the result is the opposite end.
int Wrap(int value, int last) {
  if (value < 1) return last;
  if (value > last) return 1;
  return value;
}

// Returns a reference into the settings, so callers edit in place. The column must be within 1 to
// kTargetCount, which MovePlain ensures by wrapping it and by going back to column 1 when the
// field changes.
TargetSettings& SelectedTarget(const EditorState& state, ConversionSettings& settings) {
  return settings.targets[static_cast<size_t>(state.column - 1)];
}

uint8_t& SelectedVoice(const EditorState& state, ConversionSettings& settings) {
  return settings.voiceMap[static_cast<size_t>(state.column - 1)];
}

// Any field other than kChangeExtensionField flips writeResponseFile, so callers must pass only
// the two switch fields.
void Toggle(EditorField field, ConversionSettings& settings) {
  bool& flag =
      field == kChangeExtensionField ? settings.changeExtension : settings.writeResponseFile;
  flag = !flag;
}

// FM5 and FM6 may take a source only while the target before them has one.
bool MayLeaveNone(int column, const ConversionSettings& settings) {
  // Column 2 looks at targets[0] and column 3 at targets[1].
  return column == 1 || settings.targets[static_cast<size_t>(column - 2)].source != kNoSource;
}

// Goes round in this order: none, 1 to 3, the SSG sources plain, the SSG sources again as Extended
// FM, then none.
void NextChoice(int column, ConversionSettings& settings) {
  TargetSettings& target = settings.targets[static_cast<size_t>(column - 1)];
  switch (target.source) {
    case kNoSource:
      if (MayLeaveNone(column, settings)) target.source = 1;
      return;
    case 3:
      target.source = kFirstSsgSource;
      target.extendedFm = false;
      return;
    case kLastSsgSource:
      // The last SSG source ends both passes, and the flag tells which one: the plain pass starts
      // over with the flag set, the Extended FM pass ends at none.
      if (target.extendedFm) {
        target.source = kNoSource;
        target.extendedFm = false;
      } else {
        target.source = kFirstSsgSource;
        target.extendedFm = true;
      }
      return;
    default:
      if (target.source < kLastSsgSource) ++target.source;
      return;
  }
}

// Walks the order of NextChoice backwards, so none leads to the last SSG source as Extended FM. A
// target that may not leave none stays there.
void PreviousChoice(int column, ConversionSettings& settings) {
  TargetSettings& target = settings.targets[static_cast<size_t>(column - 1)];
  switch (target.source) {
    case kNoSource:
      if (MayLeaveNone(column, settings)) {
        target.source = kLastSsgSource;
        target.extendedFm = true;
      }
      return;
    case kFirstSsgSource:
      if (target.extendedFm) {
        target.source = kLastSsgSource;
        target.extendedFm = false;
      } else {
        target.source = 3;
      }
      return;
    default:
      if (target.source <= kLastSsgSource) --target.source;
      return;
  }
}

// The targets in use stay a run from FM4 on.
void KeepChannelOrder(int column, ConversionSettings& settings) {
  // With FM4 set to none, FM5 and FM6 are cleared; with FM5 set to none, FM6 is. FM6 has no target
  // after it. Delay, detune and volume are kept, so they are there again when the target gets a
  // new source.
  int firstCleared = 0;
  if (column == 1 && settings.targets[kFm4].source == kNoSource) {
    firstCleared = kFm5;
  } else if (column == 2 && settings.targets[kFm5].source == kNoSource) {
    firstCleared = kFm6;
  } else {
    return;
  }
  for (int t = firstCleared; t < kTargetCount; ++t) {
    settings.targets[static_cast<size_t>(t)].source = kNoSource;
    settings.targets[static_cast<size_t>(t)].extendedFm = false;
  }
}

void MovePlain(uint8_t scanCode, EditorState& state, ConversionSettings& settings) {
  int lastColumn = state.field == kVoiceMapField ? kVoiceMapSize : kLastTarget;
  switch (scanCode) {
    case scan::kUp:
      // The column goes back to 1 because the voice map has its own number of columns, and a
      // column from there could lie outside the targets.
      state.column = 1;
      state.field = static_cast<EditorField>(Wrap(state.field - 1, kFieldCount));
      return;
    case scan::kDown:
      state.column = 1;
      state.field = static_cast<EditorField>(Wrap(state.field + 1, kFieldCount));
      return;
    case scan::kLeft:
    case scan::kRight:
      // The two switches have no columns to move between, so plain left and right flip them, just
      // as Ctrl does.
      if (state.field == kChangeExtensionField || state.field == kResponseFileField) {
        Toggle(state.field, settings);
      } else {
        state.column = Wrap(state.column + (scanCode == scan::kLeft ? -1 : 1), lastColumn);
      }
      return;
  }
}

// Ctrl with up and down: steps of ten.
void ChangeByTen(bool up, const EditorState& state, ConversionSettings& settings) {
  switch (state.field) {
    case kDetuneField: {
      int8_t& detune = SelectedTarget(state, settings).detune;
      // Up lowers the value and down raises it, as in the fields below: detune 5 becomes -5 with
      // up and 15 with down.
      detune = up ? TenDown(detune, kMinDetune) : TenUp(detune, kMaxDetune);
      return;
    }
    case kVolumeField: {
      uint8_t& volume = SelectedTarget(state, settings).volume;
      volume = up ? TenDown(volume, 0) : TenUp(volume, kMaxVolume);
      return;
    }
    case kVoiceMapField: {
      uint8_t& voice = SelectedVoice(state, settings);
      voice = up ? TenDown(voice, 0) : TenUp(voice, kMaxVoice);
      return;
    }
    // The channel, the delay and the switches have no steps of ten.
    default:
      return;
  }
}

// Ctrl with left and right: steps of one, and the channel choice.
void ChangeByOne(bool right, const EditorState& state, ConversionSettings& settings) {
  switch (state.field) {
    case kChannelField:
      right ? NextChoice(state.column, settings) : PreviousChoice(state.column, settings);
      return;
    case kDelayField: {
      uint8_t& delay = SelectedTarget(state, settings).delay;
      if (right) {
        delay = delay < kMaxDelay ? static_cast<uint8_t>(delay + 1) : kMaxDelay;
      } else if (delay > 0) {
        --delay;
      }
      return;
    }
    case kDetuneField: {
      int8_t& detune = SelectedTarget(state, settings).detune;
      if (right) {
        if (detune < kMaxDetune) ++detune;
      } else {
        detune = static_cast<int8_t>(std::max(detune - 1, kMinDetuneByOne));
      }
      return;
    }
    case kVolumeField: {
      uint8_t& volume = SelectedTarget(state, settings).volume;
      if (right) {
        // A volume above the limit drops to it with a step right but moves by one with a step
        // left: 230 gives 200 or 229.
        volume = volume < kMaxVolume ? static_cast<uint8_t>(volume + 1) : kMaxVolume;
      } else if (volume > 0) {
        --volume;
      }
      return;
    }
    case kVoiceMapField: {
      uint8_t& voice = SelectedVoice(state, settings);
      if (right) {
        voice = voice < kMaxVoice ? static_cast<uint8_t>(voice + 1) : kMaxVoice;
      } else if (voice > 0) {
        --voice;
      }
      return;
    }
    default:
      // Left and right do the same here, since a switch has only two states.
      Toggle(state.field, settings);
      return;
  }
}

void ChangeWithCtrl(uint8_t scanCode, const EditorState& state, ConversionSettings& settings) {
  switch (scanCode) {
    case scan::kUp:
    case scan::kDown:
      ChangeByTen(scanCode == scan::kUp, state, settings);
      break;
    case scan::kLeft:
    case scan::kRight:
      ChangeByOne(scanCode == scan::kRight, state, settings);
      break;
  }
  // Has to follow the change, as it reads the new source of the column.
  if (state.field == kChannelField) KeepChannelOrder(state.column, settings);
}

}  // namespace

EditorOutcome ApplyEditorKey(EditorState& state, ConversionSettings& settings, const Key& key) {
  // Return and ESC are settled before the modifiers are looked at, so they also work with Shift or
  // Ctrl held.
  if (key.scan == scan::kReturn) return EditorOutcome::kConfirmed;
  if (key.scan == scan::kEsc) {
    return settings.escapeCancels ? EditorOutcome::kCancelled : EditorOutcome::kConfirmed;
  }
  switch (ModifierOf(key)) {
    case Modifier::kPlain:
      MovePlain(key.scan, state, settings);
      break;
    case Modifier::kCtrl:
      ChangeWithCtrl(key.scan, state, settings);
      break;
    case Modifier::kShift:
      break;
  }
  return EditorOutcome::kEditing;
}

// NextChoice and PreviousChoice touch the flag only where they pass from one group of sources to
// another, so it must be off for every source that is not SSG when editing starts.
void ClearStrayExtendedFm(ConversionSettings& settings) {
  for (TargetSettings& target : settings.targets) {
    if (target.source < kFirstSsgSource || target.source > kLastSsgSource) {
      target.extendedFm = false;
    }
  }
}

// Each flag is worked out anew from the targets, overwriting what was there. One target that takes
// the SSG part as Extended FM is enough to mark it; a plain copy is not.
void MarkKilledSsgParts(ConversionSettings& settings) {
  for (size_t k = 0; k < settings.ssgKilled.size(); ++k) {
    bool killed = false;
    for (const TargetSettings& target : settings.targets) {
      killed = killed || (target.extendedFm && target.source == kFirstSsgSource + k);
    }
    settings.ssgKilled[k] = killed;
  }
}

}  // namespace fmwiden

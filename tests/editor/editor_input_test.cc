/*
 * Feeds single keys to ApplyEditorKey and checks the state, settings or outcome it leaves behind.
 * Table rows start from fresh settings; SetValue or SetChoices puts in a start value where one is
 * needed, and ValueOf or ChoicesOf reads the result back. The tests of the yes/no fields, the
 * channel cycle and RETURN and ESC keep one settings object over several keys, so the order of
 * their steps matters. The last two tests call MarkKilledSsgParts and ClearStrayExtendedFm
 * directly, without a key.
 */
#include "editor/editor_input.h"

#include <gtest/gtest.h>

#include <array>
#include <utility>

namespace fmwiden {
namespace {

// The initializer names only the scan code, so the character and shift state keep their defaults.
// A row that needs a character spells out its Key, as the one for Y does.
constexpr Key Plain(uint8_t scanCode) {
  return {.scan = scanCode};
}
constexpr Key Ctrl(uint8_t scanCode) {
  return {.scan = scanCode, .shiftState = shift::kCtrl};
}
constexpr Key Shift(uint8_t scanCode) {
  return {.scan = scanCode, .shiftState = shift::kShift};
}
constexpr Key CtrlShift(uint8_t scanCode) {
  return {.scan = scanCode, .shiftState = shift::kCtrl | shift::kShift};
}

// Up and down land in column 1 of the neighbouring field whatever column they leave: delay column
// 3 goes up to channel column 1. Left and right stay in the field and wrap at its own width, from
// 3 to 1 for a target's value and from 22 to 1 in the voice map.
TEST(EditorInputTest, PlainCursorKeysMoveTheSelectionAndWrap) {
  struct Case {
    EditorState from;
    Key key;
    EditorState to;
  } cases[] = {
      {{kChannelField, 1}, Plain(scan::kUp), {kResponseFileField, 1}},
      {{kResponseFileField, 1}, Plain(scan::kDown), {kChannelField, 1}},
      {{kDelayField, 3}, Plain(scan::kUp), {kChannelField, 1}},
      {{kVolumeField, 2}, Plain(scan::kDown), {kVoiceMapField, 1}},
      {{kVoiceMapField, 17}, Plain(scan::kDown), {kChangeExtensionField, 1}},
      {{kChannelField, 1}, Plain(scan::kLeft), {kChannelField, 3}},
      {{kDetuneField, 3}, Plain(scan::kRight), {kDetuneField, 1}},
      {{kDelayField, 1}, Plain(scan::kRight), {kDelayField, 2}},
      {{kVoiceMapField, 1}, Plain(scan::kLeft), {kVoiceMapField, 22}},
      {{kVoiceMapField, 22}, Plain(scan::kRight), {kVoiceMapField, 1}},
      {{kVoiceMapField, 4}, Plain(scan::kRight), {kVoiceMapField, 5}},
      // SHIFT, with or without CTRL, makes the cursor keys do nothing; keys without a meaning
      // and Ctrl with up and down outside the number fields change nothing either.
      {{kDelayField, 2}, Shift(scan::kDown), {kDelayField, 2}},
      {{kDelayField, 2}, Shift(scan::kRight), {kDelayField, 2}},
      {{kDelayField, 2}, CtrlShift(scan::kRight), {kDelayField, 2}},
      {{kChannelField, 2}, CtrlShift(scan::kLeft), {kChannelField, 2}},
      {{kChannelField, 2}, Ctrl(scan::kUp), {kChannelField, 2}},
      {{kVolumeField, 1}, Plain(scan::kOther), {kVolumeField, 1}},
      {{kVolumeField, 1}, Key{scan::kY, 'y'}, {kVolumeField, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "field " << c.from.field << " column " << c.from.column
                                    << " key " << int{c.key.scan} << "/" << int{c.key.shiftState});
    EditorState state = c.from;
    ConversionSettings settings;
    EXPECT_EQ(ApplyEditorKey(state, settings, c.key), EditorOutcome::kEditing);
    EXPECT_EQ(state, c.to);
    // Nothing was set beforehand, so equality with a second default object shows that moving the
    // selection changed no value.
    EXPECT_EQ(settings, ConversionSettings{});
  }
}

// The value a case works on: the selected target's delay, detune or volume, or the selected
// voice map entry. The column counts 1 to 3 for a target's field but 1 to 22 for the voice map,
// so the target is looked up only for the fields that have one.
int ValueOf(const EditorState& state, const ConversionSettings& settings) {
  const auto index = static_cast<size_t>(state.column - 1);
  switch (state.field) {
    case kDelayField:
      return settings.targets[index].delay;
    case kDetuneField:
      return settings.targets[index].detune;
    case kVolumeField:
      return settings.targets[index].volume;
    // The channel and yes/no fields would also end here and read a voice number, so callers pass
    // only delay, detune, volume and voice map positions.
    default:
      return settings.voiceMap[index];
  }
}

// Writes past the editor's bounds, so a row can start at a volume of 250. The casts narrow
// silently: a row's number must fit the stored type, -128 to 127 for detune and 0 to 255 for the
// others.
void SetValue(const EditorState& state, ConversionSettings& settings, int value) {
  const auto index = static_cast<size_t>(state.column - 1);
  switch (state.field) {
    case kDelayField:
      settings.targets[index].delay = static_cast<uint8_t>(value);
      return;
    case kDetuneField:
      settings.targets[index].detune = static_cast<int8_t>(value);
      return;
    case kVolumeField:
      settings.targets[index].volume = static_cast<uint8_t>(value);
      return;
    default:
      settings.voiceMap[index] = static_cast<uint8_t>(value);
  }
}

// Ctrl with left or right steps by 1 and with up or down by 10, except that the delay ignores up
// and down. A step that would pass a bound stops on it: detune -120 goes up to -128, not -130. The
// single step has its own lower bound for detune, -127, so left turns -128 into -127. A step down
// from above the range is an ordinary one: volume 250 goes to 240, still above 200.
TEST(EditorInputTest, CtrlChangesTheSelectedValueWithinItsBounds) {
  struct Case {
    EditorState at;
    int from;
    Key key;
    int to;
  } cases[] = {
      {{kDelayField, 1}, 4, Ctrl(scan::kRight), 5},
      {{kDelayField, 1}, 99, Ctrl(scan::kRight), 99},
      {{kDelayField, 3}, 0, Ctrl(scan::kLeft), 0},
      {{kDelayField, 2}, 4, Ctrl(scan::kUp), 4},
      {{kDelayField, 2}, 4, Ctrl(scan::kDown), 4},
      {{kDetuneField, 1}, -115, Ctrl(scan::kUp), -125},
      {{kDetuneField, 1}, -118, Ctrl(scan::kUp), -128},
      {{kDetuneField, 1}, -120, Ctrl(scan::kUp), -128},
      {{kDetuneField, 2}, -128, Ctrl(scan::kLeft), -127},
      {{kDetuneField, 2}, -127, Ctrl(scan::kLeft), -127},
      {{kDetuneField, 3}, 117, Ctrl(scan::kDown), 127},
      {{kDetuneField, 3}, 120, Ctrl(scan::kDown), 127},
      {{kDetuneField, 3}, 107, Ctrl(scan::kDown), 117},
      {{kDetuneField, 3}, 127, Ctrl(scan::kRight), 127},
      {{kDetuneField, 1}, -4, Ctrl(scan::kRight), -3},
      {{kVolumeField, 1}, 195, Ctrl(scan::kDown), 200},
      {{kVolumeField, 1}, 190, Ctrl(scan::kDown), 200},
      {{kVolumeField, 1}, 180, Ctrl(scan::kDown), 190},
      {{kVolumeField, 2}, 5, Ctrl(scan::kUp), 0},
      {{kVolumeField, 2}, 10, Ctrl(scan::kUp), 0},
      {{kVolumeField, 3}, 200, Ctrl(scan::kRight), 200},
      {{kVolumeField, 3}, 0, Ctrl(scan::kLeft), 0},
      // A volume from the options above the editor's range comes back at the first bound.
      {{kVolumeField, 3}, 250, Ctrl(scan::kRight), 200},
      {{kVolumeField, 3}, 250, Ctrl(scan::kLeft), 249},
      {{kVolumeField, 3}, 250, Ctrl(scan::kDown), 200},
      {{kVolumeField, 3}, 250, Ctrl(scan::kUp), 240},
      {{kVoiceMapField, 1}, 250, Ctrl(scan::kDown), 253},
      {{kVoiceMapField, 1}, 243, Ctrl(scan::kDown), 253},
      {{kVoiceMapField, 1}, 233, Ctrl(scan::kDown), 243},
      {{kVoiceMapField, 9}, 253, Ctrl(scan::kRight), 253},
      {{kVoiceMapField, 9}, 255, Ctrl(scan::kRight), 253},
      {{kVoiceMapField, 9}, 255, Ctrl(scan::kLeft), 254},
      {{kVoiceMapField, 22}, 9, Ctrl(scan::kUp), 0},
      {{kVoiceMapField, 22}, 0, Ctrl(scan::kLeft), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "field " << c.at.field << " column " << c.at.column
                                    << " from " << c.from << " key " << int{c.key.scan});
    ConversionSettings settings;
    SetValue(c.at, settings, c.from);
    // Copied after the start value is in place, so the two objects differ at most in the selected
    // value.
    ConversionSettings expected = settings;
    SetValue(c.at, expected, c.to);
    EditorState state = c.at;
    EXPECT_EQ(ApplyEditorKey(state, settings, c.key), EditorOutcome::kEditing);
    EXPECT_EQ(ValueOf(state, settings), c.to);
    EXPECT_EQ(settings, expected) << "something beside the selected value changed";
    EXPECT_EQ(state, c.at);
  }
}

// Left switches the flag on and right switches it off, with or without Ctrl. The steps share one
// settings object, so the false expected for Shift+right and Ctrl+down is the one left by the step
// before.
TEST(EditorInputTest, YesNoFieldsToggleWithLeftAndRightPlainOrCtrl) {
  for (EditorField field : {kChangeExtensionField, kResponseFileField}) {
    EditorState state{field, 1};
    ConversionSettings settings;
    // Both operands are bool members, so the conditional yields the member itself and the
    // reference shows its current value after each key.
    bool& flag =
        field == kChangeExtensionField ? settings.changeExtension : settings.writeResponseFile;
    std::pair<Key, bool> steps[] = {
        {Plain(scan::kLeft), true},  {Plain(scan::kRight), false}, {Ctrl(scan::kLeft), true},
        {Ctrl(scan::kRight), false}, {Shift(scan::kRight), false}, {Ctrl(scan::kDown), false},
    };
    for (const auto& [key, after] : steps) {
      ApplyEditorKey(state, settings, key);
      EXPECT_EQ(flag, after) << "field " << field << " key " << int{key.scan};
    }
    EXPECT_EQ(state, (EditorState{field, 1}));
  }
}

using Choice = std::pair<uint8_t, bool>;  // source, extendedFm

// Reduces the targets to source and extendedFm, which together name a channel choice, so that rows
// compare with == regardless of delay, detune and volume.
std::array<Choice, 3> ChoicesOf(const ConversionSettings& settings) {
  std::array<Choice, 3> choices;
  for (size_t t = 0; t < 3; ++t) {
    choices[t] = {settings.targets[t].source, settings.targets[t].extendedFm};
  }
  return choices;
}

void SetChoices(ConversionSettings& settings, const std::array<Choice, 3>& choices) {
  for (size_t t = 0; t < 3; ++t) {
    settings.targets[t].source = choices[t].first;
    settings.targets[t].extendedFm = choices[t].second;
  }
}

TEST(EditorInputTest, CtrlWalksTheTenChannelChoicesForwardsAndBackwards) {
  // Sources 4 to 6 occur twice, first plain and then with extendedFm set, so a source number alone
  // does not tell which choice comes next.
  const Choice cycle[] = {{0, false}, {1, false}, {2, false}, {3, false}, {4, false},
                          {5, false}, {6, false}, {4, true},  {5, true},  {6, true}};
  // FM6 walks alone, so the channel order rule never interferes.
  for (bool forwards : {true, false}) {
    ConversionSettings settings;
    // FM4 and FM5 are in use, so FM6 may leave none, and no target follows it that could be
    // cleared.
    SetChoices(settings, {Choice{1, false}, Choice{2, false}, Choice{0, false}});
    EditorState state{kChannelField, 3};
    for (int step = 1; step <= 10; ++step) {
      ApplyEditorKey(state, settings, Ctrl(forwards ? scan::kRight : scan::kLeft));
      // The walk starts at index 0. Forwards, step 1 expects index 1 and step 10 wraps to 0;
      // backwards, step 1 expects index 9, source 6 with extendedFm, and step 10 is back at 0.
      Choice expected = cycle[forwards ? step % 10 : (10 - step) % 10];
      EXPECT_EQ(ChoicesOf(settings)[2], expected)
          << (forwards ? "forwards" : "backwards") << " step " << step;
    }
    EXPECT_EQ(ChoicesOf(settings)[0], (Choice{1, false}));
    EXPECT_EQ(ChoicesOf(settings)[1], (Choice{2, false}));
  }
}

// FM5 may be in use only with FM4, and FM6 only with FM5. Setting a target to none therefore
// clears those after it, extendedFm included, and a target stays at none while the one before it
// is none. With sources 3, 1 and 4, Ctrl+left on FM5 steps 1 back to 0 and FM6 drops to none too.
// Source 7 has no place in the cycle, so the key leaves it.
TEST(EditorInputTest, TargetsInUseStayARunFromFm4On) {
  const Choice none{0, false};
  struct Case {
    const char* what;
    std::array<Choice, 3> from;
    int column;
    Key key;
    std::array<Choice, 3> to;
  } cases[] = {
      {"FM4 none takes FM5 and FM6 with it",
       {Choice{1, false}, Choice{5, true}, Choice{6, false}},
       1,
       Ctrl(scan::kLeft),
       {none, none, none}},
      {"FM4 from SSG3(kill) to none",
       {Choice{6, true}, Choice{2, false}, Choice{3, false}},
       1,
       Ctrl(scan::kRight),
       {none, none, none}},
      {"FM5 none takes FM6 with it",
       {Choice{3, false}, Choice{1, false}, Choice{4, true}},
       2,
       Ctrl(scan::kLeft),
       {Choice{3, false}, none, none}},
      {"FM5 refused while FM4 is none",
       {none, none, none},
       2,
       Ctrl(scan::kRight),
       {none, none, none}},
      {"FM5 refused backwards too", {none, none, none}, 2, Ctrl(scan::kLeft), {none, none, none}},
      {"FM6 refused while FM5 is none",
       {Choice{1, false}, none, none},
       3,
       Ctrl(scan::kRight),
       {Choice{1, false}, none, none}},
      {"FM5 may follow FM4",
       {Choice{1, false}, none, none},
       2,
       Ctrl(scan::kLeft),
       {Choice{1, false}, Choice{6, true}, none}},
      {"FM4 from none backwards",
       {none, none, none},
       1,
       Ctrl(scan::kLeft),
       {Choice{6, true}, none, none}},
      {"a source beyond SSG3 stays",
       {Choice{1, false}, Choice{7, false}, none},
       2,
       Ctrl(scan::kRight),
       {Choice{1, false}, Choice{7, false}, none}},
      {"Ctrl+Shift changes no channel",
       {Choice{1, false}, Choice{2, false}, Choice{3, false}},
       1,
       CtrlShift(scan::kLeft),
       {Choice{1, false}, Choice{2, false}, Choice{3, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ConversionSettings settings;
    SetChoices(settings, c.from);
    EditorState state{kChannelField, c.column};
    ApplyEditorKey(state, settings, c.key);
    EXPECT_EQ(ChoicesOf(settings), c.to);
  }
}

TEST(EditorInputTest, ReturnConfirmsAndEscapeCancelsOnlyWhenAllowed) {
  // The elements of this braced list must have one type; without the cast the combined flags would
  // be an int and the loop would not compile.
  for (uint8_t shiftState : {uint8_t{0}, shift::kCtrl, uint8_t(shift::kShift | shift::kCtrl)}) {
    EditorState state{kDetuneField, 2};
    ConversionSettings settings;
    EXPECT_EQ(ApplyEditorKey(state, settings, {scan::kReturn, '\r', shiftState}),
              EditorOutcome::kConfirmed);
    EXPECT_EQ(ApplyEditorKey(state, settings, {scan::kEsc, 0x1B, shiftState}),
              EditorOutcome::kCancelled);
    // Set only now because the check above relies on the default, which lets ESC cancel. With the
    // flag off, ESC confirms just as RETURN does.
    settings.escapeCancels = false;
    EXPECT_EQ(ApplyEditorKey(state, settings, {scan::kEsc, 0x1B, shiftState}),
              EditorOutcome::kConfirmed);
    EXPECT_EQ(state, (EditorState{kDetuneField, 2}));
  }
}

// Sources 4 to 6 with extendedFm set mark SSG parts 0 to 2, so source 6 marks the last one. Two
// targets with the same source 5 give one mark, and a plain SSG source gives none.
TEST(EditorInputTest, KillMarksFollowTheTargetsChoices) {
  struct Case {
    std::array<Choice, 3> choices;
    std::array<bool, 3> killedBefore;
    std::array<bool, 3> killed;
  } cases[] = {
      {{Choice{6, true}, Choice{0, false}, Choice{0, false}},
       {false, false, false},
       {false, false, true}},
      {{Choice{5, true}, Choice{2, false}, Choice{5, true}},
       {false, false, false},
       {false, true, false}},
      {{Choice{4, false}, Choice{5, false}, Choice{6, false}},
       {true, true, true},
       {false, false, false}},
      {{Choice{4, true}, Choice{6, true}, Choice{1, false}},
       {false, true, false},
       {true, false, true}},
  };
  for (const Case& c : cases) {
    ConversionSettings settings;
    SetChoices(settings, c.choices);
    // Marks from earlier choices go in first: the call must clear those no longer wanted as well
    // as set new ones.
    settings.ssgKilled = c.killedBefore;
    MarkKilledSsgParts(settings);
    EXPECT_EQ(settings.ssgKilled, c.killed);
  }
}

// Sources 1 and 0 lose the flag and 6 keeps it; the source numbers themselves stay as they were.
TEST(EditorInputTest, ExtendedFmStaysOnlyWithAnSsgSource) {
  ConversionSettings settings;
  SetChoices(settings, {Choice{1, true}, Choice{0, true}, Choice{6, true}});
  ClearStrayExtendedFm(settings);
  EXPECT_EQ(ChoicesOf(settings),
            (std::array<Choice, 3>{Choice{1, false}, Choice{0, false}, Choice{6, true}}));
}

}  // namespace
}  // namespace fmwiden

/*
 * Builds one fixed song by hand, byte by byte, so each call gives the same result. Each channel's
 * stream is written as a head followed by commands, and two positions are noted on the way in
 * every channel but FM1. FM1 comes last, because its two label commands hold one position for each
 * channel. The finished streams then go to a SongBuilder with a preamble and a short trailing
 * text.
 */
#include "demo_song.h"

#include <string_view>

namespace fmwiden::songgen {
namespace {

constexpr ChannelHeadBytes kSsgHead = {0x0C, 0x02, 0, 0, 0, 0, 0, 0, 0x01, 0xFF};

// Where the two labels of FM1 point in one channel: the start of its loop and a later command.
struct LabelPoints {
  uint16_t loop = 0;
  uint16_t later = 0;
};

}  // namespace

SongBytes MakeDemoSong() {
  LabelPoints fm2Points, fm3Points, ssg1Points, ssg2Points, ssg3Points;

  StreamBuilder fm2({0x64, 0x10, 0, 0, 0, 0, 0, 0, 0, 0});
  fm2.Command({0x85, 0x10}).Command({0x87, 0x70});
  // Noted between two commands, so it is the start of the next one. A command added above moves it
  // along; one put in just after it becomes the new target.
  fm2Points.loop = fm2.position();
  fm2.Command({0x18, 0x60}).Command({0x1C, 0x60});
  fm2.Command({0x84, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C});
  fm2.Command({0x1F, 0x60});
  fm2Points.later = fm2.position();
  fm2.Command({0x91, 0x30}).Command({0x8C, 0x01, 0x02, 0x03, 0x04, 0x05}).Command({0xFF});

  StreamBuilder fm3({0x5A, 0x11, 0, 0, 0, 0, 0, 0, 0, 0});
  fm3.Command({0x85, 0x11}).Command({0x8E, 0x01});
  fm3Points.loop = fm3.position();
  fm3.Command({0x0C, 0xC0});
  fm3Points.later = fm3.position();
  fm3.Command({0x88, 0x01}).Command({0x13, 0xC0}).Command({0xFF});

  StreamBuilder ssg1(kSsgHead);
  ssg1.Command({0x86, 0x02});
  ssg1Points.loop = ssg1.position();
  ssg1.Command({0x87, 0x0A}).Command({0x30, 0x30}).Command({0x34, 0x30});
  ssg1Points.later = ssg1.position();
  ssg1.Command({0x86, 0x05}).Command({0x37, 0x60}).Command({0xFF});

  StreamBuilder ssg2(kSsgHead);
  ssg2.Command({0x86, 0x04});
  ssg2Points.loop = ssg2.position();
  ssg2.Command({0x87, 0x08}).Command({0x24, 0x60});
  ssg2Points.later = ssg2.position();
  ssg2.Command({0x91, 0x60}).Command({0xFF});

  StreamBuilder ssg3(kSsgHead);
  ssg3.Command({0x86, 0x00});
  ssg3Points.loop = ssg3.position();
  ssg3.Command({0x87, 0x0C}).Command({0x81, 0x03});
  for (int beat = 0; beat < 4; ++beat) ssg3.Command({0x3C, 0x18});
  ssg3Points.later = ssg3.position();
  ssg3.Command({0x80, 0x30}).Command({0xFF});

  // FM1 carries both labels. Label 0 opens the loop; label 1 stands after it, and its own entry
  // points behind both label commands.
  StreamBuilder fm1({0x64, 0x03, 0, 0, 0, 0, 0, 0, 0, 0});
  // The entry for FM1 is needed before Label appends the command, so the 16 bytes the command
  // takes with six entries are added by hand. After the ten-byte head this gives 10 + 16 = 26.
  const uint16_t fm1Loop = fm1.position() + 16;
  fm1.Label(0, {fm1Loop, fm2Points.loop, fm3Points.loop, ssg1Points.loop, ssg2Points.loop,
                ssg3Points.loop});
  fm1.Command({0x85, 0x03}).Command({0x87, 0x78}).Command({0x89, 0x00});
  fm1.Command({0x24, 0x30}).Command({0x28, 0x30}).Command({0x2B, 0x30}).Command({0x30, 0x60});
  // The FF continues the note, so 0x10 belongs to the same command and does not start another.
  fm1.Command({0x91, 0x18}).Command({0x2B, 0xFF, 0x10});
  const uint16_t fm1Later = fm1.position() + 16;
  fm1.Label(1, {fm1Later, fm2Points.later, fm3Points.later, ssg1Points.later, ssg2Points.later,
                ssg3Points.later});
  fm1.Command({0x89, 0x02}).Command({0x2B, 0x30}).Command({0x83, 0x01}).Command({0x80, 0x30});
  fm1.Command({0xFF});

  constexpr std::string_view kTrailing = "FMWIDEN demo song";
  // The preamble sizes add up to 6 + 4 + 2 = 12 bytes.
  return SongBuilder()
      .PreambleSizes({6, 4, 0, 0, 0, 0, 0, 0, 2})
      .Stream(kFm1Channel, fm1)
      .Stream(kFm2Channel, fm2)
      .Stream(kFm3Channel, fm3)
      .Stream(kSsg1Channel, ssg1)
      .Stream(kSsg2Channel, ssg2)
      .Stream(kSsg3Channel, ssg3)
      .Trailing(SongBytes(kTrailing.begin(), kTrailing.end()))
      .Build();
}

}  // namespace fmwiden::songgen

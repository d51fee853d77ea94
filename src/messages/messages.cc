/*
 * Builds the program's fixed messages and writes them to the console, or hands them out as text.
 * Screen messages follow one path: ShowFreshMessageScreen blanks the message rows, puts the banner
 * on row 0 and sets the cursor, then the caller writes its lines. The console's TextScreen is the
 * only state shared between calls, and the banner check reads it to learn what is already shown.
 * Fixed words go through Sjis or the catalogue, while paths and system reasons go through
 * SystemText or, for the diagnostic stream, EscapedControls.
 */
#include "messages/messages.h"

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "messages/version.h"
#include "text/charset.h"
#include "text/path_characters.h"

namespace fmwiden {
namespace {

constexpr std::string_view kBannerTitle = " OPN to OPNA Data converter ＦＭＷＩＤＥＮ   Version ";
constexpr std::string_view kBannerByLine = "     By  ＬＯＭＡＮ";

// The first row left free by the banner and its empty lines; clearing stops at row 12, so whatever
// stands lower on the screen survives a new message.
constexpr int kMessageRow = 4;
constexpr int kLastMessageRow = 12;

// One line each, as the console writes them.
constexpr std::array<std::string_view, 18> kUsageLines = {
    "\x1b[m   usage:  FMWIDEN filename [option]\r\n\r\n",
    "  [option]  /En1,n2,n3  : Delay  ( n * 10ms , 0 <= n <= 99 )\r\n",
    "            /Dn1,n2,n3  : Detune ( -128 <= n <= 127 )\r\n",
    "            /Tn1,n2,n3  : Convert channel ( 1 〜 6 , A 〜 C )\r\n",
    "            /Ss1-f1,･･･ : Voice change ( SSG to Extended FM )\r\n",
    "            /Vn1,n2,n3  : Volume change ( % )\r\n",
    "            /O[path]    : Output Directry \r\n",
    "            /@[filename]: Read Response file\r\n",
    "            /R          : Create Response file\r\n",
    "            /A          : Editor Mode\r\n",
    "            /C          : Extention of changed file make change \".K86\".\r\n",
    "            /P          : No Keywait par a file\r\n",
    "            /X          : Don't ask for confirmation when converting 86 data\r\n",
    "            n1 ･･･ FM 4ch   n2 ･･･ FM 5ch   n3 ･･･FM 6ch\r\n",
    "            s1,s2,･･･,sn : SSG Voice Number  f1,f2,･･･,fn : FM Voice Number\r\n\r\n",
    "         If it's specified from \"A\" to \"C\" in option \"/T\" , SSG part is \r\n",
    "         converted to Extended FM part , and source SSG part is killed.\r\n",
    "         Options can be written previous to or behind \"filename\".\r\n",
};

// The text as a pipe shows it: attribute sequences ESC [ ... m dropped, CR LF as LF.
std::string PlainLines(std::string_view text) {
  std::string plain;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\x1b') {
      size_t end = text.find('m', i);
      // A sequence without its closing m swallows the rest of the text. Sequences that end in
      // another letter must not be used in the usage lines: the search would run on to the next m.
      if (end == std::string_view::npos) break;
      i = end;
    } else if (text[i] != '\r') {
      plain += text[i];
    }
  }
  return plain;
}

// True when row 0 already shows the banner: a console of plain lines cannot rewrite a row in
// place, so it gets the banner once instead of before every message.
bool BannerAlreadyShown(Console& console) {
  // Must be the same text that ShowBanner writes, or the comparison never matches. It takes 73
  // cells plus the version, so an 80-column row leaves 7 for kVersionText; the loop below relies
  // on the banner fitting in one row.
  std::string banner = (BannerTitleAndVersion() + Sjis(kBannerByLine)).Bytes();
  // On the heap: a whole screen would take most of a small stack.
  const auto probe = std::make_unique<TextScreen>();
  PutTextAt(*probe, banner, 0, 0, attribute::kWhite);
  const TextScreen& shown = console.Screen();
  for (int x = 0; x < static_cast<int>(banner.size()); ++x) {
    // Only the characters count; a banner in another colour is still the banner.
    if (shown.at(x, 0).code != probe->at(x, 0).code) return false;
  }
  return true;
}

}  // namespace

Text BannerTitleAndVersion() {
  return Sjis(kBannerTitle) + Sjis(kVersionText) + Sjis(" ");
}

void ShowBanner(Console& console) {
  // An early return leaves the cursor where it was, so callers set it themselves afterwards.
  if (!console.KeepsScreen() && BannerAlreadyShown(console)) return;
  console.GotoXY(0, 0);
  console.PutString(BannerTitleAndVersion());
  console.PutString(Sjis(kBannerByLine) + Sjis("\r\n\r\n"));
}

void ShowUsage(Console& console) {
  // Clearing comes first, as it would wipe a banner written before it.
  console.ClearScreen();
  ShowBanner(console);
  for (std::string_view line : kUsageLines) console.PutString(Sjis(line));
}

std::string PlainUsageText() {
  std::string text = (BannerTitleAndVersion() + Sjis(kBannerByLine)).Bytes() + "\n\n";
  for (std::string_view line : kUsageLines) text += Sjis(PlainLines(line)).Bytes();
  return text;
}

void ClearMessageArea(Console& console) {
  TextScreen& screen = console.Screen();
  // Works on the screen's cells directly and does not move the cursor. Attributes are reset as
  // well as characters, so that no colour or blinking of the last message stays behind.
  FillAttributes(screen, 0, kMessageRow, kScreenColumns - 1, kLastMessageRow, attribute::kWhite);
  FillCharacters(screen, 0, kMessageRow, kScreenColumns - 1, kLastMessageRow, 0x0020);
}

void ShowFreshMessageScreen(Console& console) {
  ClearMessageArea(console);
  ShowBanner(console);
  // Has to follow ShowBanner, which leaves the cursor below the banner or, when it writes nothing,
  // wherever it was.
  console.GotoXY(0, kMessageRow);
}

void PauseForKey(bool keyWait, bool showMessages, Console& console, Keyboard& keyboard) {
  // Keys from a script answer questions, one line each; a pause would only eat one.
  if (!keyWait || keyboard.FromScript()) return;
  if (showMessages) console.PutString(Sjis("\x1b[5;33mHit Any Key !\x1b[m\r\n\r\n"));
  // The key is awaited even with messages off, when no prompt is shown; which key it was does not
  // matter.
  keyboard.ReadKey();
}

Text FilenameLine(std::string_view path) {
  // Ends in yellow and without a line end: the text that follows has to bring both its own
  // attribute and its line breaks, as NotConvertedMessage does.
  return Sjis("\x1b[37m   Filename : \x1b[33m") + SystemText(path);
}

Text NotConvertedMessage(const Catalogue& catalogue) {
  return Sjis("\r\n\r\n\x1b[m   ") + catalogue.Say("このファイルは変換しませんでした。") +
         Sjis("\r\n\r\n\r\n");
}

void ShowFileError(const FileError& error, FileAccess access, bool showMessages,
                   Services& services) {
  // Returns before anything touches the console, so a run without messages leaves the screen as it
  // is.
  if (!showMessages) {
    services.diagnostics << "fmwiden: cannot " << (access == FileAccess::kRead ? "read " : "write ")
                         << EscapedControls(error.path, services.nameEncoding) << ": "
                         << EscapedControls(error.reason, services.nameEncoding) << "\n";
    return;
  }
  ShowFreshMessageScreen(services.console);
  services.console.PutString(FilenameLine(error.path));
  // The translated sentence comes back as the two halves around %s, because the reason is system
  // text and needs SystemText, while the halves are converted with Sjis.
  auto [before, after] =
      services.catalogue.Around(access == FileAccess::kRead ? "ファイルが読めません（%s）"
                                                            : "ファイルに書き込めません（%s）");
  services.console.PutString(Sjis("\r\n\r\n\x1b[5;37m   ") + Sjis(before) +
                             SystemText(error.reason) + Sjis(after) + Sjis("\x1b[m\r\n\r\n\r\n"));
}

}  // namespace fmwiden

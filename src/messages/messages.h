// The banner, the usage text, the message area under the banner, the pause between files and the
// report of a file error: the routines every room above the console uses to talk to the user.
#pragma once

#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/file_system.h"
#include "platform/services.h"
#include "screen/keyboard.h"

namespace fmwiden {

// The banner's title and version, which the editor also shows in its frame (Shift-JIS).
Text BannerTitleAndVersion();

// Row 0: title, version and by-line, then an empty line. On a console of plain lines the banner
// is written once only.
void ShowBanner(Console& console);
// The usage text on a cleared screen, under the banner.
void ShowUsage(Console& console);
// The banner and the usage text as plain lines: LF line ends, no escape sequence (Shift-JIS).
std::string PlainUsageText();
// Rows 4 to 12 become white blanks.
void ClearMessageArea(Console& console);
// ClearMessageArea, ShowBanner and the cursor at column 0 of row 4, where every message starts.
void ShowFreshMessageScreen(Console& console);
// Between files of a batch: "Hit Any Key !" (with messages on) and one key; nothing without
// keyWait, nor when the keys come from a script.
void PauseForKey(bool keyWait, bool showMessages, Console& console, Keyboard& keyboard);

// "   Filename : " and the file's path: the first line of a message about one file.
Text FilenameLine(std::string_view path);
// The words for a file left unconverted.
Text NotConvertedMessage(const Catalogue& catalogue);

// A file that could not be read or written: the file's name and the system's reason, in the
// message area when messages are on, else on the diagnostic stream, so that /NM runs still say why
// they failed.
void ShowFileError(const FileError& error, FileAccess access, bool showMessages,
                   Services& services);

}  // namespace fmwiden

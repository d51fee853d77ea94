// How a run ends before its songs are converted, and what the user is shown then: the usage
// text, a bad output directory, the version, no file found, the editor left without converting.
// Each gives the run's exit code, which RunToEnd returns; the words come from `catalogue`.
#pragma once

#include <string>

#include "editor/editor.h"
#include "platform/console.h"
#include "settings/conversion_settings.h"
#include "settings/option_parser.h"
#include "text/catalogue.h"

namespace fmwiden {

// For an outcome other than kApplied: the usage text (255); the message of a bad output directory
// (7), shown whether messages are on or not, since the run cannot place its output; nothing for
// the version (103).
int EndForOption(OptionOutcome outcome, Console& console, const Catalogue& catalogue);

// For a result other than kEdited: the file's full name (settings.fileSpec), the reason the editor
// could not be shown where there is one, and that the file was not converted (2).
int EndForEditor(EditResult result, const ConversionSettings& settings, Console& console,
                 const Catalogue& catalogue);
// The same reason in plain English, for the line of standard error.
std::string EditorEndReason(EditResult result);

// Nothing matches the names given: said with messages on (6).
int EndForNoMatch(bool showMessages, Console& console, const Catalogue& catalogue);

}  // namespace fmwiden

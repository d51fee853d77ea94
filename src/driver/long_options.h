// The long options. --help and --version, which a user of this system types first, are answered
// before anything else on the command line is looked at, as plain text on standard output, and end
// with 0. --info, --json and --json-lines turn the run into reports on the song files. Any other
// token that begins with "--" is a mistyped long option and ends the run before anything is read.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "driver/song_report.h"
#include "text/charset.h"

namespace fmwiden {

enum class LongOption { kNone, kHelp, kVersion };

// The first --help or --version among the arguments, wherever it stands.
LongOption FindLongOption(const std::vector<std::string>& arguments);

// --help: a summary of today's use (the forms of the command, the common recipe, the output
// names, where the manual is), then the banner and the original usage text, then in English the
// options it does not list, the forms of the command, the long options and where the manual is;
// --version: the name, the version, what the program is, its copyright and licence. In the
// encoding of the terminal; `manual` says where the manual is (Platform::ManualReference).
std::string LongOptionText(LongOption option, Charset terminal, std::string_view manual);

// Writes the option's text to `out` and returns the exit code: 0, or 8 when it could not be
// written, which is said on `diagnostics`; a reader that has gone took what it wanted: 0.
int AnswerLongOption(LongOption option, Charset terminal, std::string_view manual,
                     std::ostream& out, std::ostream& diagnostics);

// --info reports on the song files instead of converting them; --json makes the reports one JSON
// document and --json-lines one JSON object per line; both imply --info. Nothing when none is
// given.
std::optional<ReportFormat> ReportFormatOf(const std::vector<std::string>& arguments);
// The arguments without --info, --json and --json-lines.
std::vector<std::string> WithoutReportOptions(const std::vector<std::string>& arguments);

// The first argument that begins with "--" and is none of the long options.
std::optional<std::string> FindUnknownLongOption(const std::vector<std::string>& arguments);
// What standard error says of it: "unknown option --infp (did you mean --info?)".
std::string UnknownLongOptionWarning(const std::string& option);

}  // namespace fmwiden

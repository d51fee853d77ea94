#include "driver/long_options.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

#include "driver/exit_status.h"
#include "messages/messages.h"
#include "messages/version.h"
#include "settings/option_table.h"

namespace fmwiden {
namespace {

constexpr std::string_view kInfoOption = "--info";
constexpr std::string_view kJsonOption = "--json";
constexpr std::string_view kJsonLinesOption = "--json-lines";

constexpr std::string_view kLongOptions[] = {"--help", "--version", kInfoOption, kJsonOption,
                                             kJsonLinesOption};

bool IsReportOption(std::string_view argument) {
  return argument == kInfoOption || argument == kJsonOption || argument == kJsonLinesOption;
}

char LowerCase(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Edits (a character put in, left out, changed, or two swapped) from one text to the other,
// without regard to case.
size_t EditDistance(std::string_view from, std::string_view to) {
  std::vector<std::vector<size_t>> d(from.size() + 1, std::vector<size_t>(to.size() + 1));
  for (size_t i = 0; i <= from.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= to.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= from.size(); ++i) {
    for (size_t j = 1; j <= to.size(); ++j) {
      const bool same = LowerCase(from[i - 1]) == LowerCase(to[j - 1]);
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (same ? 0 : 1)});
      if (i > 1 && j > 1 && LowerCase(from[i - 1]) == LowerCase(to[j - 2]) &&
          LowerCase(from[i - 2]) == LowerCase(to[j - 1])) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[from.size()][to.size()];
}

// The long option that the user most likely meant: the one before "=", or the nearest within two
// edits.
std::optional<std::string_view> NearestLongOption(std::string_view typed) {
  if (size_t equals = typed.find('='); equals != std::string_view::npos) {
    typed = typed.substr(0, equals);
  }
  std::optional<std::string_view> nearest;
  size_t least = 3;
  for (std::string_view option : kLongOptions) {
    if (size_t distance = EditDistance(typed, option); distance < least) {
      least = distance;
      nearest = option;
    }
  }
  return nearest;
}

// What --help shows first, before the original usage text: the command as it is used on this
// system, in today's English. The manual's place follows it.
constexpr std::string_view kHelpSummary =
    "Usage: fmwiden FILE... [OPTION...]\n"
    "       fmwiden --info [--json | --json-lines] FILE... [OPTION...]\n"
    "       fmwiden --help | --version\n"
    "Converts PC-9801 KIV songs for the OPNA chip: FM4-FM6 play delayed, detuned\n"
    "copies of chosen channels. The songs themselves are never changed.\n"
    "\n"
    "Convert every song of this folder into the folder out, which must exist (/P:\n"
    "without a question for each song):\n"
    "    fmwiden '*.KIV' /P /Oout\n"
    "Each output is named after its song with the first character replaced by _\n"
    "(SONG.KIV gives _ONG.KIV), or with /C under the extension .K86 (SONG.K86).\n"
    "\n"
    "Every option, response files, the editor's keys and the exit codes:\n"
    "    ";

// Leads into the original text, which the summary stands before.
constexpr std::string_view kHelpOriginalFollows =
    "\n"
    "The original program's usage text follows, then the options it does not list.\n"
    "\n";

// The forms of the command and the long options, after the options the usage text does not list.
constexpr std::string_view kHelpForms =
    "  An option may begin with - as well (-d-3 is /D-3), its letter in either case.\n"
    "  /D-4 gives -4, 4, 4: a value written with a minus hands on its opposite;\n"
    "  /D-4,-4,-4 sets all three to -4.\n"
    "\n"
    "  usage:  fmwiden filename [filename ...] [option ...]\n"
    "          fmwiden --info [--json | --json-lines] filename ... [option ...]\n"
    "          fmwiden --help | --version\n"
    "\n"
    "  --help       : Show this text\n"
    "  --version    : Show the version and the licence\n"
    "  --info       : Report what converting each song would do; convert nothing\n"
    "  --json       : The reports of --info as one JSON document, an array\n"
    "  --json-lines : The reports of --info as JSON, one object per line\n"
    "\n"
    "  Every option, response files, the editor's keys and the exit codes:\n";

// What --help adds to the original usage text, in English: the options the original does not
// list (from the options' table), the forms of the command on this system and the long options.
// Every line fits 80 columns.
std::string HelpAppendix() {
  constexpr size_t kNameColumn = 12;
  constexpr size_t kNameWidth = 12;
  std::string text = "\n  Options the text above does not list:\n";
  for (const OptionLetter& option : OptionLetters()) {
    if (option.help.empty()) continue;
    std::string name = option.Name();
    name.resize(std::max(name.size(), kNameWidth), ' ');
    text += std::string(kNameColumn, ' ') + name + ": ";
    for (char c : option.help) {
      text += c;
      if (c == '\n') text += std::string(kNameColumn + kNameWidth + 2, ' ');
    }
    text += "\n";
  }
  return text + std::string(kHelpForms);
}

// What --version adds to the name and the version, as GNU programs say it.
constexpr std::string_view kVersionAppendix =
    "Widens PC-9801 KIV songs from OPN to OPNA: FM4-FM6 play delayed, detuned\n"
    "copies of chosen channels.\n"
    "Copyright (C) 2026 the FMWIDEN authors.\n"
    "License MIT: <https://opensource.org/licenses/MIT>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

}  // namespace

LongOption FindLongOption(const std::vector<std::string>& arguments) {
  for (const std::string& argument : arguments) {
    if (argument == "--help") return LongOption::kHelp;
    if (argument == "--version") return LongOption::kVersion;
  }
  return LongOption::kNone;
}

std::string LongOptionText(LongOption option, Charset terminal, std::string_view manual) {
  std::string text;
  if (option == LongOption::kHelp) {
    text =
        std::string(kHelpSummary) + std::string(manual) + "\n" + std::string(kHelpOriginalFollows);
    std::string usage = PlainUsageText();
    text += terminal == Charset::kUtf8 ? SjisToUtf8(usage) : usage;
    text += HelpAppendix();
    text += "    ";
    text += manual;
    text += "\n";
  } else if (option == LongOption::kVersion) {
    text = "fmwiden " + std::string(kVersionText) + "\n" + std::string(kVersionAppendix);
  }
  return text;
}

int AnswerLongOption(LongOption option, Charset terminal, std::string_view manual,
                     std::ostream& out, std::ostream& diagnostics) {
  errno = 0;
  out << LongOptionText(option, terminal, manual);
  out.flush();
  int error = errno;
  // A reader that has gone (fmwiden --help | head -1) took what it wanted.
  if (out || error == EPIPE) return kExitOk;
  diagnostics << "fmwiden: cannot write standard output";
  if (error != 0) diagnostics << ": " << std::strerror(error);
  diagnostics << "\n";
  return kExitFileError;
}

// Wherever they stand: a look that turned into a conversion would write files nobody asked for.
// The last JSON form named wins.
std::optional<ReportFormat> ReportFormatOf(const std::vector<std::string>& arguments) {
  std::optional<ReportFormat> format;
  for (const std::string& argument : arguments) {
    if (argument == kJsonOption) format = ReportFormat::kJson;
    if (argument == kJsonLinesOption) format = ReportFormat::kJsonLines;
    if (argument == kInfoOption && !format) format = ReportFormat::kText;
  }
  return format;
}

std::vector<std::string> WithoutReportOptions(const std::vector<std::string>& arguments) {
  std::vector<std::string> rest;
  for (const std::string& argument : arguments) {
    if (!IsReportOption(argument)) rest.push_back(argument);
  }
  return rest;
}

std::optional<std::string> FindUnknownLongOption(const std::vector<std::string>& arguments) {
  for (const std::string& argument : arguments) {
    if (!argument.starts_with("--")) continue;
    if (std::find(std::begin(kLongOptions), std::end(kLongOptions), argument) ==
        std::end(kLongOptions)) {
      return argument;
    }
  }
  return std::nullopt;
}

std::string UnknownLongOptionWarning(const std::string& option) {
  std::string warning = "unknown option " + option;
  if (std::optional<std::string_view> meant = NearestLongOption(option)) {
    warning += " (did you mean " + std::string(*meant) + "?)";
  } else {
    warning += "; the long options are --help, --version, --info, --json and --json-lines";
  }
  return warning;
}

}  // namespace fmwiden

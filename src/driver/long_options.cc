#include "driver/long_options.h"

#include <cerrno>
#include <cstring>
#include <string_view>

#include "driver/exit_status.h"
#include "messages/messages.h"
#include "messages/version.h"

namespace fmwiden {
namespace {

constexpr std::string_view kInfoOption = "--info";
constexpr std::string_view kJsonOption = "--json";

// What --help adds to the original usage text, in English: the options the original does not
// list, the forms of the command on this system and the long options. Every line fits 80 columns.
constexpr std::string_view kHelpAppendix =
    "\n"
    "  Options the text above does not list:\n"
    "            /NM         : No messages; 86 data and songs above 65520 bytes\n"
    "                          are then refused, as nobody can be asked\n"
    "            /Q          : In the editor, ESC confirms like Return\n"
    "            /!          : End at once with exit code 103 (the version)\n"
    "            /?          : Show the usage text above\n"
    "  An option may begin with - as well (-d-3 is /D-3), its letter in either case.\n"
    "  /D-4 gives -4, 4, 4: a value written with a minus hands on its opposite;\n"
    "  /D-4,-4,-4 sets all three to -4.\n"
    "\n"
    "  usage:  fmwiden filename [filename ...] [option ...]\n"
    "          fmwiden --info [--json] filename [filename ...] [option ...]\n"
    "          fmwiden --help | --version\n"
    "\n"
    "  --help     : Show this text\n"
    "  --version  : Show the version and the licence\n"
    "  --info     : Report on each song what its conversion would do; convert nothing\n"
    "  --json     : The report of --info as JSON, one line per file\n"
    "\n"
    "  Every option, response files, the editor's keys and the exit codes:\n";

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
    std::string usage = PlainUsageText();
    text = terminal == Charset::kUtf8 ? SjisToUtf8(usage) : usage;
    text += kHelpAppendix;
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
  if (out) return kExitOk;
  int error = errno;
  diagnostics << "fmwiden: cannot write standard output";
  if (error != 0) diagnostics << ": " << std::strerror(error);
  diagnostics << "\n";
  return kExitFileError;
}

// Wherever they stand, past the 32nd argument too: a look that turned into a conversion would
// write files nobody asked for.
std::optional<ReportFormat> ReportFormatOf(const std::vector<std::string>& arguments) {
  bool info = false;
  bool json = false;
  for (const std::string& argument : arguments) {
    info = info || argument == kInfoOption;
    json = json || argument == kJsonOption;
  }
  if (json) return ReportFormat::kJson;
  if (info) return ReportFormat::kText;
  return std::nullopt;
}

std::vector<std::string> WithoutReportOptions(const std::vector<std::string>& arguments) {
  std::vector<std::string> rest;
  for (const std::string& argument : arguments) {
    if (argument != kInfoOption && argument != kJsonOption) rest.push_back(argument);
  }
  return rest;
}

}  // namespace fmwiden

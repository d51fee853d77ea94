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
    text +=
        "\n"
        "  --help     : Show this text\n"
        "  --version  : Show the version\n"
        "  --info     : Report on each song and what its conversion would do; convert nothing\n"
        "  --json     : The report of --info as JSON, one line per file\n"
        "\n"
        "  Every option, response files, the editor's keys and the exit codes: ";
    text += manual;
    text += "\n";
  } else if (option == LongOption::kVersion) {
    text = "fmwiden " + std::string(kVersionText) +
           "\n"
           "Widens PC-9801 KIV songs from OPN to OPNA: FM4-FM6 play delayed, detuned copies of "
           "chosen channels.\n";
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

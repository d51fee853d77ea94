// The program's entry in the browser: the page's worker calls these functions of the WebAssembly
// module. The songs and response files the user chose lie in a folder in memory; each call of
// RunProgram is one run of the program, as from a command line, with the page's console and
// keyboard (platform/web/page_console.h), and hands back what it said and its exit code.
#include <emscripten/emscripten.h>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "driver/program.h"
#include "messages/warnings.h"
#include "platform/memory/memory_file_system.h"
#include "platform/services.h"
#include "platform/web/page_console.h"
#include "settings/conversion_settings.h"
#include "settings/option_parser.h"
#include "settings/response_file.h"
#include "text/catalogue.h"
#include "text/paths.h"

namespace fmwiden {
namespace {

// The folder the page's files lie in, the current directory of every run.
constexpr const char* kFolder = "/songs";
// sysexits.h's EX_SOFTWARE, as the program on a command line answers a fault of its own.
constexpr int kExitInternalFault = 70;

std::unique_ptr<MemoryFileSystem> folder = std::make_unique<MemoryFileSystem>(kFolder);
Catalogue messages;
std::vector<uint8_t> fileBytes;
std::string answer;

// The tokens of a call: one a line, as the page splits what the user typed.
std::vector<std::string> Tokens(const char* lines) {
  std::vector<std::string> tokens;
  std::string_view rest(lines);
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    if (end != 0) tokens.emplace_back(rest.substr(0, end));
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return tokens;
}

std::string JsonString(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      out += "\\u00";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string JsonBool(bool value) {
  return value ? "true" : "false";
}

std::string SettingsJson(const ConversionSettings& settings) {
  std::string targets = "[";
  for (int t = 0; t < kTargetCount; ++t) {
    const TargetSettings& target = settings.targets[t];
    if (t > 0) targets += ",";
    targets += "{\"source\":" + std::to_string(target.source) +
               ",\"extendedFm\":" + JsonBool(target.extendedFm) +
               ",\"delay\":" + std::to_string(target.delay) +
               ",\"detune\":" + std::to_string(target.detune) +
               ",\"volume\":" + std::to_string(target.volume) + "}";
  }
  std::string voices = "[";
  for (size_t v = 0; v < settings.voiceMap.size(); ++v) {
    voices += (v > 0 ? "," : "") + std::to_string(settings.voiceMap[v]);
  }
  return "{\"targets\":" + targets + "],\"voiceMap\":" + voices +
         "],\"changeExtension\":" + JsonBool(settings.changeExtension) +
         ",\"confirm86Data\":" + JsonBool(settings.confirm86Data) +
         ",\"showMessages\":" + JsonBool(settings.showMessages) +
         ",\"writeResponseFile\":" + JsonBool(settings.writeResponseFile) + "}";
}

const char* OutcomeName(OptionOutcome outcome) {
  switch (outcome) {
    case OptionOutcome::kUsage:
      return "usage";
    case OptionOutcome::kVersion:
      return "version";
    case OptionOutcome::kBadOutputDirectory:
      return "badOutputDirectory";
    case OptionOutcome::kApplied:
      break;
  }
  return "applied";
}

}  // namespace
}  // namespace fmwiden

extern "C" {

// Empties the folder.
EMSCRIPTEN_KEEPALIVE void fw_clear() {
  fmwiden::folder = std::make_unique<fmwiden::MemoryFileSystem>(fmwiden::kFolder);
}

// Puts a file the user chose into the folder under its name.
EMSCRIPTEN_KEEPALIVE void fw_put(const char* name, const uint8_t* bytes, size_t size) {
  fmwiden::folder->AddFile(name, std::vector<uint8_t>(bytes, bytes + size));
}

// Chooses the language of the messages from the browser's languages, most wanted first, one a
// line ("ja", "en-GB"), as LANGUAGE chooses it on a command line.
EMSCRIPTEN_KEEPALIVE const char* fw_language(const char* languages) {
  std::string list;
  for (const std::string& language : fmwiden::Tokens(languages)) {
    std::string gettextName = language;
    for (char& c : gettextName) c = c == '-' ? '_' : c;
    list += (list.empty() ? "" : ":") + gettextName;
  }
  const std::string chosen = fmwiden::MessageLanguage(list, std::nullopt);
  fmwiden::messages = fmwiden::CatalogueFor(chosen);
  fmwiden::answer = chosen;
  return fmwiden::answer.c_str();
}

// One run of the program with these arguments (one a line). answers: the questions' answers in
// order, "Y" or "N" each; a question after them is answered N and noted ("asked", "question").
// Gives back, as JSON, the exit code, the console's lines, standard error and standard output.
EMSCRIPTEN_KEEPALIVE const char* fw_run(const char* arguments, const char* answers) {
  using namespace fmwiden;
  std::vector<bool> given;
  for (const char* a = answers; *a != '\0'; ++a) given.push_back(*a == 'Y' || *a == 'y');
  PageConsole console;
  AnsweringKeyboard keyboard(std::move(given), console);
  WarningLog warnings;
  std::ostringstream standardOutput;
  Services services{console, keyboard, *folder, warnings, Charset::kUtf8, messages};
  int exitCode = 0;
  std::string fault;
  try {
    exitCode = RunProgram(Tokens(arguments), {}, standardOutput, services);
  } catch (const std::bad_alloc&) {
    fault = "fmwiden: out of memory: the run needs more memory than the system gives it\n";
    exitCode = 8;
  } catch (const std::exception& error) {
    fault = std::string("fmwiden: internal fault: ") + error.what() + "\n";
    exitCode = kExitInternalFault;
  }
  console.Restore();
  answer = "{\"exitCode\":" + std::to_string(exitCode) +
           ",\"lines\":" + JsonString(console.Lines()) +
           ",\"diagnostics\":" + JsonString(warnings.HeldLines() + fault) +
           ",\"output\":" + JsonString(standardOutput.str()) +
           ",\"asked\":" + JsonBool(keyboard.AskedBeyondAnswers()) +
           ",\"question\":" + JsonString(keyboard.QuestionLines()) + "}";
  return answer.c_str();
}

// The settings that these option tokens (one a line) give, applied as on a command line, with the
// warnings they draw and the response file that /R would write for the song named (its name and
// extension as chosen; "FMWIDEN" without one).
EMSCRIPTEN_KEEPALIVE const char* fw_settings(const char* arguments, const char* songName) {
  using namespace fmwiden;
  ConversionSettings settings;
  WarningLog warnings;
  const SettingsServices services{*folder, warnings, Charset::kUtf8};
  OptionOutcome outcome = OptionOutcome::kApplied;
  for (const std::string& token : Tokens(arguments)) {
    if (!IsOptionToken(token, *folder)) {
      AddFileSpec(token, settings);
      continue;
    }
    outcome = ParseOption(token, settings, services);
    if (outcome != OptionOutcome::kApplied) break;
  }
  const std::string song = *songName != '\0' ? songName : "FMWIDEN";
  const SplitParts parts = SplitNativePath(song, Charset::kUtf8);
  answer = "{\"outcome\":" + JsonString(OutcomeName(outcome)) +
           ",\"warnings\":" + JsonString(warnings.HeldLines()) +
           ",\"settings\":" + SettingsJson(settings) +
           ",\"responseFileName\":" + JsonString(parts.name + ".RES") +
           ",\"responseFile\":" + JsonString(ResponseFileText(parts.name, parts.ext, settings)) +
           "}";
  return answer.c_str();
}

// The text of the program in the language chosen (its original, the key of the catalogue).
EMSCRIPTEN_KEEPALIVE const char* fw_translate(const char* original) {
  fmwiden::answer = fmwiden::messages.Translate(original);
  return fmwiden::answer.c_str();
}

// Loads the file at path (in the folder when relative) for fw_file_bytes; its size, or -1 when
// there is no such file.
EMSCRIPTEN_KEEPALIVE long fw_file(const char* path) {
  std::string absolute = path;
  if (absolute.empty() || absolute[0] != '/') absolute = std::string(fmwiden::kFolder) + "/" + path;
  const std::vector<uint8_t>* bytes = fmwiden::folder->File(absolute);
  if (bytes == nullptr) return -1;
  fmwiden::fileBytes = *bytes;
  return static_cast<long>(fmwiden::fileBytes.size());
}

EMSCRIPTEN_KEEPALIVE const uint8_t* fw_file_bytes() {
  return fmwiden::fileBytes.data();
}

}  // extern "C"

// The edges of the page in the browser (platform/web/): a run on them asks nothing of anyone, says
// in lines what a pipe would get, and takes the answers the page collected, so that the page can
// put a question to the user and run the song again with the answer.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "driver/exit_status.h"
#include "driver/program.h"
#include "messages/warnings.h"
#include "platform/memory/memory_file_system.h"
#include "platform/services.h"
#include "platform/web/page_console.h"
#include "support/song_bytes.h"
#include "support/temp_dir.h"

namespace fmwiden {
namespace {

struct PageRun {
  int exitCode;
  std::string lines;
  bool asked;
  std::string question;
  std::string diagnostics;
};

PageRun RunInPage(MemoryFileSystem& folder, const std::vector<std::string>& arguments,
                  std::vector<bool> answers = {}) {
  PageConsole console;
  AnsweringKeyboard keyboard(std::move(answers), console);
  WarningLog warnings;
  std::ostringstream output;
  Services services{console, keyboard, folder, warnings, Charset::kUtf8};
  const int exitCode = RunProgram(arguments, {}, output, services);
  console.Restore();
  return {exitCode, console.Lines(), keyboard.AskedBeyondAnswers(), keyboard.QuestionLines(),
          warnings.HeldLines()};
}

// 86 data, as the page gets it back from a user: the demo song's output under a name of its own.
MemoryFileSystem FolderWith86Data() {
  MemoryFileSystem folder("/songs");
  folder.AddFile("DEMO.KIV", testing::DemoSong());
  EXPECT_EQ(RunInPage(folder, {"DEMO.KIV"}).exitCode, kExitOk);
  folder.AddFile("AGAIN.KIV", *folder.File("_EMO.KIV"));
  return folder;
}

TEST(PageConsoleTest, AQuestionBeyondTheAnswersIsAnsweredNAndNoted) {
  MemoryFileSystem folder = FolderWith86Data();
  const PageRun unanswered = RunInPage(folder, {"AGAIN.KIV"});
  EXPECT_TRUE(unanswered.asked);
  EXPECT_EQ(unanswered.exitCode, kExitAlready86);
  EXPECT_EQ(folder.File("_GAIN.KIV"), nullptr);
  // The question as the console showed it when it was asked, and what the run said after N.
  EXPECT_NE(unanswered.question.find("それでも変換しますか"), std::string::npos);
  EXPECT_EQ(unanswered.question.find("このファイルは変換しませんでした"), std::string::npos);
  EXPECT_NE(unanswered.lines.find("このファイルは変換しませんでした"), std::string::npos);
  EXPECT_NE(unanswered.diagnostics.find("AGAIN.KIV: not converted: already 86 data; answered N"),
            std::string::npos);

  // Answered Y, the song converts as /X converts it.
  const PageRun answered = RunInPage(folder, {"AGAIN.KIV"}, {true});
  EXPECT_FALSE(answered.asked);
  EXPECT_EQ(answered.exitCode, kExitOk);
  ASSERT_NE(folder.File("_GAIN.KIV"), nullptr);
  const std::vector<uint8_t> yes = *folder.File("_GAIN.KIV");
  folder.Remove("_GAIN.KIV");
  EXPECT_EQ(RunInPage(folder, {"AGAIN.KIV", "/X"}).exitCode, kExitOk);
  EXPECT_EQ(*folder.File("_GAIN.KIV"), yes);
}

TEST(PageConsoleTest, ThePageHasLinesAndNoScreenForTheEditor) {
  MemoryFileSystem folder("/songs");
  folder.AddFile("DEMO.KIV", testing::DemoSong());
  const PageRun converted = RunInPage(folder, {"DEMO.KIV"});
  EXPECT_EQ(converted.lines.find('\x1b'), std::string::npos);
  EXPECT_NE(converted.lines.find(" Destination : /songs/_EMO.KIV\n"), std::string::npos);
  EXPECT_NE(converted.lines.find("８６データに変換しました\n"), std::string::npos);

  folder.Remove("_EMO.KIV");
  const PageRun edited = RunInPage(folder, {"DEMO.KIV", "/A"});
  EXPECT_FALSE(edited.asked);
  EXPECT_EQ(edited.exitCode, kExitNotConverted);
  EXPECT_EQ(folder.File("_EMO.KIV"), nullptr);
}

}  // namespace
}  // namespace fmwiden

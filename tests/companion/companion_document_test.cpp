// The companion text's document without its window: the question of unsaved changes
// through edits, saves, reloads and failed writes, and what its saves write.

#include "companion/companion_document.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>
#include <memory>
#include <optional>

#include "fakes/scripted_dialogs.h"
#include "fakes/scripted_transport.h"
#include "program/program.h"
#include "support/qt_printers.h"
#include "support/temp_env.h"

using namespace Qt::StringLiterals;

namespace sonelka {
namespace {

using platform::MsgAnswer;
using platform::TextEncoding;
using testing::ScriptedDialogs;

// A program without windows whose current text is folder/Song.txt.
struct Desk {
  // Does by hand what start-up would do: makes the data folders, sets both current paths, then
  // loads the text. The paths must be set before LoadCompanionText(), which reads the file they
  // name.
  explicit Desk(const QByteArray& bytes) {
    auto scripted = std::make_unique<ScriptedDialogs>();
    // The plain pointer is taken before ownership moves into the services. It stays usable for as
    // long as the program lives.
    dialogs = scripted.get();
    ProgramServices services;
    services.dialogs = std::move(scripted);
    services.transport = std::make_unique<testing::ScriptedTransport>();
    program = std::make_unique<Program>(std::move(services));
    program->DataFolder = folder.makeFolder(u"data"_s) + u'/';
    program->ListCacheFolder = folder.makeFolder(u"data/DIRLIST"_s) + u'/';
    program->CurrentWavePath = folder.write(u"music/Song.wav"_s, {});
    program->CurrentTextPath = folder.write(u"music/Song.txt"_s, bytes);
    document = std::make_unique<CompanionDocument>(*program);
    document->LoadCompanionText();
  }
  QByteArray file() const { return testing::readAll(program->CurrentTextPath); }
  // Lets a test make saves fail by taking the write permission away. This works for an ordinary
  // user only, since root may write whatever the mode says.
  void setFileMode(mode_t mode) const {
    ::chmod(QFile::encodeName(program->CurrentTextPath).constData(), mode);
  }
  bool marked() const { return document->caption().endsWith(kModifiedMarker); }

  // Members are destroyed in reverse order, so the document goes before the program it was built
  // on, and the folder with the files goes last. Keep this order when adding members.
  testing::TempFolder folder;
  ScriptedDialogs* dialogs = nullptr;
  std::unique_ptr<Program> program;
  std::unique_ptr<CompanionDocument> document;
};

// One thing a user or the file system does between two looks at the document; the table below
// strings them together.
enum class Step { Type, Undo, Save, Reload, ReopenInGb18030, Question, Lock, Unlock };

// Type and Undo hand over the whole new text, as the window does not exist here. Type appends one
// '!' and Undo cuts one character off the end, so an Undo takes back exactly one Type.
void take(Desk& desk, Step step) {
  CompanionDocument& document = *desk.document;
  switch (step) {
    case Step::Type:
      document.wordsChanged(document.text() + u'!');
      break;
    case Step::Undo:
      document.wordsChanged(document.text().chopped(1));
      break;
    case Step::Save:
      document.saveOnRequest();
      break;
    case Step::Reload:
      document.LoadCompanionText();
      break;
    case Step::ReopenInGb18030:
      document.reopenIn(TextEncoding::Gb18030);
      break;
    case Step::Question:
      // The answer comes from the dialogs' scripted list, which therefore has to be filled before
      // this step.
      document.ConfirmSaveText();
      break;
    case Step::Lock:
      desk.setFileMode(0444);
      break;
    case Step::Unlock:
      desk.setFileMode(0644);
      break;
  }
}

// What the steps leave: TextModified and the caption's marker (Unsaved), the marker
// alone, or nothing.
enum class Left { Nothing, Unsaved, Marker };

TEST(CompanionDocument, WhatIsLeftToSaveAfterEachStep) {
  using enum Step;
  // Short names keep the table rows readable next to the steps.
  constexpr MsgAnswer Yes = MsgAnswer::Yes, No = MsgAnswer::No;
  // The file holds "one\r\n" at first.
  const struct {
    const char* name;
    QList<Step> steps;
    // Given out in the order the questions come.
    QList<MsgAnswer> answers;
    Left left;
    // The words carry no final line break, while the file does: "one!" in the document is
    // "one!\r\n" once saved.
    QString words;
    QByteArray file;
    // Counts questions and messages alike. A requested save that fails shows one box with no
    // answer scripted, and Yes to the question comes to two although the write succeeds.
    int boxes;
  } cases[] = {
      {"typed", {Type}, {}, Left::Unsaved, u"one!"_s, "one\r\n", 0},
      {"typed, undone", {Type, Undo}, {}, Left::Nothing, u"one"_s, "one\r\n", 0},
      {"typed, saved", {Type, Save}, {}, Left::Nothing, u"one!"_s, "one!\r\n", 0},
      {"saved, undone", {Type, Save, Undo}, {}, Left::Unsaved, u"one"_s, "one!\r\n", 0},
      {"saved, undone, saved", {Type, Save, Undo, Save}, {}, Left::Nothing, u"one"_s, "one\r\n", 0},
      {"typed, reloaded", {Type, Reload}, {}, Left::Nothing, u"one"_s, "one\r\n", 0},
      {"typed, reopen refused", {Type, ReopenInGb18030}, {No}, Left::Unsaved, u"one!"_s, "one\r\n", 1},
      {"typed, reopened", {Type, ReopenInGb18030}, {Yes}, Left::Nothing, u"one"_s, "one\r\n", 1},
      {"reopened unchanged, unasked", {ReopenInGb18030}, {}, Left::Nothing, u"one"_s, "one\r\n", 0},
      {"a failed write", {Type, Lock, Save}, {}, Left::Unsaved, u"one!"_s, "one\r\n", 1},
      {"failed, saved", {Type, Lock, Save, Unlock, Save}, {}, Left::Nothing, u"one!"_s, "one!\r\n", 1},
      // The answer stands for the words, the marker for the file, until a load.
      {"No to the question", {Type, Question}, {No}, Left::Marker, u"one!"_s, "one\r\n", 1},
      {"No, then undone", {Type, Question, Undo}, {No}, Left::Nothing, u"one"_s, "one\r\n", 1},
      {"No, then typed on", {Type, Question, Type}, {No}, Left::Unsaved, u"one!!"_s, "one\r\n", 1},
      {"Yes to the question", {Type, Question}, {Yes}, Left::Nothing, u"one!"_s, "one!\r\n", 2},
      {"nothing typed, no question", {Question}, {}, Left::Nothing, u"one"_s, "one\r\n", 0},
      {"failed, asked", {Type, Lock, Question}, {Yes, No}, Left::Marker, u"one!"_s, "one\r\n", 3},
  };
  // A new Desk for each row, so file modes, answers and saved bytes do not carry over to the next
  // one.
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    Desk desk("one\r\n");
    // Fixes the common starting point: the final line break is not part of the words, and the
    // caption has no marker yet.
    ASSERT_EQ(desk.document->text(), u"one"_s);
    ASSERT_EQ(desk.document->caption(), u"Song.txt"_s);
    desk.dialogs->answers = row.answers;
    for (const Step step : row.steps) take(desk, step);
    // The flag and the marker are checked apart because they can differ. After Type and a No,
    // TextModified is false while the caption is still marked, since the file does not hold
    // "one!". Typing on sets the flag again.
    EXPECT_EQ(desk.program->TextModified, row.left == Left::Unsaved);
    EXPECT_EQ(desk.marked(), row.left != Left::Nothing) << desk.document->caption().toStdString();
    EXPECT_EQ(desk.document->text(), row.words);
    EXPECT_EQ(desk.file(), row.file);
    EXPECT_EQ(desk.dialogs->shown.size(), row.boxes) << desk.dialogs->texts().join(u" / "_s).toStdString();
  }
}

// Two lines in each encoding, the first of characters beyond ASCII.
TEST(CompanionDocument, AnUnchangedTextAndAnEditTakenBackWriteTheBytesRead) {
  // The rows mix "\n", "\r\n" and "\r" and have no break at the end, so a save has to keep the
  // kind of line break it read and must not add a last one.
  const struct {
    const char* name;
    // The UTF-16 rows state their length, because the zero bytes inside would otherwise end the
    // literal.
    QByteArray bytes;
    std::optional<TextEncoding> asked;  // read as guessed when unset
    // Can differ from what was asked: a byte order mark decides over the request, so asking for
    // Utf16Le on a file that begins with FE FF gives Utf16BeWithBom.
    TextEncoding encoding;
  } cases[] = {
      {"UTF-8", "\xE6\xAD\x8C\xE8\xA9\x9E\nx", {}, TextEncoding::Utf8},
      {"UTF-8 with BOM", "\xEF\xBB\xBF\xE6\xAD\x8C\xE8\xA9\x9E\r\nx", {}, TextEncoding::Utf8WithBom},
      {"CP932", "\x89\xCC\x8E\x8C\r\nx", {}, TextEncoding::Cp932},
      {"EUC-JP", "\xB2\xCE\xBB\xEC\r\nx", {}, TextEncoding::EucJp},
      {"EUC-JIS-2004", "\xAE\xA1\xA4\xCB\xB2\xCE\xA4\xA6\r\nx", {}, TextEncoding::EucJis2004},
      {"Shift_JIS-2004", "\x87\x9F\x82\xC9\x89\xCC\x82\xA4\rx", {}, TextEncoding::ShiftJis2004},
      {"ISO-2022-JP", "\x1B$B2N;l\x1B(B\r\nx", {}, TextEncoding::Iso2022Jp},
      {"GB18030", "\xB8\xE8\xB4\xCA\r\nx", TextEncoding::Gb18030, TextEncoding::Gb18030},
      {"Big5", "\xBA\x71\xB5\xFC\r\nx", TextEncoding::Big5, TextEncoding::Big5},
      {"EUC-KR", "\xB0\xA1\xBB\xE7\r\nx", TextEncoding::EucKr, TextEncoding::EucKr},
      {"UTF-16 without a BOM", QByteArray("\x4C\x6B\x5E\x8A\r\0\n\0x\0", 10), TextEncoding::Utf16Le,
       TextEncoding::Utf16Le},
      {"UTF-16 little-endian with a BOM", QByteArray("\xFF\xFE\x4C\x6B\x5E\x8A\n\0x\0", 10),
       TextEncoding::Utf16Le, TextEncoding::Utf16LeWithBom},
      {"UTF-16 big-endian with a BOM", QByteArray("\xFE\xFF\x6B\x4C\x8A\x5E\0\r\0x", 10),
       TextEncoding::Utf16Le, TextEncoding::Utf16BeWithBom},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    Desk desk(row.bytes);
    // Nothing has been typed yet, so reopening asks no question, and the check for no boxes at the
    // end can hold for these rows too.
    if (row.asked) desk.document->reopenIn(*row.asked);
    ASSERT_EQ(desk.document->encoding(), row.encoding);
    const QString words = desk.document->text();

    desk.document->saveOnRequest();
    EXPECT_EQ(desk.file(), row.bytes) << "unchanged";

    // In the ISO-2022-JP row the '!' lands between the two escape sequences, so the text has to
    // leave the double-byte set and come back to it. Taking the '!' out must leave no trace of
    // that.
    desk.document->wordsChanged(words.left(1) + u'!' + words.mid(1));  // between two codes
    desk.document->saveOnRequest();
    // Proves that the edited text reached the file. Without it the last comparison would also pass
    // if neither save had written anything.
    ASSERT_NE(desk.file(), row.bytes);
    desk.document->wordsChanged(words);
    desk.document->saveOnRequest();
    EXPECT_EQ(desk.file(), row.bytes) << "an edit saved and taken back";
    EXPECT_FALSE(desk.program->TextModified);
    EXPECT_TRUE(desk.dialogs->shown.isEmpty()) << desk.dialogs->texts().join(u" / "_s).toStdString();
  }
}

}  // namespace
}  // namespace sonelka

/*
 * Checks that text typed but not saved survives when the desktop ends the program. Each test
 * starts a program on a temporary music folder with its text window open, types, and then has the
 * session end it, either at rest or from inside an open box. What counts afterwards is on disk:
 * the user's file unchanged and one recovery copy holding the typed text. The same folder is
 * started again where the report about that copy is tested, and the list of shown boxes begins
 * anew with each start.
 */
#include "app/desktop_session.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QPointer>
#include <QTest>
#include <functional>

#include "companion/companion_fixture.h"
#include "companion/companion_text.h"
#include "program/program.h"

namespace sonelka {
namespace {

using namespace Qt::StringLiterals;
using platform::MsgAnswer;
using testing::CompanionFolder;

const QByteArray kLyrics = "一行目\r\n二行目";

// QDir matches names without regard to case here, so "*a.txt" also finds a copy of "a.TXT". The
// leading star stands for whatever the copy's name puts before the file's own.
QStringList recoveryCopies(CompanionFolder& music, const QString& pattern) {
  return QDir(music.fixture.home.dataFolder() + u"/recovered"_s).entryList({pattern}, QDir::Files);
}

QString recoveryFolder(CompanionFolder& music) { return music.fixture.home.dataFolder() + u"/recovered"_s; }

// The desktop ends the program while the user has typed into the text: nobody can be
// asked, so the words go to a recovery copy the next start names.
TEST(DesktopSession, UnsavedTextOutlivesTheDesktopEndingTheProgram) {
  CompanionFolder music({{u"Song.wav"_s, {}}, {u"Song.txt"_s, kLyrics}}, {u"TxtList.Show=-1"_s});
  music.start();
  ASSERT_TRUE(music.text().isVisible());
  music.caretToEnd();
  music.type(u"と三行目"_s);
  platform::SingleInstance noMeeting{QString()};
  {
    // The handlers are declared first and so outlive the session; both are gone before the program
    // is started again below.
    platform::TerminationSignals handlers;
    DesktopSession session(music.program(), noMeeting, handlers);
    session.endForDesktop();
  }
  EXPECT_TRUE(music.program().ended());
  EXPECT_TRUE(music.dialogs().shown.isEmpty()) << music.dialogs().texts().join(u'|').toStdString();
  EXPECT_EQ(music.read(u"Song.txt"_s), kLyrics) << "the user's file is left as they saved it";
  EXPECT_EQ(music.fixture.setting(u"TxtList.Show"_s), u"-1"_s) << "the shut-down of File > End ran";

  const QStringList copies = recoveryCopies(music, u"*Song.txt"_s);
  ASSERT_EQ(copies.size(), 1) << QDir(recoveryFolder(music)).entryList().join(u' ').toStdString();
  const QString copy = recoveryFolder(music) + u'/' + copies[0];
  // The typed words follow the old text directly, with its CR LF kept and no line end added.
  EXPECT_EQ(testing::readAll(copy), "一行目\r\n二行目と三行目");

  // The second start gives the report and the third gives none, so having told the user is
  // remembered across starts.
  music.start();
  ASSERT_EQ(music.dialogs().shown.size(), 1);
  EXPECT_TRUE(music.dialogs().shown[0].text.contains(copy));
  music.start();
  EXPECT_TRUE(music.dialogs().shown.isEmpty()) << "the user is told once";
}

// The copy is what a save would have written, in the text's own encoding; only a
// character that encoding cannot hold sends it to UTF-8, and a byte that could not be
// read stays even then.
TEST(DesktopSession, TheRecoveryCopyHoldsWhatASaveWouldWrite) {
  // The last field is the exact content expected after one character is typed at the end. In the
  // second row it lands before the last line end, "one夜" and then CR LF, not after it. In the
  // third row the byte 0x80 stays as it is between characters that have become UTF-8.
  const struct {
    const char* name;
    QByteArray text;
    QString typed;
    QByteArray copy;
  } cases[] = {
      {"CP932 with a byte it does not hold", "\x89\xCC\x80\x8E\x8C", u"夜"_s, "\x89\xCC\x80\x8E\x8C\x96\xE9"},
      {"a last line end", "one\r\n", u"夜"_s, "one\xE5\xA4\x9C\r\n"},
      {"a character CP932 cannot hold", "\x89\xCC\x80\x8E\x8C", u"😀"_s,
       "\xE6\xAD\x8C\x80\xE8\xA9\x9E\xF0\x9F\x98\x80"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    CompanionFolder music({{u"Song.wav"_s, {}}, {u"Song.txt"_s, row.text}}, {u"TxtList.Show=-1"_s});
    music.start();
    music.caretToEnd();
    music.text().text1->insertPlainText(row.typed);
    platform::SingleInstance noMeeting{QString()};
    {
      platform::TerminationSignals handlers;
      DesktopSession(music.program(), noMeeting, handlers).endForDesktop();
    }
    const QStringList copies = recoveryCopies(music, u"*Song.txt"_s);
    ASSERT_EQ(copies.size(), 1) << QDir(recoveryFolder(music)).entryList().join(u' ').toStdString();
    EXPECT_EQ(testing::readAll(recoveryFolder(music) + u'/' + copies[0]), row.copy);
    EXPECT_EQ(music.read(u"Song.txt"_s), row.text);
  }
}

// The desktop ends the program while a box is up and the text is unsaved: the box goes
// with its default, the program ends as File > End does unattended, and the words are
// in the recovery copy.
TEST(DesktopSession, EndingWhileABoxIsUpKeepsTheUnsavedText) {
  // One byte over the limit, which makes File > End answer with a notice instead of saving.
  const QByteArray large(kCompanionTextLimit + 1, 'a');
  const struct {
    const char* name;
    QByteArray text;
    bool readOnly;
    QList<MsgAnswer> answers;
    std::function<void(CompanionFolder&)> showBox;
  } cases[] = {
      {"File > End's question",
       "old",
       false,
       {},
       [](CompanionFolder& music) { music.program().form<PlaylistWindow>().MN_END->trigger(); }},
      {"a double-click's question",
       "old",
       false,
       {},
       [](CompanionFolder& music) {
         music.names().setListIndex(1);
         QTest::mouseDClick(music.names().viewport(), Qt::LeftButton, {},
                            music.names().entryRect(1).center());
       }},
      {"the text window's close question",
       "old",
       false,
       {},
       [](CompanionFolder& music) { music.text().close(); }},
      {"a failed Ctrl+S's message", "old", true, {}, [](CompanionFolder& music) { music.key(Qt::Key_S); }},
      {"a failed save's message after Yes at File > End",
       "old",
       true,
       {MsgAnswer::Yes},
       [](CompanionFolder& music) { music.program().form<PlaylistWindow>().MN_END->trigger(); }},
      {"the notice that a text is too large to save",
       large,
       false,
       {},
       [](CompanionFolder& music) { music.program().form<PlaylistWindow>().MN_END->trigger(); }},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    CompanionFolder music({{u"a.wav"_s, {}}, {u"b.wav"_s, {}}, {u"a.TXT"_s, row.text}},
                          {u"TxtList.Show=-1"_s});
    music.fixture.answers = row.answers;
    music.start();
    ASSERT_TRUE(music.text().isVisible());
    music.fixture.transport().setMode(platform::TransportMode::Playing);  // a click alone loads nothing
    music.caretToEnd();
    music.type(u"x"_s);
    // Done after the start and the typing, so the text loads and is edited normally and only the
    // save fails.
    ASSERT_EQ(::chmod(QFile::encodeName(music.path(u"a.TXT"_s)).constData(), row.readOnly ? 0444 : 0644), 0);

    platform::SingleInstance noMeeting{QString()};
    platform::TerminationSignals handlers;
    DesktopSession session(music.program(), noMeeting, handlers);
    const QPointer<TextWindow> window(&music.text());
    // Stays -1 if no box opens, so that a row whose action shows nothing cannot pass unnoticed.
    int boxesBefore = -1;
    music.dialogs().whileNextBoxOpen = [&] {
      // The open box is already in the list, so the count after it has closed must be the same.
      boxesBefore = static_cast<int>(music.dialogs().shown.size());
      // Called from within the box's own event loop: the code that opened the box is still waiting
      // on it, so the program's end is waited for below with pumpUntil rather than expected at
      // once.
      session.endForDesktop();
      // The box's own loop goes on until the box has closed, deleting what was let go.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      EXPECT_FALSE(window.isNull()) << "a window was deleted while its box was still up";
    };
    row.showBox(music);
    ASSERT_NE(boxesBefore, -1) << "no box came up";
    EXPECT_TRUE(music.dialogs().closedForDesktop);
    EXPECT_TRUE(testing::pumpUntil([&] { return music.program().ended(); })) << "the program still runs";
    EXPECT_EQ(music.dialogs().shown.size(), boxesBefore)
        << "a box came after the desktop had ended the program: "
        << music.dialogs().texts().join(u'|').toStdString();
    EXPECT_EQ(music.read(u"a.TXT"_s), row.text);

    const QStringList copies = recoveryCopies(music, u"*a.txt"_s);
    ASSERT_EQ(copies.size(), 1) << QDir(recoveryFolder(music)).entryList().join(u' ').toStdString();
    const QByteArray kept = testing::readAll(recoveryFolder(music) + u'/' + copies[0]);
    // For "old" this is 3 + 1 = 4 bytes. The oversized text counts only up to the limit, so its
    // copy has the limit's bytes plus the typed one.
    EXPECT_EQ(kept.size(), std::min<qsizetype>(row.text.size(), kCompanionTextLimit) + 1);
    EXPECT_TRUE(kept.endsWith("x"));
  }
}

// A box the start-up shows and the desktop closes was never read: it comes again.
TEST(DesktopSession, TheRecoveryReportClosedByTheDesktopComesAgain) {
  CompanionFolder music({{u"Song.wav"_s, {}}, {u"Song.txt"_s, kLyrics}}, {u"TxtList.Show=-1"_s});
  music.start();
  music.type(u"x"_s);
  {
    platform::SingleInstance noMeeting{QString()};
    platform::TerminationSignals handlers;
    DesktopSession(music.program(), noMeeting, handlers).endForDesktop();
  }
  // The copy has to exist first; without it the starts below would have nothing to report.
  ASSERT_EQ(recoveryCopies(music, u"*Song.txt"_s).size(), 1);

  // Here the desktop's end is played by becomeUnattended alone, while the report box of the second
  // start is up.
  music.fixture.whileFirstBoxOpen = [](Program& program) { program.becomeUnattended(); };
  music.start();
  ASSERT_EQ(music.dialogs().shown.size(), 1);
  music.start();
  ASSERT_EQ(music.dialogs().shown.size(), 1) << "the report the desktop closed is given again";
  EXPECT_TRUE(music.dialogs().shown[0].text.contains(u"Song.txt"_s));
}

}  // namespace
}  // namespace sonelka

// Timed companion texts in the text window: the line being sung lit up and kept in view,
// Ctrl+T stamping the caret's line, Ctrl+G playing from it, and .LRC companions.

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QWheelEvent>

#include "companion/companion_fixture.h"
#include "companion/timed_line_follower.h"
#include "options/options_dialog.h"
#include "platform/toolkit/lit_text_edit.h"
#include "playback/player.h"

using namespace Qt::StringLiterals;

namespace sonelka {
namespace {

using platform::TransportButton;
using platform::TransportMode;
using testing::CompanionFolder;
using testing::pumpUntil;

// "歌の題名", "一行目", "二行目", "間奏", "繰り返し" in CP932, as iconv -f UTF-8 -t CP932 writes them.
const QByteArray kTitleCp932("\x89\xCC\x82\xCC\x91\xE8\x96\xBC");
const QByteArray kFirstCp932("\x88\xEA\x8D\x73\x96\xDA");
const QByteArray kSecondCp932("\x93\xF1\x8D\x73\x96\xDA");
const QByteArray kInterludeCp932("\x8A\xD4\x91\x74");
const QByteArray kRefrainCp932("\x8C\x4A\x82\xE8\x95\xD4\x82\xB5");

// Lines 0 and 1 are ID tags, 4 has no time, 5 is sung twice.
const QByteArray kSongCp932 = "[ti:" + kTitleCp932 + "]\r\n[ar:someone]\r\n[00:00.20]" + kFirstCp932 +
                              "\r\n[00:00.40]" + kSecondCp932 + "\r\n" + kInterludeCp932 +
                              "\r\n[00:01.00][00:02.00]" + kRefrainCp932;

// Lines count from 0 as text blocks do, and lit() is -1 when no line is lit. The accessors go
// through the running program at each call, so they show the present state and need start() to
// have run.
struct TimedFolder : CompanionFolder {
  using CompanionFolder::CompanionFolder;

  // setPosition() on this transport moves only the sound, and the follower learns of it from its
  // own timer or from the next key that asks for the position. Tests of the timer therefore use it
  // instead of seek().
  testing::ScriptedTransport& mci() { return fixture.transport(); }
  TimedLineFollower& follower() { return text().follower(); }
  int lit() { return follower().litLine(); }
  QString description() { return text().text1->accessibleDescription(); }
  // Counts the rows the box really paints as lit, apart from the line the follower believes is
  // lit, so that a row left painted after a stop would show.
  qsizetype litRows() { return text().text1->litRows().size(); }
  void press(TransportButton button) { mci().pressButton(button); }
  // Goes through the player, which has the follower look up the line before the call returns.
  // Checks may follow a seek without pumping events.
  void seek(qint64 ms) { program().player().seekTo(ms); }
  // A cursor made from a block stands at the block's start with nothing selected, so this also
  // drops any selection.
  void caretToLine(int line) {
    text().text1->setTextCursor(QTextCursor(text().text1->document()->findBlockByNumber(line)));
  }
  QString line(int number) { return text().text1->document()->findBlockByNumber(number).text(); }
};

TEST(TimedText, TheLineHeardIsLitAndItsWordsDescribeTheBox) {
  TimedFolder music({{u"Song.wav"_s, {}}, {u"Song.TXT"_s, kSongCp932}});
  music.start();
  ASSERT_EQ(music.mci().mode(), TransportMode::Stopped);
  EXPECT_EQ(music.lit(), -1);
  EXPECT_FALSE(music.follower().waitingForNextTag());

  music.press(TransportButton::Play);
  EXPECT_EQ(music.lit(), -1);  // nothing before the first tag
  EXPECT_EQ(music.description(), QString());
  EXPECT_TRUE(music.follower().waitingForNextTag());

  music.mci().setPosition(200);  // the sound reaches the first tag: the timer finds it
  EXPECT_TRUE(pumpUntil([&] { return music.lit() == 2; }));
  EXPECT_EQ(music.description(), u"一行目"_s);
  EXPECT_EQ(music.litRows(), 1);

  music.seek(1500);
  EXPECT_EQ(music.lit(), 5);
  EXPECT_EQ(music.description(), u"繰り返し"_s);
  music.seek(450);
  EXPECT_EQ(music.lit(), 3);

  // A pause keeps the line and its description but ends the wait for the next tag, since the
  // position no longer moves. The second press resumes and must start the wait again.
  music.press(TransportButton::Pause);
  EXPECT_EQ(music.lit(), 3);
  EXPECT_EQ(music.description(), u"二行目"_s);
  EXPECT_FALSE(music.follower().waitingForNextTag());
  music.press(TransportButton::Pause);
  EXPECT_TRUE(music.follower().waitingForNextTag());

  music.press(TransportButton::Stop);
  EXPECT_EQ(music.lit(), -1);
  EXPECT_EQ(music.description(), QString());
  EXPECT_EQ(music.litRows(), 0);
  EXPECT_FALSE(music.follower().waitingForNextTag());

  music.press(TransportButton::Play);  // from the start, where the Stop button left it
  EXPECT_EQ(music.lit(), -1);
  music.seek(450);
  EXPECT_EQ(music.lit(), 3);
  music.seek(2100);
  EXPECT_EQ(music.lit(), 5);  // the second tag of the line sung twice
  // 100 ms is before the first tag at 200, so the light goes out even though the song still plays.
  music.seek(100);
  EXPECT_EQ(music.lit(), -1);
  EXPECT_EQ(music.description(), QString());
}

TEST(TimedText, AnotherTrackClearsTheLine) {
  const struct {
    const char* name;
    QMap<QString, QByteArray> files;
    QStringList settings;
    // The line number, or -1 for none. In the first case B's timed line is number 1 while A's was
    // 0, so a line left over from A can't pass for B's.
    int litInTheNext;  // at 0.5 s of the next track
  } cases[] = {
      {"the next track has a timed text",
       {{u"A.wav"_s, {}}, {u"A.txt"_s, "[00:00.10]a"}, {u"B.wav"_s, {}}, {u"B.txt"_s, "x\n[00:00.10]b"}},
       {},
       1},
      {"the next track has no text",
       {{u"A.wav"_s, {}}, {u"A.txt"_s, "[00:00.10]a"}, {u"B.wav"_s, {}}},
       {},
       -1},
      {"the hidden window keeps the last track's text",
       {{u"A.wav"_s, {}}, {u"A.txt"_s, "[00:00.10]a"}, {u"B.wav"_s, {}}, {u"B.txt"_s, "[00:00.10]b"}},
       {u"TextAuto=False"_s, u"TxtList.Show=-1"_s},
       -1},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    TimedFolder music(row.files, row.settings);
    music.start();
    music.press(TransportButton::Play);
    music.seek(500);
    ASSERT_EQ(music.lit(), 0);
    // Only the hidden-window case has settings. The window is hidden after A's line was lit, so
    // the box still holds A's words when B starts, and they must not be lit by B's position.
    if (!row.settings.isEmpty()) music.text().hide();

    // A's natural end: the player goes on to B.
    music.mci().setMode(TransportMode::Stopped);
    // The device is put in the stopped mode before the message, as the player finds it when a
    // track has run out by itself.
    music.mci().fireCompletion(platform::completion_code::kSuccessful);
    ASSERT_EQ(music.mci().fileName(), music.path(u"B.wav"_s));
    ASSERT_EQ(music.mci().mode(), TransportMode::Playing);
    // Checked before any seek: B has only just begun and its tag is at 100 ms, so a line lit here
    // could only come from A.
    EXPECT_EQ(music.lit(), -1);
    EXPECT_EQ(music.description(), QString());
    music.seek(500);
    EXPECT_EQ(music.lit(), row.litInTheNext);
  }
}

// A tag counts only at the head of a line, so the one after "two" is just words, and neither the
// offset line nor "[1:2]" makes a text timed.
TEST(TimedText, APlainTextIsLeftAsItWas) {
  const struct {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"plain words", "one\r\ntwo [00:01.00]\r\nthree"},
      {"ID tags and an offset only", "[ar:someone]\r\n[offset:+100]\r\n[1:2]words"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    TimedFolder music({{u"Song.wav"_s, {}}, {u"Song.txt"_s, row.bytes}});
    music.start();
    music.press(TransportButton::Play);
    // 1000 ms is the very time named in the middle of the second line, where a tag wrongly taken
    // as timing would light it.
    music.seek(1000);
    music.seek(50000);
    EXPECT_EQ(music.lit(), -1);
    EXPECT_EQ(music.litRows(), 0);
    EXPECT_EQ(music.description(), QString());
    // While a timed text plays, the follower waits for its next tag. No wait here shows that no
    // tag was found at all, even one later than the positions tried.
    EXPECT_FALSE(music.follower().waitingForNextTag());
    EXPECT_FALSE(music.program().TextModified);
  }
}

TEST(TimedText, TheLightLeavesCaretSelectionAndMarkerAlone) {
  TimedFolder music({{u"Song.wav"_s, {}}, {u"Song.TXT"_s, kSongCp932}});
  music.start();
  music.press(TransportButton::Play);
  music.key(Qt::Key_A);  // the select-all toggle
  // textCursor() gives a copy, so anchor and position can be compared with the box's after the
  // light has moved. Lighting a line by moving the box's own cursor would change both, and the
  // select-all toggle could not give the caret back.
  const QTextCursor before = music.text().text1->textCursor();
  ASSERT_TRUE(before.hasSelection());
  music.seek(1500);
  ASSERT_EQ(music.lit(), 5);
  EXPECT_EQ(music.text().text1->textCursor().anchor(), before.anchor());
  EXPECT_EQ(music.text().text1->textCursor().position(), before.position());
  EXPECT_FALSE(music.program().TextModified);
  EXPECT_EQ(music.text().windowTitle(), u"Song.TXT"_s);
  music.key(Qt::Key_A);  // gives the caret back
  EXPECT_FALSE(music.text().text1->textCursor().hasSelection());
}

TEST(TimedText, TheLitLineIsLitAcrossTheWholeBox) {
  TimedFolder music({{u"Song.wav"_s, {}}, {u"Song.TXT"_s, kSongCp932}});
  music.start();
  music.press(TransportButton::Play);
  music.seek(450);
  ASSERT_EQ(music.lit(), 3);
  QPlainTextEdit& box = *music.text().text1;
  // The image is in device pixels while cursorRect() is in the widget's units. The row's y is
  // therefore multiplied by the pixel ratio below, but the image's own width is not.
  const QImage shown = box.viewport()->grab().toImage();
  const auto rightEdgeOf = [&](int line) {
    const QRect row = box.cursorRect(QTextCursor(box.document()->findBlockByNumber(line)));
    // Three pixels from the right edge is beyond these short lines, so the pixel is the row's
    // background and not part of a letter.
    return shown.pixelColor(shown.width() - 3, qRound(row.center().y() * shown.devicePixelRatio())).name();
  };
  EXPECT_EQ(rightEdgeOf(3), box.palette().highlight().color().name());
  EXPECT_EQ(rightEdgeOf(2), box.palette().base().color().name());
}

TEST(TimedText, AnUnchangedSaveWritesTheBytesItReadWithAndWithoutTheLight) {
  const struct {
    const char* name;
    QByteArray bytes;
    // The description leaves out the tags and the blanks around the words: " words " in the second
    // case is read out as "words".
    QString words;  // of the line at 1.5 s
  } cases[] = {
      {"CP932, CR LF", kSongCp932, u"繰り返し"_s},
      {"UTF-8, LF", "[ti:t]\n[00:00.50]\xE6\xAD\x8C\xE8\xA9\x9E\n[00:01.20] words \n[00:09.00]last",
       u"words"_s},
      {"UTF-8 with BOM, CR", "\xEF\xBB\xBF[00:01.00]one\r[00:03.00]two", u"one"_s},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    TimedFolder music({{u"Song.wav"_s, {}}, {u"Song.lrc"_s, row.bytes}});
    music.start();
    music.press(TransportButton::Play);
    music.seek(1500);
    EXPECT_EQ(music.description(), row.words);
    music.key(Qt::Key_S);
    EXPECT_EQ(music.read(u"Song.lrc"_s), row.bytes);
    music.press(TransportButton::Stop);
    ASSERT_EQ(music.litRows(), 0);
    // With the file gone, the second read can only find what the second save wrote, not bytes left
    // by the first. It also shows that saving writes the file even when nothing was changed.
    QFile::remove(music.path(u"Song.lrc"_s));
    music.key(Qt::Key_S);
    EXPECT_EQ(music.read(u"Song.lrc"_s), row.bytes);
  }
}

// 200 lines, line n sung at n tenths of a second, in a box showing about a dozen of them.
struct LongSong : TimedFolder {
  static QByteArray lines() {
    QByteArray text;
    for (int n = 0; n < 200; ++n)
      text += QStringLiteral("[00:%1.%2]line %3\r\n")
                  .arg(n / 10, 2, 10, QChar(u'0'))
                  .arg(n % 10 * 10, 2, 10, QChar(u'0'))
                  .arg(n)
                  .toLatin1();
    return text;
  }
  // The window is sized after start(), when its box exists, and the clock is replaced before any
  // test touches the box. The clock holds this object's address, so a LongSong must stay where it
  // was made.
  LongSong() : TimedFolder({{u"Song.wav"_s, {}}, {u"Song.txt"_s, lines()}}) {
    start();
    text().resize(400, 12 * text().text1->fontMetrics().lineSpacing());
    follower().setClock([this] { return now; });
    press(TransportButton::Play);
  }
  // A QPlainTextEdit's vertical bar counts lines and not pixels, which is why its value can be
  // compared with a line number.
  QScrollBar& bar() { return *text().text1->verticalScrollBar(); }
  // Whole rows only: the division drops a row that is partly cut off at the bottom.
  int rows() { return text().text1->viewport()->height() / text().text1->fontMetrics().lineSpacing(); }
  // The top row that puts the line in the middle of the rows shown.
  int topCentring(int line) { return std::clamp(line - rows() / 2, 0, bar().maximum()); }

  // The follower's clock in milliseconds, moved on by hand, so that the five seconds pass without
  // waiting and can be tested to the millisecond.
  qint64 now = 100000;
};

TEST(TimedText, TheLitLineIsKeptInTheMiddleUnlessTheUserTouchedTheBoxInTheLast5s) {
  const struct {
    const char* name;
    // Each touch may scroll the box itself, so the test reads the bar after it and expects that
    // value to stay.
    std::function<void(LongSong&)> touch;
  } cases[] = {
      {"a wheel turn",
       [](LongSong& song) {
         QWidget* view = song.text().text1->viewport();
         QWheelEvent wheel(QPointF(5, 5), view->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120),
                           Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
         QApplication::sendEvent(view, &wheel);
       }},
      {"a click", [](LongSong& song) { QTest::mouseClick(song.text().text1->viewport(), Qt::LeftButton); }},
      {"a key", [](LongSong& song) { QTest::keyClick(song.text().text1, Qt::Key_Down); }},
      {"the scroll bar",
       [](LongSong& song) { song.bar().triggerAction(QAbstractSlider::SliderPageStepSub); }},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    LongSong song;
    // In a box of very few rows, the middle and the top would be nearly the same place and the
    // checks would prove little.
    ASSERT_GT(song.rows(), 3);
    song.seek(15000);
    ASSERT_EQ(song.lit(), 150);
    EXPECT_EQ(song.bar().value(), song.topCentring(150));

    row.touch(song);
    const int left = song.bar().value();
    // The light still follows the song while the user has the box; only the scrolling waits.
    song.seek(6000);
    EXPECT_EQ(song.lit(), 60);
    EXPECT_EQ(song.bar().value(), left);
    // One millisecond short of the limit still holds the box back, and the single millisecond
    // added below releases it. The seeks in between don't count as touches, or the time would
    // start again.
    song.now += TimedLineFollower::kHandsOffMs - 1;
    song.seek(7000);
    EXPECT_EQ(song.bar().value(), left);
    song.now += 1;
    song.seek(8000);
    EXPECT_EQ(song.bar().value(), song.topCentring(80));
    song.seek(8100);
    EXPECT_EQ(song.bar().value(), song.topCentring(81));
    song.seek(9500);
    EXPECT_EQ(song.bar().value(), song.topCentring(95));
    song.seek(19900);  // the last line: as far as the box scrolls
    EXPECT_EQ(song.bar().value(), song.bar().maximum());
  }
}

// One press stamps a line and goes to the start of the next, so a whole text can be timed by
// pressing the key as each line is heard.
TEST(TimedText, CtrlTStampsTheCaretLineWithThePositionHeard) {
  const QByteArray first("\x88\xEA"), second("\x93\xF1"), third("\x8E\x4F");  // 一, 二, 三 in CP932
  TimedFolder music(
      {{u"Song.wav"_s, {}}, {u"Song.txt"_s, first + "\r\n[00:01.00]" + second + "\r\n" + third}});
  music.start();
  music.key(Qt::Key_T);  // nothing plays
  EXPECT_EQ(music.dialogs().beeps, 1);
  EXPECT_EQ(music.text().text(), u"一\n[00:01.00]二\n三"_s);
  EXPECT_FALSE(music.program().TextModified);

  music.press(TransportButton::Play);
  music.mci().setPosition(12345);
  music.key(Qt::Key_T);
  // Hundredths are cut, not rounded: 12345 ms is written as 12.34. The tag is then never later
  // than the position heard, so the stamped line lights up at once.
  EXPECT_EQ(music.line(0), u"[00:12.34]一"_s);
  EXPECT_EQ(music.text().text1->textCursor().blockNumber(), 1);
  EXPECT_EQ(music.text().text1->textCursor().positionInBlock(), 0);
  EXPECT_TRUE(music.program().TextModified);
  EXPECT_EQ(music.text().windowTitle(), u"Song.txt :#Modify#:"_s);
  EXPECT_EQ(music.lit(), 0);

  music.mci().setPosition(15000);
  music.key(Qt::Key_T);
  EXPECT_EQ(music.line(1), u"[00:15.00]二"_s);  // its first tag replaced
  music.mci().setPosition(61004);
  music.key(Qt::Key_T);
  EXPECT_EQ(music.line(2), u"[01:01.00]三"_s);
  EXPECT_TRUE(music.text().text1->textCursor().atEnd());  // the last line has no next one
  EXPECT_EQ(music.lit(), 2);
  // Still the one beep from before playing; stamping the last line, where the caret can go no
  // further, is no refusal.
  EXPECT_EQ(music.dialogs().beeps, 1);

  music.key(Qt::Key_S);
  EXPECT_EQ(music.read(u"Song.txt"_s),
            "[00:12.34]" + first + "\r\n[00:15.00]" + second + "\r\n[01:01.00]" + third);
  EXPECT_EQ(music.text().windowTitle(), u"Song.txt"_s);
}

TEST(TimedText, CtrlTTakesTheStampingLeadOff) {
  const struct {
    // The lead is taken from the position and the result cut to hundredths: 12345 - 250 = 12095
    // gives 12.09. 20000 counts as 9999, leaving 2346 and so 2.34. A negative or empty lead counts
    // as 0.
    QString lead;  // as the options dialog holds it
    QString line;
  } cases[] = {
      {u"250"_s, u"[00:12.09]words"_s},   {u"1,000"_s, u"[00:11.34]words"_s},
      {u"20000"_s, u"[00:02.34]words"_s},  // at most 9,999 ms
      {u"-300"_s, u"[00:12.34]words"_s},   // never after the moment heard
      {u""_s, u"[00:12.34]words"_s},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.lead.toStdString());
    TimedFolder music({{u"Song.wav"_s, {}}, {u"Song.txt"_s, "words"}});
    music.start();
    // Set after the start, so the key must read the field when it is pressed.
    music.program().form<OptionsDialog>().TXT_STAMP_LEAD->setText(row.lead);
    music.press(TransportButton::Play);
    music.mci().setPosition(12345);
    music.key(Qt::Key_T);
    EXPECT_EQ(music.line(0), row.line);
  }
  TimedFolder early({{u"Song.wav"_s, {}}, {u"Song.txt"_s, "words"}});
  early.start();
  early.program().form<OptionsDialog>().TXT_STAMP_LEAD->setText(u"500"_s);
  early.press(TransportButton::Play);
  early.mci().setPosition(200);
  early.key(Qt::Key_T);
  EXPECT_EQ(early.line(0), u"[00:00.00]words"_s);  // never before the start
}

TEST(TimedText, CtrlTIsRefusedWhenTheTextWouldPassTheSizeLimit) {
  const struct {
    const char* name;
    qsizetype size;  // the text's; the tag adds 10 bytes
    bool stamped;
  } cases[] = {
      {"up to the limit", kCompanionTextLimit - 10, true},
      {"a byte past it", kCompanionTextLimit - 9, false},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    // Each letter is one byte in the file, so the characters in the box and the bytes on disk can
    // be counted alike.
    const QByteArray words(row.size, 'a');
    TimedFolder music({{u"Song.wav"_s, {}}, {u"Song.txt"_s, words}});
    music.start();
    music.press(TransportButton::Play);
    music.mci().setPosition(12345);
    music.key(Qt::Key_T);
    EXPECT_EQ(music.line(0).startsWith(u"[00:12.34]"_s), row.stamped);
    // A refusal leaves the text unmodified, and the save further down then writes the size that
    // was read.
    EXPECT_EQ(music.program().TextModified, row.stamped);
    const QStringList expectedBoxes =
        row.stamped
            ? QStringList()
            : QStringList{u"時刻を入れると「Song.txt」が 64512 バイトを超えるため、入れられません。"_s};
    EXPECT_EQ(music.dialogs().texts(), expectedBoxes);
    music.key(Qt::Key_S);
    EXPECT_EQ(music.read(u"Song.txt"_s).size(), row.stamped ? kCompanionTextLimit : row.size);
  }
}

// With an offset, a line is heard at its tag less the offset. To be lit at 1000 ms under +500 it
// needs the tag 1500, hence 1.50 and not 1.00.
TEST(TimedText, CtrlTUnderAnOffsetWritesTheTagThatLightsTheLineNow) {
  TimedFolder music({{u"Song.wav"_s, {}}, {u"Song.txt"_s, "[offset:+500]\r\nwords"}});
  music.start();
  music.press(TransportButton::Play);
  music.mci().setPosition(1000);
  music.caretToLine(1);
  music.key(Qt::Key_T);
  EXPECT_EQ(music.line(1), u"[00:01.50]words"_s);
  EXPECT_EQ(music.lit(), 1);
}

TEST(TimedText, CtrlGPlaysFromTheCaretLinesFirstTag) {
  TimedFolder music(
      {{u"Song.wav"_s, {}}, {u"Song.txt"_s, "[offset:+500]\r\n[00:12.00][00:40.00]x\r\nplain"}});
  music.start();
  ASSERT_EQ(music.mci().mode(), TransportMode::Stopped);
  music.caretToLine(1);
  music.key(Qt::Key_G);
  EXPECT_EQ(music.mci().mode(), TransportMode::Playing);
  // The first tag less the offset: 12000 - 500. The line's second tag, at 40 s, plays no part.
  EXPECT_EQ(music.mci().position(), 11500);
  EXPECT_EQ(music.lit(), 1);
  EXPECT_EQ(music.player().lblWaveSec->text().left(5), u"0:11/"_s);

  music.seek(30000);
  // From a pause the key must start the sound again as well as move it.
  music.press(TransportButton::Pause);
  music.key(Qt::Key_G);
  EXPECT_EQ(music.mci().mode(), TransportMode::Playing);
  EXPECT_EQ(music.mci().position(), 11500);

  music.caretToLine(2);
  music.key(Qt::Key_G);
  EXPECT_EQ(music.dialogs().beeps, 1);
  // A line without a tag gives no place to play from, so the position stays as it was.
  EXPECT_EQ(music.mci().position(), 11500);
  EXPECT_TRUE(music.dialogs().shown.isEmpty());  // no save question on the way
}

// What a follower should show at t, worked out line by line from a hand-made table.
struct ModelLine {
  QList<qint64> tags;  // as written
  // Each word tag as written and how many characters are sung from it on; before the
  // first, lead characters.
  qsizetype lead = 0;
  // Characters are counted from the start of the line as the box shows it, tags included. A word's
  // count thus ends where the next word tag begins, or at the line's end for the last word.
  QList<std::pair<qint64, qsizetype>> words;
  QString spoken;  // the line's words for the description
};

// lines and sung run side by side: sung[i] belongs to lines[i].
struct ModelShows {
  QList<int> lines;
  QList<qsizetype> sung;  // -1: the whole line, lit without word tags
  QString description;
};

ModelShows modelAt(const QMap<int, ModelLine>& model, qint64 offset, qint64 t) {
  const auto heard = [&](qint64 tag) { return std::max<qint64>(tag - offset, 0); };
  std::optional<qint64> last;
  for (const ModelLine& line : model) {
    for (const qint64 tag : line.tags) {
      if (heard(tag) <= t && (!last || heard(tag) > *last)) last = heard(tag);
    }
  }
  ModelShows shows;
  QStringList spoken;
  for (auto line = model.cbegin(); line != model.cend(); ++line) {
    // Adding the offset back gives the tag as written. This needs tags no smaller than the offset,
    // since a time held at 0 would not lead back to its tag.
    if (!last || !line->tags.contains(*last + offset)) continue;
    shows.lines << line.key();
    qsizetype sung = line->words.isEmpty() ? -1 : line->lead;
    for (const auto& [tag, to] : line->words) {
      if (heard(tag) <= t) sung = to;
    }
    shows.sung << sung;
    spoken << line->spoken;
  }
  shows.description = spoken.join(u'\n');
  return shows;
}

// What the box shows of a line: the characters lit strong, -1 for the whole row, -2 for
// a row not lit.
qsizetype sungShown(platform::LitTextEdit& box, int line) {
  const QTextBlock block = box.document()->findBlockByNumber(line);
  for (const platform::LitTextEdit::LitRow& row : box.litRows()) {
    // A block's length includes its line end, so one less is the number of characters; a strong
    // part reaching beyond the words is held to that.
    if (row.block == line) return row.strong < 0 ? -1 : std::min<qsizetype>(row.strong, block.length() - 1);
  }
  return -2;
}

TEST(TimedText, TheFollowerShowsWhatAModelOfLinesAndWordsSaysAtEveryMoment) {
  const QStringList text = {
      u"[ti:model]"_s,
      u"[offset:+200]"_s,
      u"[00:01.00]<00:01.00>one <00:01.40>two <00:01.80>three"_s,
      u"[00:01.00]一 二 三"_s,  // its translation, sung with it
      u"plain words"_s,
      u"[00:02:50]colon tag"_s,
      u"[00:03.00][00:05.00]<00:03.00>a<00:03.30>b"_s,  // sung twice, words timed the first time
      u"[00:04.00] lead <00:04.50>tail"_s,
  };
  const auto at = [&](int line, const QString& what) { return text[line].indexOf(what); };
  const QMap<int, ModelLine> model = {
      {2,
       {{1000},
        0,
        {{1000, at(2, u"<00:01.40>"_s)}, {1400, at(2, u"<00:01.80>"_s)}, {1800, text[2].size()}},
        u"one two three"_s}},
      {3, {{1000}, 0, {}, u"一 二 三"_s}},
      {5, {{2500}, 0, {}, u"colon tag"_s}},
      {6, {{3000, 5000}, 0, {{3000, at(6, u"<00:03.30>"_s)}, {3300, text[6].size()}}, u"ab"_s}},
      {7, {{4000}, at(7, u"<"_s), {{4500, text[7].size()}}, u"lead tail"_s}},
  };
  TimedFolder music({{u"Song.wav"_s, {}}, {u"Song.lrc"_s, text.join(u"\r\n"_s).toUtf8()}});
  music.start();
  music.press(TransportButton::Play);
  platform::LitTextEdit& box = *music.text().text1;
  // Less the offset, the changes fall at 800, 1200, 1600, 2300, 2800, 3100, 3800, 4300 and 4800.
  // These are multiples of 50, so each is tried exactly on time and one step before.
  for (qint64 t = 0; t <= 6000; t += 50) {
    SCOPED_TRACE(t);
    music.seek(t);
    const ModelShows expected = modelAt(model, 200, t);
    // Ends the test on a mismatch, because the strong parts below are looked up for the expected
    // lines.
    ASSERT_EQ(music.follower().litLines(), expected.lines);
    QList<qsizetype> sung;
    for (const int line : expected.lines) sung << sungShown(box, line);
    EXPECT_EQ(sung, expected.sung);
    EXPECT_EQ(music.description(), expected.description);
  }
  // Between seeks the timer finds the next word tag.
  music.seek(1150);
  // With the offset of 200 the second word is due at 1200, so at 1150 only the first is strong.
  ASSERT_EQ(sungShown(box, 2), at(2, u"<00:01.40>"_s));
  music.mci().setPosition(1200);
  EXPECT_TRUE(pumpUntil([&] { return sungShown(box, 2) == at(2, u"<00:01.80>"_s); }));
}

// The colour most of the pixels of the row between x from and to have.
QString mostOfRow(const QImage& image, int y, int from, int to) {
  // Letters cover part of the background, so one pixel could mislead and the most frequent colour
  // is taken. An empty range gives an empty name.
  QMap<QString, int> counts;
  for (int x = from; x < to; ++x) ++counts[image.pixelColor(x, y).name()];
  QString most;
  for (auto count = counts.cbegin(); count != counts.cend(); ++count) {
    if (most.isEmpty() || count.value() > counts[most]) most = count.key();
  }
  return most;
}

TEST(TimedText, AWordTaggedLineIsStrongAsFarAsItIsSungAndLightBeyond) {
  const QString line = u"[00:00.10]<00:00.10>aaaa <00:00.50>bbbb"_s;
  TimedFolder music({{u"Song.wav"_s, {}}, {u"Song.lrc"_s, "x\r\n" + line.toUtf8()}});
  music.start();
  music.press(TransportButton::Play);
  QPlainTextEdit& box = *music.text().text1;
  const QTextBlock block = box.document()->findBlockByNumber(1);
  const auto xOf = [&](qsizetype column) {
    QTextCursor cursor(block);
    cursor.setPosition(block.position() + static_cast<int>(column));
    return box.cursorRect(cursor).x();
  };
  const QString strong = box.palette().highlight().color().name();
  const QString base = box.palette().base().color().name();
  // The strong part ends where the second word's tag begins, as the tags themselves are shown in
  // the box.
  const qsizetype sungEnd = line.indexOf(u"<00:00.50>"_s);

  music.seek(200);
  QImage shown = box.viewport()->grab().toImage();
  // The positions below come from cursorRect() and are used directly as pixels of the image, which
  // is right only at a ratio of 1.
  ASSERT_EQ(shown.devicePixelRatio(), 1.0);
  const int y = box.cursorRect(QTextCursor(block)).center().y();
  EXPECT_EQ(mostOfRow(shown, y, xOf(0), xOf(sungEnd)), strong);
  // The background beyond the last character serves as the sample of the light colour. It must
  // differ from both the strong and the plain one before the unsung word is compared with it.
  const QString light = mostOfRow(shown, y, xOf(line.size()) + 4, shown.width() - 2);
  EXPECT_NE(light, strong);
  EXPECT_NE(light, base);
  EXPECT_EQ(mostOfRow(shown, y, xOf(sungEnd) + 2, xOf(line.size())), light);

  music.seek(600);  // the last word: all the words are strong, the rest of the row light
  shown = box.viewport()->grab().toImage();
  EXPECT_EQ(mostOfRow(shown, y, xOf(0), xOf(line.size())), strong);
  EXPECT_EQ(mostOfRow(shown, y, xOf(line.size()) + 4, shown.width() - 2), light);
}

TEST(TimedText, CtrlShiftLeftAndRightMoveTheTimingByATenthKeptInTheOffsetLine) {
  const struct {
    const char* name;
    QByteArray bytes;
    QList<Qt::Key> keys;
    QString firstLines;  // the text's lines up to its first timed one
    // Left adds 100 to the offset and so makes lines come earlier; Right takes 100 off. In the
    // first case 1000 - 100 = 900 is past at 950, and the new top line pushes the timed one from 1
    // to 2. In the third, 900 + 100 = 1000 is still to come.
    int litAt950;
  } cases[] = {
      {"no offset line: one at the top",
       "[ar:a]\r\n[00:01.00]x",
       {Qt::Key_Left},
       u"[offset:+100]\n[ar:a]\n[00:01.00]x"_s,
       2},
      {"an offset grows",
       "[ar:a]\r\n[offset:+500] note\r\n[00:01.40]x",
       {Qt::Key_Left},
       u"[ar:a]\n[offset:+600] note\n[00:01.40]x"_s,
       2},
      {"later, past zero",
       "[offset:+100]\r\n[00:00.90]x",
       {Qt::Key_Right, Qt::Key_Right},
       u"[offset:-100]\n[00:00.90]x"_s,
       -1},
      {"there and back",
       "[offset:-40]\r\n[00:00.90]x",
       {Qt::Key_Right, Qt::Key_Left},
       u"[offset:-40]\n[00:00.90]x"_s,
       1},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    TimedFolder music({{u"Song.wav"_s, {}}, {u"Song.lrc"_s, row.bytes}});
    music.start();
    music.press(TransportButton::Play);
    music.seek(950);
    music.press(TransportButton::Pause);
    music.caretToEnd();
    const int caret = music.text().text1->textCursor().position();
    for (const Qt::Key key : row.keys) music.key(key, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(music.text().text(), row.firstLines);
    EXPECT_EQ(music.lit(), row.litAt950);  // at once, while paused
    EXPECT_FALSE(music.text().text1->textCursor().hasSelection());
    // The caret was at the end and must stay with its text: a new offset line at the top moves it
    // on by 14, its 13 characters and one line end. The CRs are removed because the box counts a
    // line end as one character.
    EXPECT_EQ(music.text().text1->textCursor().position() - caret,
              music.text().text().size() - QString::fromUtf8(row.bytes).remove(u'\r').size());
    // Moved back to where it was, the text is the file's again, with nothing to save.
    EXPECT_EQ(music.program().TextModified, row.firstLines != QString::fromUtf8(row.bytes).remove(u'\r'));
    music.key(Qt::Key_S);
    EXPECT_EQ(music.read(u"Song.lrc"_s), row.firstLines.toUtf8().replace("\n", "\r\n"));
  }

  // With an offset line but no timed line, the key only beeps and leaves the offset at +100.
  TimedFolder plain({{u"Song.wav"_s, {}}, {u"Song.txt"_s, "[offset:+100]\r\nno time"}});
  plain.start();
  plain.key(Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(plain.dialogs().beeps, 1);
  EXPECT_EQ(plain.text().text(), u"[offset:+100]\nno time"_s);
  EXPECT_FALSE(plain.program().TextModified);
}

TEST(TimedText, CtrlShiftLeftIsRefusedWhenTheTextWouldPassTheSizeLimit) {
  const QByteArray timed = "[00:01.00]";
  const struct {
    const char* name;
    QByteArray head;
    // The limit is on the bytes of the file, so a line end counts as two here although it is one
    // character in the box. In the last case +900 would become +1000, a single digit more than a
    // full file can take.
    qsizetype size;  // the file's
    bool nudged;
  } cases[] = {
      // A new offset line adds "[offset:+100]" and a CR LF: 15 bytes.
      {"a new line up to the limit", timed, kCompanionTextLimit - 15, true},
      {"a new line a byte past it", timed, kCompanionTextLimit - 14, false},
      {"a longer offset a byte past it", "[offset:+900]\r\n" + timed, kCompanionTextLimit, false},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    // The filling follows the tag on the same line, so the file has exactly the row's size and
    // still a timed line to move.
    const QByteArray bytes = row.head + QByteArray(row.size - row.head.size(), 'a');
    TimedFolder music({{u"Song.wav"_s, {}}, {u"Song.txt"_s, bytes}});
    music.start();
    music.press(TransportButton::Play);
    music.key(Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(music.program().TextModified, row.nudged);
    const QStringList expectedBoxes =
        row.nudged ? QStringList()
                   : QStringList{u"時刻をずらすと「Song.txt」が 64512 バイトを超えるため、ずらせません。"_s};
    EXPECT_EQ(music.dialogs().texts(), expectedBoxes);
    music.key(Qt::Key_S);
    EXPECT_EQ(music.read(u"Song.txt"_s).size(), row.nudged ? kCompanionTextLimit : row.size);
  }
}

TEST(TimedText, AnLrcIsTheCompanionTextAfterTxtAndDoc) {
  const struct {
    const char* name;
    QStringList companions;
    QString text;
  } cases[] = {
      {"LRC alone", {u"Song.lrc"_s}, u"Song.lrc"_s},
      {"letter case on disk", {u"SONG.Lrc"_s}, u"SONG.Lrc"_s},
      {"TXT before LRC", {u"Song.lrc"_s, u"song.TXT"_s}, u"song.TXT"_s},
      {"DOC before LRC", {u"Song.LRC"_s, u"Song.doc"_s}, u"Song.doc"_s},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    QMap<QString, QByteArray> files{{u"Song.wav"_s, {}}};
    // The companions all hold the same words, so only the path and the title can tell which one
    // was taken.
    for (const QString& name : row.companions) files.insert(name, "[00:01.00]x");
    TimedFolder music(files);
    music.start();
    EXPECT_EQ(music.program().CurrentTextPath, music.path(row.text));
    EXPECT_EQ(music.text().windowTitle(), row.text);

    music.text().hide();
    PlayerWindow::setBold(music.player().CMD_Text, false);
    // The path is cleared so that the one found at the start can't satisfy the check after the
    // click.
    music.program().CurrentTextPath.clear();
    music.player().CMD_Text->click();  // the Text button looks the same way
    EXPECT_EQ(music.program().CurrentTextPath, music.path(row.text));
  }
}

}  // namespace
}  // namespace sonelka

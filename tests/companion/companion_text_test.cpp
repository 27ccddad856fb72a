/*
 * Checks how the bytes of a companion text become what the text window shows.
 * companionTextFromFile takes the bytes that were read and the size of the whole file, so a file
 * read only in part can be tried beside one read in full. The last test turns to captions, which
 * carry a marker while the text is modified.
 */
#include "companion/companion_text.h"

#include <gtest/gtest.h>

#include "support/qt_printers.h"

using namespace Qt::StringLiterals;

namespace sonelka {
namespace {

using platform::LineEnd;
using platform::TextEncoding;

// Passes the bytes' own size as the file's size, which stands for a file read whole.
CompanionText fromBytes(const QByteArray& bytes) { return companionTextFromFile(bytes, bytes.size()); }

struct LoadCase {
  const char* name;
  QByteArray bytes;
  QString text;
  TextEncoding encoding;
  LineEnd lineEnd;
};

TEST(CompanionText, LoadsLinesAsTheWindowShowsThem) {
  // Text without a line end, such as the empty file, reports CrLf. Spaces go only at the very end:
  // those after "lyrics" are inside the text and stay. The CP932 bytes begin with 0x89, which
  // cannot start a UTF-8 character.
  const LoadCase cases[] = {
      {"two CR LF lines keep one line end between them", "one\r\ntwo\r\n", u"one\ntwo"_s, TextEncoding::Utf8,
       LineEnd::CrLf},
      {"only the last line end goes", "one\r\n\r\n", u"one\n"_s, TextEncoding::Utf8, LineEnd::CrLf},
      {"LF lines", "a\nb\n", u"a\nb"_s, TextEncoding::Utf8, LineEnd::Lf},
      {"CR lines", "a\rb", u"a\nb"_s, TextEncoding::Utf8, LineEnd::Cr},
      {"trailing spaces of the text go", "lyrics  \r\nend   ", u"lyrics  \nend"_s, TextEncoding::Utf8,
       LineEnd::CrLf},
      {"tabs and ideographic spaces stay", "end\t\xE3\x80\x80", u"end\t\u3000"_s, TextEncoding::Utf8,
       LineEnd::CrLf},
      {"empty file", "", QString(), TextEncoding::Utf8, LineEnd::CrLf},
      {"BOM", "\xEF\xBB\xBFhi\r\n", u"hi"_s, TextEncoding::Utf8WithBom, LineEnd::CrLf},
      {"CP932", "\x89\xCC\x8E\x8C\r\n", u"歌詞"_s, TextEncoding::Cp932, LineEnd::CrLf},
  };
  for (const LoadCase& row : cases) {
    SCOPED_TRACE(row.name);
    const CompanionText loaded = fromBytes(row.bytes);
    EXPECT_EQ(loaded.text, row.text);
    EXPECT_EQ(loaded.encoding, row.encoding);
    EXPECT_EQ(loaded.lineEnd, row.lineEnd);
    EXPECT_FALSE(loaded.tooLarge);
  }
}

TEST(CompanionText, TooLargeFromTheByteAfterTheLimit) {
  const CompanionText atLimit = fromBytes(QByteArray(kCompanionTextLimit, 'a'));
  EXPECT_FALSE(atLimit.tooLarge);
  EXPECT_EQ(atLimit.text.size(), kCompanionTextLimit);

  const CompanionText over = fromBytes(QByteArray(kCompanionTextLimit + 1, 'a'));
  EXPECT_TRUE(over.tooLarge);
  EXPECT_EQ(over.text.size(), kCompanionTextLimit);
}

TEST(CompanionText, AHeadCutInsideACharacterStillReadsAsUtf8) {
  // 3-byte characters: the head ends one byte into a character.
  const QByteArray whole = QString(70000, QChar(u'歌')).toUtf8();
  const QByteArray head = whole.left(kCompanionTextHeadBytes);
  // The whole is 210000 bytes, a multiple of 3, so this also fails if the head was not cut at all.
  ASSERT_NE(head.size() % 3, 0);
  const CompanionText loaded = companionTextFromFile(head, whole.size());
  EXPECT_EQ(loaded.encoding, TextEncoding::Utf8);
  EXPECT_TRUE(loaded.tooLarge);
  EXPECT_EQ(loaded.text, QString(kCompanionTextLimit, QChar(u'歌')));
}

// The limit counts QChars and the emoji takes two. After 64511 letters only its first half would
// fit, so the text must end one short of the limit.
TEST(CompanionText, ACutNeverSplitsACharacterOutsideTheBasicPlane) {
  QString text(kCompanionTextLimit - 1, u'a');
  text += u"😀"_s;  // its second half would be character 64513
  const QByteArray bytes = text.toUtf8();
  const CompanionText loaded = companionTextFromFile(bytes, bytes.size());
  EXPECT_EQ(loaded.text, QString(kCompanionTextLimit - 1, u'a'));
}

// Both functions get the row's caption, not each other's result. A blank and colon up to a closing
// colon count as a marker whatever stands between, so " :y:" is replaced or dropped.
TEST(CompanionText, MarkerCaptionForms) {
  const struct {
    const char* name;
    QString caption, marked, cleared;
  } cases[] = {
      {"file name", u"Song.txt"_s, u"Song.txt :#Modify#:"_s, u"Song.txt"_s},
      {"already marked", u"Song.txt :#Modify#:"_s, u"Song.txt :#Modify#:"_s, u"Song.txt"_s},
      {"empty caption", QString(), u" :#Modify#:"_s, QString()},
      {"ends in a colon without a blank before one", u"a:"_s, u"a:"_s, u"a:"_s},
      {"a blank and colon of its own", u"x :y:"_s, u"x :#Modify#:"_s, u"x"_s},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(withModifiedMarker(row.caption), row.marked);
    EXPECT_EQ(withoutModifiedMarker(row.caption), row.cleared);
  }
}

}  // namespace
}  // namespace sonelka

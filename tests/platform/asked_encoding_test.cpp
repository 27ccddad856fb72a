// A user's text read in the encoding the user asked for, and written back in it.
#include <gtest/gtest.h>

#include "platform/files/text_codec.h"
#include "support/qt_printers.h"

using namespace Qt::StringLiterals;

namespace sonelka::platform {
namespace {

// The encoding asked for can be less exact than the one found: with Utf16Le asked, FE FF at the
// start yields Utf16BeWithBom. Writing back therefore uses decoded.encoding and decoded.lineEnd,
// as the encoding asked for would lose the BOM and the byte order.
TEST(AskedEncoding, ATextReadInTheEncodingAskedForIsWrittenBackByteForByte) {
  const struct {
    const char* name;
    TextEncoding asked;
    // Values with a zero byte inside are built with an explicit length, since a QByteArray made
    // from a plain literal pointer ends at the first zero.
    QByteArray bytes;
    QString text;
    TextEncoding read;  // the form the bytes are in
    // The text has \n whichever line end the bytes use, and this tells which one to write back.
    // Bytes without a line end give CrLf, as in the EUC-KR row.
    LineEnd lineEnd;
  } cases[] = {
      {"GB18030", TextEncoding::Gb18030, "\xC4\xE3\xBA\xC3\x20\xCA\xC0\xBD\xE7\r\nx", u"你好 世界\nx"_s,
       TextEncoding::Gb18030, LineEnd::CrLf},
      {"Big5", TextEncoding::Big5, "\xA7\x41\xA6\x6E\n", u"你好\n"_s, TextEncoding::Big5, LineEnd::Lf},
      {"EUC-KR", TextEncoding::EucKr, "\xBE\xC8\xB3\xE7", u"안녕"_s, TextEncoding::EucKr, LineEnd::CrLf},
      {"UTF-16 without a BOM: little-endian", TextEncoding::Utf16Le,
       QByteArray("\x4C\x6B\x5E\x8A\r\0\n\0[\0", 10), u"歌詞\n["_s, TextEncoding::Utf16Le, LineEnd::CrLf},
      {"UTF-16 with a little-endian BOM", TextEncoding::Utf16Le, QByteArray("\xFF\xFE\x4C\x6B\x5E\x8A", 6),
       u"歌詞"_s, TextEncoding::Utf16LeWithBom, LineEnd::CrLf},
      {"UTF-16 with a big-endian BOM", TextEncoding::Utf16Le, QByteArray("\xFE\xFF\x6B\x4C\x8A\x5E\0\r", 8),
       u"歌詞\n"_s, TextEncoding::Utf16BeWithBom, LineEnd::Cr},
      {"UTF-8 with a BOM", TextEncoding::Utf8, "\xEF\xBB\xBF\xE6\xAD\x8C", u"歌"_s, TextEncoding::Utf8WithBom,
       LineEnd::CrLf},
      {"EUC-JP", TextEncoding::EucJp, "\xB2\xCE\xBB\xEC", u"歌詞"_s, TextEncoding::EucJp, LineEnd::CrLf},
      {"ISO-2022-JP", TextEncoding::Iso2022Jp, "\x1B\x24\x42\x32\x4E\x3B\x6C\x1B\x28\x42", u"歌詞"_s,
       TextEncoding::Iso2022Jp, LineEnd::CrLf},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    const DecodedText decoded = decodeUserTextAs(row.bytes, row.asked);
    EXPECT_EQ(decoded.text, row.text);
    EXPECT_EQ(decoded.encoding, row.read);
    EXPECT_EQ(decoded.lineEnd, row.lineEnd);
    // Starts as false, so a true afterwards can only have been set by encodeText.
    bool lossless = false;
    EXPECT_EQ(encodeText(decoded.text, decoded.encoding, decoded.lineEnd, &lossless), row.bytes);
    EXPECT_TRUE(lossless);
    EXPECT_EQ(decodeTextAs(row.bytes, decoded.encoding), row.text);
  }
}

// The GB18030 literal is split because a hex escape takes in all hex digits that follow, and "b"
// is one. Unreadable bytes stay marked in the text, which is how encodeText can put them back.
TEST(AskedEncoding, BytesTheEncodingCannotReadAreKeptAndCharactersItCannotHoldReported) {
  // A lone trail byte in GB18030, and an odd byte at the end of UTF-16.
  for (const auto& [encoding, bytes] : {std::pair{TextEncoding::Gb18030, QByteArray("a\xFF"
                                                                                    "b")},
                                        std::pair{TextEncoding::Utf16Le, QByteArray("a\0b", 3)}}) {
    SCOPED_TRACE(encodingName(encoding).toStdString());
    const DecodedText decoded = decodeUserTextAs(bytes, encoding);
    EXPECT_TRUE(holdsKeptBytes(decoded.text));
    EXPECT_EQ(encodeText(decoded.text, decoded.encoding, decoded.lineEnd), bytes);
  }
  // Starts as true, so the false must come from the call: Big5 has no Hangul.
  bool lossless = true;
  encodeText(u"안녕"_s, TextEncoding::Big5, LineEnd::CrLf, &lossless);
  EXPECT_FALSE(lossless);
}

TEST(AskedEncoding, AnEditRewritesOnlyTheEditedCharacters) {
  const struct {
    const char* name;
    TextEncoding asked;
    QByteArray bytes;
    // Counted in UTF-16 units, with a kept byte taking one. The lone surrogate 00 D8 is thus two
    // units and the "a" after it the third, so 3 is the end of that text.
    qsizetype from;  // in the text read
    qsizetype removed;
    QString typed;
    // In the UTF-16BE row, taking out "b" alone would leave CR LF, which reads as one line end.
    // The expected CR LF LF reads as two.
    QByteArray edited;
  } cases[] = {
      {"GB18030 beside a byte it cannot read", TextEncoding::Gb18030,
       "a\xFF"
       "b",
       3, 0, u"你"_s,
       "a\xFF"
       "b\xC4\xE3"},
      // The units after a lone surrogate are read in step.
      {"UTF-16 after a lone surrogate", TextEncoding::Utf16Le,
       QByteArray("\x00\xD8"
                  "a\0",
                  4),
       3, 0, u"x"_s,
       QByteArray("\x00\xD8"
                  "a\0x\0",
                  6)},
      // A kept CR and a kept LF that come to meet stay two line ends.
      {"UTF-16BE, a line between line ends removed", TextEncoding::Utf16Le,
       QByteArray("\xFE\xFF\0a\0\r\0b\0\n\0c", 12), 2, 1, u""_s,
       QByteArray("\xFE\xFF\0a\0\r\0\n\0\n\0c", 12)},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    const DecodedText decoded = decodeUserTextAs(row.bytes, row.asked);
    const QString text = QString(decoded.text).replace(row.from, row.removed, row.typed);
    bool lossless = false;
    // The call gets the old bytes and the whole new text but not the place of the edit, so it must
    // work out itself which bytes can stay.
    EXPECT_EQ(editedBytes(row.bytes, decoded.encoding, decoded.lineEnd, text, &lossless), row.edited);
    EXPECT_TRUE(lossless);
    EXPECT_EQ(decodeTextAs(row.edited, decoded.encoding), text);
  }
}

TEST(AskedEncoding, EachAskableEncodingIsRememberedByItsName) {
  QStringList names;
  for (const TextEncoding encoding : kAskableEncodings) {
    names << encodingFamilyName(encoding);
    EXPECT_EQ(askableEncodingNamed(names.last()), encoding);
  }
  // Pins the order of kAskableEncodings as well as the names.
  EXPECT_EQ(names, (QStringList{u"UTF-8"_s, u"Shift_JIS"_s, u"EUC-JP"_s, u"ISO-2022-JP"_s, u"GB18030"_s,
                                u"Big5"_s, u"EUC-KR"_s, u"UTF-16"_s}));
  // Forms that differ in byte order or BOM share one family name. The lookup below wants its exact
  // case and gives nullopt for a name it does not know.
  EXPECT_EQ(encodingFamilyName(TextEncoding::Utf16BeWithBom), u"UTF-16"_s);
  EXPECT_EQ(askableEncodingNamed(u"utf-16"_s), std::nullopt);
  EXPECT_EQ(askableEncodingNamed(u"EUC-JIS-2004"_s), std::nullopt);
}

}  // namespace
}  // namespace sonelka::platform

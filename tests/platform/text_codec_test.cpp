/*
 * Pins down how bytes and text turn into one another: encodings, line ends, characters an encoding
 * cannot hold, and cutting UTF-8 to a length. There are two readers: decodeText() takes UTF-8 or
 * else CP932 and puts U+FFFD for bad bytes, while decodeUserText() weighs several Japanese
 * encodings and keeps unreadable bytes as lone surrogates, which encodeText() writes back as they
 * were. Decoded text has \n for line ends; the encoding and line end come back beside it, so that
 * a write can restore the file's form. editedBytes() goes further and reuses the original bytes of
 * characters that an edit left alone.
 */
#include "platform/files/text_codec.h"

#include <gtest/gtest.h>

#include <QStringDecoder>

#include "support/qt_printers.h"

namespace sonelka::platform {
namespace {

// Stops at the first NUL, so data with a NUL inside needs a QByteArray with an explicit size, as
// in the nul_bytes_kept row.
QByteArray bytesOf(const char* text) { return QByteArray(text); }

// A lone low surrogate U+DC00 + byte: a byte kept as it was because it could not be read.
QString keptByte(unsigned char byte) { return QString(QChar(static_cast<char16_t>(0xDC00 + byte))); }

// A text and its Windows-31J bytes, with CR LF line ends. The kanji row holds 表, which is 95 5C:
// its second byte is the code of a backslash and must not be read as one.
struct JapaneseCase {
  const char* name;
  QString text;
  QByteArray cp932;
};

// Windows-31J bytes as a Japanese system writes them; 0x5C stays a backslash.
const JapaneseCase kJapaneseCases[] = {
    {"ascii", QStringLiteral("Track 01.wav"), bytesOf("Track 01.wav")},
    {"full_width_katakana", QStringLiteral("アイウ"), bytesOf("\x83\x41\x83\x43\x83\x45")},
    {"half_width_katakana", QStringLiteral("ｱｲｳ"), bytesOf("\xB1\xB2\xB3")},
    {"kanji", QStringLiteral("漢字表示"), bytesOf("\x8A\xBF\x8E\x9A\x95\x5C\x8E\xA6")},
    {"path_with_backslashes", QStringLiteral("C:\\音楽\\曲.wav"),
     bytesOf("C:\\\x89\xB9\x8A\x79\\\x8B\xC8.wav")},
    {"full_width_tilde", QStringLiteral("～"), bytesOf("\x81\x60")},
    {"two_lines", QStringLiteral("一行目\n二行目"),
     bytesOf("\x88\xEA\x8D\x73\x96\xDA\r\n\x93\xF1\x8D\x73\x96\xDA")},
};

TEST(TextCodecTest, JapaneseRoundTripsThroughCp932AndUtf8) {
  for (const JapaneseCase& row : kJapaneseCases) {
    SCOPED_TRACE(row.name);
    bool lossless = false;
    EXPECT_EQ(encodeText(row.text, TextEncoding::Cp932, LineEnd::CrLf, &lossless), row.cp932);
    EXPECT_TRUE(lossless);
    // In the non-ASCII rows the first byte above 7F is a UTF-8 continuation byte with no lead byte
    // before it. They are therefore no valid UTF-8, and decodeText() goes on to CP932.
    const DecodedText fromCp932 = decodeText(row.cp932);
    EXPECT_EQ(fromCp932.text, row.text);
    // Pure ASCII is valid UTF-8 as well, and is read as such.
    const bool ascii = row.cp932 == row.text.toLatin1() && row.text.toLatin1().size() == row.text.size();
    EXPECT_EQ(fromCp932.encoding, ascii ? TextEncoding::Utf8 : TextEncoding::Cp932);

    for (const TextEncoding utf8 : {TextEncoding::Utf8, TextEncoding::Utf8WithBom}) {
      const QByteArray bytes = encodeText(row.text, utf8, LineEnd::CrLf, &lossless);
      EXPECT_TRUE(lossless);
      const DecodedText back = decodeText(bytes);
      EXPECT_EQ(back.text, row.text);
      // For the ascii row the byte order mark is all that tells Utf8WithBom from Utf8.
      EXPECT_EQ(back.encoding, utf8);
    }
  }
}

TEST(TextCodecTest, BomIsDroppedFromTheText) {
  const DecodedText decoded = decodeText(bytesOf("\xEF\xBB\xBFname=\xE6\x9B\xB2"));
  EXPECT_EQ(decoded.text, QStringLiteral("name=曲"));
  EXPECT_EQ(decoded.encoding, TextEncoding::Utf8WithBom);
  // The mark is held in the encoding and not in the text, so the encoder has to put EF BB BF back.
  EXPECT_EQ(encodeText(decoded.text, TextEncoding::Utf8WithBom, LineEnd::CrLf),
            bytesOf("\xEF\xBB\xBFname=\xE6\x9B\xB2"));
}

TEST(TextCodecTest, ATextBeginningWithAByteOrderMarkCharacterReadsBackWhole) {
  const QString text = QStringLiteral("\uFEFF[S]\nk=v\n");
  // Written plainly, the leading U+FEFF would be EF BB BF, which the reader takes off as a mark.
  // The encoder has to write it in a way that lets the character survive.
  EXPECT_EQ(decodeText(encodeText(text, TextEncoding::Utf8, LineEnd::CrLf)).text, text);
  // split() gives three entries, the last one empty. Each is ended with CR LF, so the reader finds
  // three lines and not two.
  EXPECT_EQ(decodeLines(encodeLines(text.split(u'\n'))), text.split(u'\n'));
}

TEST(TextCodecTest, InvalidUtf8FallsBackToCp932AndBadBytesBecomeReplacementCharacters) {
  struct Row {
    const char* name;
    QByteArray bytes;
    QString text;
  };
  // C0 AF is an overlong UTF-8 slash and so invalid; CP932 reads it as two half-width kana. ED A0
  // 80 would be the surrogate U+D800; CP932 takes ED A0 as one kanji and has nothing for 80. In 83
  // 0A the lead byte must not swallow the newline, since 0A cannot be a second byte.
  const Row rows[] = {
      {"undefined_single_bytes",
       bytesOf("\x80"
               "A"
               "\xA0"
               "B"
               "\xFD"),
       QStringLiteral("\uFFFDA\uFFFDB\uFFFD")},
      {"lead_byte_at_end", bytesOf("ab\x83"), QStringLiteral("ab\uFFFD")},
      {"lead_byte_before_line_end", bytesOf("a\x83\nb"), QStringLiteral("a\uFFFD\nb")},
      {"overlong_utf8_is_half_width_kana", bytesOf("\xC0\xAF"), QStringLiteral("ﾀｯ")},
      {"utf8_surrogate_is_kanji_and_junk", bytesOf("\xED\xA0\x80"), QStringLiteral("\u605D\uFFFD")},
      {"utf8_cut_off_at_the_end", bytesOf("a\xE6\x9B"), QStringLiteral("a\u8B56")},
      {"nul_bytes_kept", QByteArray("a\0\x83\x41", 4), QString(QChar(u'a')) + QChar(u'\0') + u'ア'},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const DecodedText decoded = decodeText(row.bytes);
    EXPECT_EQ(decoded.encoding, TextEncoding::Cp932);
    EXPECT_EQ(decoded.text, row.text);
  }
}

TEST(TextCodecTest, LineEndsBecomeNewlinesAndTheFirstOneIsRemembered) {
  struct Row {
    const char* name;
    QByteArray bytes;
    QString text;
    LineEnd lineEnd;
  };
  // CR LF counts as one line end, so "\r\r\n" is a lone CR and then a CR LF: two newlines in the
  // text, with Cr reported as the first. A text without a line end reports CrLf.
  const Row rows[] = {
      {"crlf_first", bytesOf("a\r\nb\nc"), QStringLiteral("a\nb\nc"), LineEnd::CrLf},
      {"lf_first", bytesOf("a\nb\r\n"), QStringLiteral("a\nb\n"), LineEnd::Lf},
      {"lone_cr", bytesOf("a\rb"), QStringLiteral("a\nb"), LineEnd::Cr},
      {"cr_then_crlf", bytesOf("\r\r\n"), QStringLiteral("\n\n"), LineEnd::Cr},
      {"cr_at_end", bytesOf("a\r"), QStringLiteral("a\n"), LineEnd::Cr},
      {"none_means_crlf", bytesOf("abc"), QStringLiteral("abc"), LineEnd::CrLf},
      {"cp932_lf", bytesOf("\x8B\xC8\n"), QStringLiteral("曲\n"), LineEnd::Lf},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const DecodedText decoded = decodeText(row.bytes);
    EXPECT_EQ(decoded.text, row.text);
    EXPECT_EQ(decoded.lineEnd, row.lineEnd);
  }
}

TEST(TextCodecTest, DecodeLinesDoesNotAddALineForAFinalLineEnd) {
  struct Row {
    const char* name;
    QByteArray bytes;
    QStringList lines;
  };
  // A line end closes a line and does not open another: "\r\n" gives one empty line and empty
  // input gives none. Splitting the text at \n would give two and one.
  const Row rows[] = {
      {"empty", QByteArray(), {}},
      {"final_crlf", bytesOf("a\r\nb\r\n"), {QStringLiteral("a"), QStringLiteral("b")}},
      {"no_final_line_end", bytesOf("a\r\nb"), {QStringLiteral("a"), QStringLiteral("b")}},
      {"only_a_line_end", bytesOf("\r\n"), {QString()}},
      {"blank_line_inside", bytesOf("a\n\nb"), {QStringLiteral("a"), QString(), QStringLiteral("b")}},
      {"mixed_line_ends",
       bytesOf("a\rb\nc\r\n"),
       {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}},
      {"cp932", bytesOf("\xB1\r\n\x8B\xC8\r\n"), {QStringLiteral("ｱ"), QStringLiteral("曲")}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(decodeLines(row.bytes), row.lines);
  }
}

TEST(TextCodecTest, EncodeTextWritesTheRequestedLineEnd) {
  const QString text = QStringLiteral("a\nb\n");
  EXPECT_EQ(encodeText(text, TextEncoding::Utf8, LineEnd::CrLf), bytesOf("a\r\nb\r\n"));
  EXPECT_EQ(encodeText(text, TextEncoding::Utf8, LineEnd::Lf), bytesOf("a\nb\n"));
  EXPECT_EQ(encodeText(text, TextEncoding::Cp932, LineEnd::Cr), bytesOf("a\rb\r"));
}

TEST(TextCodecTest, Cp932ReportsCharactersItCannotHold) {
  struct Row {
    const char* name;
    QString text;
    QByteArray bytes;
  };
  // The emoji is a surrogate pair in UTF-16, yet a single ? stands for it. The yen sign and the
  // wave dash do get bytes, but 5C reads back as a backslash and 81 60 as the full-width tilde, so
  // they count as lost too.
  const Row rows[] = {
      {"emoji", QStringLiteral("a\U0001F3B5b"), bytesOf("a?b")},
      {"hangul", QStringLiteral("\uD55C"), bytesOf("?")},
      // iconv would write look-alikes for these; they do not read back the same.
      {"yen_sign", QStringLiteral("\u00A5"), bytesOf("\x5C")},
      {"wave_dash", QStringLiteral("\u301C"), bytesOf("\x81\x60")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Preset to the opposite of what is expected, so that a call that leaves the flag alone fails.
    // It is set to false before the UTF-8 call for the same reason.
    bool lossless = true;
    EXPECT_EQ(encodeText(row.text, TextEncoding::Cp932, LineEnd::CrLf, &lossless), row.bytes);
    EXPECT_FALSE(lossless);
    // UTF-8 holds all of them.
    lossless = false;
    encodeText(row.text, TextEncoding::Utf8, LineEnd::CrLf, &lossless);
    EXPECT_TRUE(lossless);
  }
}

TEST(TextCodecTest, AUserTextIsReadInTheJapaneseEncodingItIsWrittenIn) {
  struct Row {
    const char* name;
    QByteArray bytes;
    QString text;
    TextEncoding encoding;
    QByteArray writtenAgain = {};  // what writing the text gives, when not the bytes read
  };
  const Row rows[] = {
      // "é" reads as ﾃｩ in CP932 and as a kanji in EUC-JP too.
      {"valid_utf8_wins", bytesOf("caf\xC3\xA9"), QStringLiteral("café"), TextEncoding::Utf8},
      {"utf8_with_bom", bytesOf("\xEF\xBB\xBF\xE6\xAD\x8C"), QStringLiteral("歌"), TextEncoding::Utf8WithBom},
      {"cp932", bytesOf("\x89\xCC\x8E\x8C\x82\xC5\x82\xB7"), QStringLiteral("歌詞です"), TextEncoding::Cp932},
      {"euc_jp", bytesOf("\xA4\xB3\xA4\xF3\xA4\xCB\xA4\xC1\xA4\xCF\xA1\xA2\xC0\xA4\xB3\xA6"),
       QStringLiteral("こんにちは、世界"), TextEncoding::EucJp},
      {"euc_jp_jis_x_0212", bytesOf("\xB2\xCE\x8F\xB0\xA1"), QStringLiteral("歌丂"), TextEncoding::EucJp},
      {"euc_jis_2004", bytesOf("\xAE\xA1\xA4\xCB\xB2\xCE\xA4\xA6"), QStringLiteral("俱に歌う"),
       TextEncoding::EucJis2004},
      {"shift_jis_2004", bytesOf("\x87\x9F\x82\xC9\x89\xCC\x82\xA4"), QStringLiteral("俱に歌う"),
       TextEncoding::ShiftJis2004},
      {"shift_jis_2004_combining_kana", bytesOf("\x82\xF5"), QStringLiteral("か\u309A"),
       TextEncoding::ShiftJis2004},
      {"iso_2022_jp", bytesOf("\x1B$BLk$N2N;l\x1B(B\r\n"), QStringLiteral("夜の歌詞\n"),
       TextEncoding::Iso2022Jp},
      {"iso_2022_jp_roman", bytesOf("\x1B(Jyen\x1B(B"), QStringLiteral("yen"), TextEncoding::Iso2022Jp,
       bytesOf("yen")},
      {"iso_2022_jp_half_width_kana", bytesOf("\x1B(I6E\x1B(B"), QStringLiteral("ｶﾅ"),
       TextEncoding::Iso2022Jp},
      {"iso_2022_jp_a_bad_escape_is_kept", bytesOf("\x1B$B2N\x1B(Bok\x1B(Zend"),
       u"歌ok"_qs + keptByte(0x1B) + u"(Zend"_qs, TextEncoding::Iso2022Jp},
      {"stray_escape_is_utf8", bytesOf("\x1B[1mbold"), QStringLiteral("\x1B[1mbold"), TextEncoding::Utf8},
      // Short texts valid in several encodings.
      {"ambiguous_hiragana_reads_as_euc_jp", bytesOf("\xA4\xA2"), QStringLiteral("あ"), TextEncoding::EucJp},
      {"ambiguous_katakana_reads_as_euc_jp", bytesOf("\xA5\xC6\xA5\xAD\xA5\xB9\xA5\xC8"),
       QStringLiteral("テキスト"), TextEncoding::EucJp},
      {"ambiguous_half_width_kana_stays_cp932", bytesOf("\xB6\xC5"), QStringLiteral("ｶﾅ"),
       TextEncoding::Cp932},
      {"cp932_before_shift_jis_2004", bytesOf("\x82\xA0"), QStringLiteral("あ"), TextEncoding::Cp932},
      {"cp932_keeps_the_backslash", bytesOf("C:\\\x89\xB9\x8A\x79"), QStringLiteral("C:\\音楽"),
       TextEncoding::Cp932},
      {"cp932_nec_rows", bytesOf("\x87\x40\xED\x40"), QStringLiteral("①纊"), TextEncoding::Cp932,
       bytesOf("\x87\x40\xFA\x5C")},  // the IBM code of the character
      // Valid nowhere: the fewest bytes left unread.
      {"cp932_with_a_bad_byte", bytesOf("\x89\xCC\x80\x8E\x8C"), u"歌"_qs + keptByte(0x80) + u"詞"_qs,
       TextEncoding::Cp932},
      {"utf8_with_a_bad_byte", bytesOf("\xE6\xAD\x8C\xE8\xA9\x9E\xFF"), u"歌詞"_qs + keptByte(0xFF),
       TextEncoding::Utf8},
      // What iconv's UTF-8 decoder would take as a character past U+10FFFF.
      {"utf8_with_a_sequence_past_the_last_code_point",
       bytesOf("[00:01.00]\xE4\xBB\x8A\xE6\x97\xA5\xE3\x82\x82\xE6\xAD\x8C\xE3\x81\x86 \xF4\x9F\x8E\xB5 "
               "\xE3\x81\xA7\xE3\x81\x99\n"),
       u"[00:01.00]今日も歌う "_qs + keptByte(0xF4) + keptByte(0x9F) + keptByte(0x8E) + keptByte(0xB5) +
           u" です\n"_qs,
       TextEncoding::Utf8},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // F4 9F 8E B5 works out to 0x11F3B5, above 0x10FFFF, so it has to come back as the four kept
    // bytes U+DCF4, U+DC9F, U+DC8E and U+DCB5, with the text around it still read as UTF-8.
    const DecodedText decoded = decodeUserText(row.bytes);
    EXPECT_EQ(decoded.text, row.text);
    EXPECT_EQ(decoded.encoding, row.encoding);
    bool lossless = false;
    const QByteArray again = encodeText(decoded.text, decoded.encoding, decoded.lineEnd, &lossless);
    // Kept bytes do not count as lost, since they are written as the very bytes they stand for.
    EXPECT_TRUE(lossless);
    // decodeTextAs() is told the encoding, so detection has no part in this comparison.
    EXPECT_EQ(decodeTextAs(again, row.encoding), row.text);
    // A null writtenAgain means the bytes read. The rows that set it have two spellings for one
    // text: ESC ( J is not written again for plain ASCII letters, and ED 40 becomes FA 5C.
    EXPECT_EQ(again, row.writtenAgain.isNull() ? row.bytes : row.writtenAgain);
  }
}

TEST(TextCodecTest, AHeadCutInsideACharacterReadsInItsOwnEncoding) {
  struct Row {
    const char* name;
    QByteArray head;
    QString text;
    TextEncoding encoding;
  };
  // Each head ends in the first part of a character: E6 AD of three bytes, then A4 and 82 of two.
  const Row rows[] = {
      {"utf8", bytesOf("\xE6\xAD\x8C\xE6\xAD"), QStringLiteral("歌"), TextEncoding::Utf8},
      {"euc_jp", bytesOf("\xA4\xB3\xA4\xF3\xA4\xCB\xA4\xC1\xA4"), QStringLiteral("こんにち"),
       TextEncoding::EucJp},
      {"cp932", bytesOf("\x82\xB1\x82\xF1\x82\xC9\x82"), QStringLiteral("こんに"), TextEncoding::Cp932},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // With true, an incomplete character at the end is dropped from the text; it is neither kept
    // as unreadable bytes nor held against the encoding that fits the rest.
    const DecodedText decoded = decodeUserText(row.head, true);
    EXPECT_EQ(decoded.text, row.text);
    EXPECT_EQ(decoded.encoding, row.encoding);
  }
}

TEST(TextCodecTest, KeptBytesAreWrittenBackWhereTheyStand) {
  const QString text = u"歌"_qs + keptByte(0xFF) + u"詞\n"_qs + keptByte(0xFD);
  // A kept byte is U+DC00 plus the byte, so it lies in U+DC00 to U+DCFF. The second half of a real
  // pair can lie there too, so a surrogate is a kept byte just when no high surrogate goes with
  // it.
  ASSERT_TRUE(holdsKeptBytes(text));
  for (const TextEncoding encoding :
       {TextEncoding::Cp932, TextEncoding::EucJp, TextEncoding::Iso2022Jp, TextEncoding::Utf8}) {
    SCOPED_TRACE(encodingName(encoding).toStdString());
    const QByteArray bytes = encodeText(text, encoding, LineEnd::CrLf);
    EXPECT_EQ(bytes.count('\xFF'), 1);
    // For ISO-2022-JP this also rules out an escape between the line end and the kept byte: the
    // return to ASCII has to come earlier.
    EXPECT_TRUE(bytes.endsWith("\r\n\xFD"));
    EXPECT_FALSE(bytes.contains("\xEF\xBF\xBD"));  // no U+FFFD
    EXPECT_EQ(decodeTextAs(bytes, encoding), text);
  }
  // A character of a pair outside the basic plane is no kept byte (U+2000B is D840 DC0B).
  EXPECT_FALSE(holdsKeptBytes(u"\U0002000B"_qs));
  // The kept FF stood between the two kanji, which now join; the kept FD after the line end goes
  // as well.
  EXPECT_EQ(withoutKeptBytes(text), u"歌詞\n"_qs);
}

// Bytes iconv's UTF-8 decoder takes for characters, which are none.
TEST(TextCodecTest, NoReadingOfAUserTextTurnsBytesIntoReplacementCharacters) {
  // The forms differ: a lead byte F5, the first value past the last code point (F4 90 80 80 is
  // 0x110000), a five-byte form, and a surrogate written as UTF-8 (ED A0 80 is U+D800).
  const QByteArray rows[] = {
      bytesOf("({\xF5\x93\x96\x90\x9B"),
      bytesOf("\xE6\xAD\x8C\xF4\x90\x80\x80"),
      bytesOf("\xE6\xAD\x8C\xF8\x88\x80\x80\x80"),
      bytesOf("\xE6\xAD\x8C\xED\xA0\x80\xE8\xA9\x9E"),
  };
  for (const QByteArray& bytes : rows) {
    SCOPED_TRACE(bytes.toHex().toStdString());
    const DecodedText decoded = decodeUserText(bytes);
    EXPECT_FALSE(decoded.text.contains(QChar::ReplacementCharacter));
    // U+FFFD would hide which byte was there, and the input could not be written again. The
    // encoding chosen is left open here; what counts is that the same bytes come back.
    EXPECT_EQ(encodeText(decoded.text, decoded.encoding, decoded.lineEnd), bytes);
  }
}

// Lines of a real ISO-2022-JP file: kanji and kana, and half-width katakana between
// ESC ( I and ESC ( B on almost every line.
const QByteArray kIso2022JpFile(
    ";; \x1B$BH>3Q%+%J\x1B(B\n"
    "'(( 161 . \"\x1B(I'\x1B(B\" )\n"
    "  ( 162 . \"\x1B(I1\x1B(B\" )\n"
    "  ( 172 . \"\x1B(I6^\x1B(B\" ))\n");

TEST(TextCodecTest, AnEditedTextKeepsTheBytesOfEveryCharacterNotEdited) {
  struct Row {
    const char* name;
    QByteArray bytes;
    TextEncoding encoding;
    QString text;       // the text after the edit
    QByteArray edited;  // what is written for it
  };
  const QByteArray iso = kIso2022JpFile;
  // Builds the expected bytes by a replacement in a copy of the file, so that a change anywhere
  // outside the replaced part fails the row.
  const auto isoWith = [&](const char* from, const char* to) { return QByteArray(iso).replace(from, to); };
  // An x between 半 and 角 needs ESC ( B before it and ESC $ B after it, since the kanji around it
  // are two-byte codes. 纊 keeps its ED 40, though encodeText() would write FA 5C. Deleting X from
  // "a\rX\nb" would leave CR LF, one line end where the text has two, so the CR is written as CR
  // LF and the old LF follows it.
  const Row rows[] = {
      {"iso_2022_jp_ascii", iso, TextEncoding::Iso2022Jp,
       decodeTextAs(iso, TextEncoding::Iso2022Jp).replace(u"162"_qs, u"163"_qs), isoWith("162", "163")},
      {"iso_2022_jp_kanji", iso, TextEncoding::Iso2022Jp,
       decodeTextAs(iso, TextEncoding::Iso2022Jp).replace(u"角"_qs, u"丸"_qs), isoWith("3Q", "4]")},
      {"iso_2022_jp_half_width_kana", iso, TextEncoding::Iso2022Jp,
       decodeTextAs(iso, TextEncoding::Iso2022Jp).replace(u"ｱ"_qs, u"ｲ"_qs), isoWith("I1", "I2")},
      {"iso_2022_jp_ascii_among_kanji", iso, TextEncoding::Iso2022Jp,
       decodeTextAs(iso, TextEncoding::Iso2022Jp).replace(u"半角"_qs, u"半x角"_qs),
       isoWith("H>3Q", "H>\x1B(Bx\x1B$B3Q")},
      {"cp932_a_character_with_two_codes", bytesOf("\x87\x40\xED\x40\r\n"), TextEncoding::Cp932, u"①纊\nx"_qs,
       bytesOf("\x87\x40\xED\x40\r\nx")},
      {"mixed_line_ends", bytesOf("a\r\nb\nc\rd"), TextEncoding::Utf8, u"a\nB\nc\nd"_qs,
       bytesOf("a\r\nB\nc\rd")},
      // The new line end, an LF, would join the CR before it.
      {"a_new_line_end_after_a_lone_cr", bytesOf("a\nb\rc"), TextEncoding::Utf8, u"a\nb\n\nc"_qs,
       bytesOf("a\nb\r\n\nc")},
      {"a_character_between_a_cr_and_an_lf_deleted", bytesOf("a\rX\nb"), TextEncoding::Utf8, u"a\n\nb"_qs,
       bytesOf("a\r\n\nb")},
      {"a_new_line_end_after_a_lone_cr_and_an_escape", bytesOf("\x1B$B2N\r\x1B(Bc"), TextEncoding::Iso2022Jp,
       u"歌\n\nc"_qs, bytesOf("\x1B$B2N\r\n\x1B(B\nc")},
      {"utf8_past_the_last_code_point", bytesOf("\xE4\xBB\x8A \xF4\x9F\x8E\xB5 \xE3\x81\xA7\n"),
       TextEncoding::Utf8,
       u"今 "_qs + keptByte(0xF4) + keptByte(0x9F) + keptByte(0x8E) + keptByte(0xB5) + u" で!\n"_qs,
       bytesOf("\xE4\xBB\x8A \xF4\x9F\x8E\xB5 \xE3\x81\xA7!\n")},
      {"utf8_bom_stays_before_a_new_first_character",
       bytesOf("\xEF\xBB\xBF"
               "ab"),
       TextEncoding::Utf8WithBom, u"xab"_qs,
       bytesOf("\xEF\xBB\xBF"
               "xab")},
      // One code for two characters is written afresh as a whole.
      {"shift_jis_2004_combining_kana", bytesOf("\x82\xF5!"), TextEncoding::ShiftJis2004, u"か!"_qs,
       bytesOf("\x82\xA9!")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    bool lossless = false;
    // LineEnd::Lf is for line ends that the edit adds; those already there keep their own bytes,
    // as mixed_line_ends shows.
    const QByteArray edited = editedBytes(row.bytes, row.encoding, LineEnd::Lf, row.text, &lossless);
    EXPECT_EQ(edited, row.edited);
    EXPECT_TRUE(lossless);
    // Reused and newly written bytes must also fit together: an escape left out or a CR joined to
    // an LF would show here as a different text.
    EXPECT_EQ(decodeTextAs(edited, row.encoding), row.text);
  }
}

TEST(TextCodecTest, EachJapaneseEncodingReportsCharactersItCannotHold) {
  struct Row {
    const char* name;
    TextEncoding encoding;
    QString text;
  };
  // 丂 is a JIS X 0212 character: EUC-JP writes it as 8F B0 A1, but TextEncoding::Iso2022Jp has no
  // place for it.
  const Row rows[] = {
      {"euc_jp_emoji", TextEncoding::EucJp, QStringLiteral("a\U0001F3B5")},
      {"euc_jp_hangul", TextEncoding::EucJp, QStringLiteral("\uD55C")},
      {"iso_2022_jp_jis_x_0212", TextEncoding::Iso2022Jp, QStringLiteral("丂")},
      {"shift_jis_2004_emoji", TextEncoding::ShiftJis2004, QStringLiteral("\U0001F3B5")},
      {"euc_jis_2004_hangul", TextEncoding::EucJis2004, QStringLiteral("\uD55C")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    bool lossless = true;
    encodeText(row.text, row.encoding, LineEnd::CrLf, &lossless);
    EXPECT_FALSE(lossless);
  }
}

TEST(TextCodecTest, EncodeLinesEndsEveryLineWithCrLfInUtf8) {
  EXPECT_EQ(encodeLines({QStringLiteral("a"), QString(), QStringLiteral("曲")}),
            bytesOf("a\r\n\r\n\xE6\x9B\xB2\r\n"));
  // No lines give no bytes; a single CR LF would read back as one empty line.
  EXPECT_EQ(encodeLines({}), QByteArray());
}

TEST(TextCodecTest, TruncateUtf8NeverSplitsACharacter) {
  // 1-, 2-, 3- and 4-byte characters after one another.
  const QByteArray text = QStringLiteral("aé曲\U0001F3B5ｱb").toUtf8();
  // The text has 1 + 2 + 3 + 4 + 3 + 1 = 14 bytes, and the limits run from 0 to 15, one past its
  // end. A limit of 9 falls inside the 4-byte character that starts at 6, so 6 bytes remain. That
  // is the largest loss, 3 bytes, and hence the bound of 4 below.
  for (int maxBytes = 0; maxBytes <= text.size() + 1; ++maxBytes) {
    SCOPED_TRACE(maxBytes);
    const QByteArray cut = truncateUtf8(text, maxBytes);
    EXPECT_LE(cut.size(), maxBytes);
    EXPECT_TRUE(text.startsWith(cut));
    // Nothing more than the split character is dropped.
    EXPECT_GT(cut.size(), qMin<qsizetype>(maxBytes, text.size()) - 4);
    // A decoder carries state from one call to the next, so each cut gets a new one.
    QStringDecoder decoder(QStringConverter::Utf8);
    const QString decoded = decoder.decode(cut);
    EXPECT_FALSE(decoder.hasError());
  }
}

TEST(TextCodecTest, TruncateUtf8CutsExactlyAtCharacterBoundaries) {
  struct Row {
    const char* name;
    QByteArray bytes;
    int maxBytes;
    QByteArray cut;
  };
  // A limit of 3 falls inside E6 9B B2 and backs up to the a; a limit of 4 ends right after that
  // character. Stray continuation bytes have no lead byte to back up to, so the cut stays at 3,
  // where stepping back over all of them would leave nothing. A negative limit gives an empty
  // result.
  const Row rows[] = {
      {"inside_three_byte_character", bytesOf("a\xE6\x9B\xB2"), 3, bytesOf("a")},
      {"after_three_byte_character", bytesOf("a\xE6\x9B\xB2z"), 4, bytesOf("a\xE6\x9B\xB2")},
      {"short_enough", bytesOf("ab"), 254, bytesOf("ab")},
      {"negative_limit", bytesOf("ab"), -1, QByteArray()},
      {"stray_continuation_bytes", bytesOf("\x80\x80\x80\x80\x80"), 3, bytesOf("\x80\x80\x80")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(truncateUtf8(row.bytes, row.maxBytes), row.cut);
  }
}

}  // namespace
}  // namespace sonelka::platform

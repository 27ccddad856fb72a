/*
 * Checks reading and writing of INI files through iniRead, iniWrite and the IniCache, against real
 * files in a temporary folder. Most tests put exact bytes into a file, make a call, and then
 * compare the value or the file's full bytes, so a change to a neighbouring line, a line end or
 * the encoding shows up. Tables of named rows carry the many small cases, and one loop per table
 * runs them. The cache tests first set the file's times back an hour, then change the file behind
 * the cache or through it.
 */
#include "platform/files/ini_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <cstdio>
#include <ctime>
#include <functional>

#include "platform/files/text_codec.h"
#include "support/qt_printers.h"
#include "support/temp_env.h"

namespace sonelka::platform {
namespace {

using sonelka::testing::readAll;
using sonelka::testing::TempFolder;

// Bytes of a literal that may hold NUL bytes.
template <size_t N>
QByteArray raw(const char (&text)[N]) {
  // N counts the NUL that ends the literal, so N - 1 drops that one and keeps those inside.
  // Building the QByteArray from the bare pointer would stop at the first NUL and cut the row
  // short.
  return QByteArray(text, N - 1);
}

// Rows are spelled with plain \n; the CrLf argument asks the encoder for the line ends, so they
// need not be typed out.
QByteArray cp932(const QString& text) { return encodeText(text, TextEncoding::Cp932, LineEnd::CrLf); }

// GoogleTest builds a new fixture object for each TEST_F, so a test starts with its own folder.
// The rows of one table share that folder, and fileWith puts each row's bytes into the same
// test.ini.
class IniFileTest : public ::testing::Test {
 protected:
  QString fileWith(const QByteArray& bytes) const { return root_.write(QStringLiteral("test.ini"), bytes); }
  QString missingFile() const { return root_.file(QStringLiteral("missing.ini")); }
  // Hidden entries are listed too, so a leftover helper file with a leading dot would be noticed.
  QStringList entries() const {
    return QDir(root_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
  }

  TempFolder root_;
};

// The file is held as bytes because rows differ in encoding, while section and key are UTF-8
// literals decoded at the call. A null QString equals an empty one under ==, so an expected
// QString() does not tell a missing key from an empty value.
struct ReadRow {
  const char* name;
  QByteArray file;
  const char* section;
  const char* key;
  QString value;
};

// Several rows fix where the search stops. With [S] a=1 followed by a second [S] key=2, the answer
// is empty, because the first [S] is the one searched. A line `[T` without its bracket does not
// end [S], so the key=1 below it still belongs to S. A bare `key` line without an equals sign is
// passed over, and the following key=2 answers.
const ReadRow kReads[] = {
    {"plain", "[OPTIONS]\r\nWaveFile=C:\\a.wav\r\n", "OPTIONS", "WaveFile", QStringLiteral("C:\\a.wav")},
    {"case_of_section_and_key", "[options]\r\nwavefile=x\r\n", "OPTIONS", "WaveFile", QStringLiteral("x")},
    {"unicode_case", "[Ärger]\r\nÖl=1\r\n", "ärger", "öL", QStringLiteral("1")},
    {"blanks_around_key_and_value", "[S]\r\n \tkey \t=  abc  \r\n", "S", "key", QStringLiteral("abc")},
    {"blanks_around_the_asked_names", "[S]\r\nkey=v\r\n", " S ", "\tkey ", QStringLiteral("v")},
    {"ideographic_space_is_kept", "[S]\r\nkey=\xE3\x80\x80v\r\n", "S", "key", QStringLiteral("\u3000v")},
    {"blanks_inside_the_header", "  [ S ]  ; note\r\nkey=v\r\n", "S", "key", QStringLiteral("v")},
    {"empty_value", "[S]\r\nkey=\r\n", "S", "key", QString()},
    {"equals_in_value", "[S]\r\nkey=a=b\r\n", "S", "key", QStringLiteral("a=b")},
    {"missing_key", "[S]\r\nother=1\r\n", "S", "key", QString()},
    {"missing_section", "[T]\r\nkey=1\r\n", "S", "key", QString()},
    {"key_of_another_section", "[S]\r\nx=1\r\n[T]\r\nkey=2\r\n", "S", "key", QString()},
    {"key_before_any_section", "key=1\r\n[S]\r\nother=2\r\n", "S", "key", QString()},
    {"no_section_header_at_all", "key=1\r\n", "S", "key", QString()},
    {"first_key_wins", "[S]\r\nkey=1\r\nKEY=2\r\n", "S", "key", QStringLiteral("1")},
    {"first_section_wins", "[S]\r\nkey=1\r\n[s]\r\nkey=2\r\n", "S", "key", QStringLiteral("1")},
    {"only_the_first_duplicate_section_is_searched", "[S]\r\na=1\r\n[S]\r\nkey=2\r\n", "S", "key", QString()},
    {"comment_is_no_key", "[S]\r\n;key=1\r\nkey=2\r\n", "S", "key", QStringLiteral("2")},
    {"line_without_equals", "[S]\r\nkey\r\nkey=2\r\n", "S", "key", QStringLiteral("2")},
    {"unclosed_header_is_no_section", "[S]\r\n[T\r\nkey=1\r\n", "S", "key", QStringLiteral("1")},
    {"lf_line_ends", "[S]\nkey=1\n", "S", "key", QStringLiteral("1")},
    {"cr_line_ends", "[S]\rkey=1\r", "S", "key", QStringLiteral("1")},
    {"utf8_bom", "\xEF\xBB\xBF[S]\r\nkey=\xE6\x9B\xB2\r\n", "S", "key", QStringLiteral("曲")},
    {"cp932", cp932(QStringLiteral("[OPTIONS]\nDirectry=C:\\音楽\\表示\n")), "OPTIONS", "Directry",
     QStringLiteral("C:\\音楽\\表示")},
    {"nul_bytes_elsewhere", raw("[S]\r\nj=\0\0\r\n\0\r\nkey=2\r\n"), "S", "key", QStringLiteral("2")},
    {"binary_junk_before", raw("\x00\xFF\xFE\x81\x7F\x80\xA0\r\n[S]\r\nkey=v\r\n"), "S", "key",
     QStringLiteral("v")},
    {"empty_file", "", "S", "key", QString()},
};

TEST_F(IniFileTest, ReadsTheFirstMatchingKeyOfTheFirstMatchingSection) {
  for (const ReadRow& row : kReads) {
    // The row's name is added to failure messages, since the line number is the same for the whole
    // table.
    SCOPED_TRACE(row.name);
    const QString file = fileWith(row.file);
    EXPECT_EQ(iniRead(file, QString::fromUtf8(row.section), QString::fromUtf8(row.key)), row.value);
  }
}

TEST_F(IniFileTest, ReadingAMissingFileGivesNothingAndCreatesNothing) {
  EXPECT_EQ(iniRead(missingFile(), QStringLiteral("S"), QStringLiteral("key")), QString());
  // A folder's path cannot be read as a file and must give the same empty answer as a missing
  // file.
  EXPECT_EQ(iniRead(root_.path(), QStringLiteral("S"), QStringLiteral("key")), QString());
  EXPECT_EQ(entries(), QStringList());
}

TEST_F(IniFileTest, ReadsAroundAVeryLongLine) {
  // Ten MiB in one line stays below the 17 MiB that later tests expect to be refused, so this file
  // has to be handled in full. The line holds no equals sign and no bracket, so it is neither a
  // key nor a header.
  const QByteArray longLine(10 * 1024 * 1024, 'x');
  const QString file = fileWith("[S]\r\nkey=v\r\n" + longLine + "\r\nlast=w\r\n");
  EXPECT_EQ(iniRead(file, QStringLiteral("S"), QStringLiteral("key")), QStringLiteral("v"));
  EXPECT_EQ(iniRead(file, QStringLiteral("S"), QStringLiteral("last")), QStringLiteral("w"));
  ASSERT_TRUE(iniWrite(file, QStringLiteral("S"), QStringLiteral("key"), QStringLiteral("2")));
  // The rewrite has to carry the long line over byte for byte; cutting or splitting it would
  // change the user's file.
  EXPECT_EQ(readAll(file), "[S]\r\nkey=2\r\n" + longLine + "\r\nlast=w\r\n");
}

TEST_F(IniFileTest, WritingCreatesTheFileAndTheSection) {
  const QString file = missingFile();
  ASSERT_TRUE(
      iniWrite(file, QStringLiteral("OPTIONS"), QStringLiteral("WaveFile"), QStringLiteral("/m/曲.wav")));
  // A new file is UTF-8 without a byte order mark, has CRLF line ends, and spells section and key
  // as the caller did.
  EXPECT_EQ(readAll(file), QByteArray("[OPTIONS]\r\nWaveFile=/m/\xE6\x9B\xB2.wav\r\n"));
}

// Both before and after are whole files, so a row also pins down what the write must leave alone.
struct WriteRow {
  const char* name;
  QByteArray before;
  const char* section;
  const char* key;
  const char* value;
  QByteArray after;
};

// A replacement keeps the line up to and including its equals sign and renews the rest: `
// wavefile = old` becomes `  wavefile =new`, without the blank that stood before the old value. A
// new key goes behind the section's last line that is not blank, so x=1, blank line, [B] becomes
// x=1, z=3, blank line, [B]. Line ends and encoding are made uniform for the whole file, even
// where just one key changes.
const WriteRow kWrites[] = {
    {"replaces_and_keeps_the_rest", "; comment\r\n[A]\r\nx=1\r\n[OPTIONS]\r\nWaveFile=old\r\nOther=2\r\n",
     "OPTIONS", "WaveFile", "new", "; comment\r\n[A]\r\nx=1\r\n[OPTIONS]\r\nWaveFile=new\r\nOther=2\r\n"},
    {"replacement_keeps_the_lines_spelling", "[options]\r\n  wavefile = old\r\n", "OPTIONS", "WaveFile",
     "new", "[options]\r\n  wavefile =new\r\n"},
    {"adds_key_before_blank_lines_ending_the_section", "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n", "a", "z", "3",
     "[A]\r\nx=1\r\nz=3\r\n\r\n[B]\r\ny=2\r\n"},
    {"adds_key_to_the_last_section", "[A]\r\nx=1", "A", "z", "3", "[A]\r\nx=1\r\nz=3\r\n"},
    {"adds_key_to_an_empty_section", "[S]\r\n\r\n", "S", "k", "v", "[S]\r\nk=v\r\n\r\n"},
    {"adds_section_at_the_end", "[A]\r\nx=1\r\n", "B", "y", "2", "[A]\r\nx=1\r\n[B]\r\ny=2\r\n"},
    {"writes_into_the_first_duplicate_section", "[S]\r\na=1\r\n[S]\r\nk=2\r\n", "S", "k", "3",
     "[S]\r\na=1\r\nk=3\r\n[S]\r\nk=2\r\n"},
    {"replaces_only_the_first_duplicate_key", "[S]\r\nk=1\r\nk=2\r\n", "S", "K", "3",
     "[S]\r\nk=3\r\nk=2\r\n"},
    {"keeps_lines_before_any_section", "k=0\r\n[S]\r\n", "S", "k", "1", "k=0\r\n[S]\r\nk=1\r\n"},
    {"empty_value", "[S]\r\nk=1\r\n", "S", "k", "", "[S]\r\nk=\r\n"},
    {"lf_file_becomes_crlf", "[S]\nk=1\nj=2", "S", "k", "9", "[S]\r\nk=9\r\nj=2\r\n"},
    {"cp932_file_becomes_utf8", cp932(QStringLiteral("[S]\nname=曲\n")), "S", "k", "v",
     "[S]\r\nname=\xE6\x9B\xB2\r\nk=v\r\n"},
    {"bom_is_dropped", "\xEF\xBB\xBF[S]\r\nk=1\r\n", "S", "k", "2", "[S]\r\nk=2\r\n"},
    {"section_named_by_blanks_around_it", "[S]\r\n", " S ", " k ", " v ", "[S]\r\nk= v \r\n"},
};

TEST_F(IniFileTest, WritingChangesOnlyTheOneKey) {
  for (const WriteRow& row : kWrites) {
    SCOPED_TRACE(row.name);
    const QString file = fileWith(row.before);
    ASSERT_TRUE(iniWrite(file, QString::fromUtf8(row.section), QString::fromUtf8(row.key),
                         QString::fromUtf8(row.value)));
    EXPECT_EQ(readAll(file), row.after);
    // Blanks around a value are written as given but dropped on reading: " v " is stored as `k= v
    // ` and comes back as "v". QString::trimmed would also strip an ideographic space, which
    // iniRead keeps, so a row with such a value at its edge would need another comparison.
    EXPECT_EQ(iniRead(file, QString::fromUtf8(row.section), QString::fromUtf8(row.key)),
              QString::fromUtf8(row.value).trimmed());
    // Saving may use a helper file on the way, but nothing besides test.ini may remain afterwards.
    EXPECT_EQ(entries(), QStringList{QStringLiteral("test.ini")});
  }
}

TEST_F(IniFileTest, AValueWrittenIsReadBackByTheNextCall) {
  const QString file = missingFile();
  // The values cover a path with backslashes and half-width kana, the characters that have a
  // meaning in INI syntax, a character outside the basic plane (two UTF-16 units), and a leading
  // minus.
  const QString values[] = {QStringLiteral("C:\\音楽\\ｱｲｳ.wav"), QStringLiteral("a;b#c=[d]"),
                            QStringLiteral("\U0001F3B5"), QStringLiteral("-1")};
  for (const QString& value : values) {
    SCOPED_TRACE(value.toStdString());
    ASSERT_TRUE(iniWrite(file, QStringLiteral("OPTIONS"), QStringLiteral("Key"), value));
    // Reading with another case than the one written shows that names are matched without regard
    // to case here too.
    EXPECT_EQ(iniRead(file, QStringLiteral("options"), QStringLiteral("KEY")), value);
  }
  // Four writes to one key leave one line, since each replaces the value before it. The name keeps
  // the spelling of the first write, and the last value stands.
  EXPECT_EQ(readAll(file), QByteArray("[OPTIONS]\r\nKey=-1\r\n"));
}

TEST_F(IniFileTest, RefusesNamesAndValuesThatWouldBreakTheFile) {
  const QByteArray before("[S]\r\nk=1\r\n");
  const QString file = fileWith(before);
  struct Row {
    const char* name;
    QString section, key, value;
  };
  // Valid parts for the rows below, so that a row has a single bad part and its refusal can have
  // no other cause.
  const QString s = QStringLiteral("S");
  const QString k = QStringLiteral("k");
  const QString v = QStringLiteral("v");
  // Each bad part would change the file's structure or could not be found again. The value
  // "a\nx=1" would add a second key x, the key "k\n[T]" would open a section, and the key "a=b"
  // would be read back as key a with value b=....
  const Row rows[] = {
      {"cr_in_value", s, k, QStringLiteral("a\rb")},
      {"lf_in_value", s, k, QStringLiteral("a\nx=1")},
      {"nul_in_value", s, k, QStringLiteral("a") + QChar(u'\0')},
      {"lf_in_key", s, QStringLiteral("k\n[T]"), v},
      {"cr_in_section", QStringLiteral("S\r"), k, v},
      {"equals_in_key", s, QStringLiteral("a=b"), v},
      {"bracket_in_section", QStringLiteral("S]x"), k, v},
      {"key_opening_a_header", s, QStringLiteral("[T]"), v},
      {"empty_key", s, QString(), v},
      {"blank_key", s, QStringLiteral("  "), v},
      {"empty_section", QString(), k, v},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_FALSE(iniWrite(file, row.section, row.key, row.value));
    // One file serves all rows, so it must still hold its first bytes after each refusal, or the
    // following rows would start from something else.
    EXPECT_EQ(readAll(file), before);
    EXPECT_EQ(entries(), QStringList{QStringLiteral("test.ini")});
  }
}

TEST_F(IniFileTest, AFailedWriteLeavesNothingBehind) {
  // Missing parent folders are not created on the way; the write fails instead.
  EXPECT_FALSE(iniWrite(root_.file(QStringLiteral("no/such/folder.ini")), QStringLiteral("S"),
                        QStringLiteral("k"), QStringLiteral("v")));
  // A folder stands where the file should go, so the write cannot replace it. The checks below
  // look beside the folder and inside it for leftovers.
  const QString folder = root_.makeFolder(QStringLiteral("folder.ini"));
  EXPECT_FALSE(iniWrite(folder, QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v")));
  EXPECT_EQ(entries(), QStringList{QStringLiteral("folder.ini")});
  EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

TEST_F(IniFileTest, AFileTooLargeToReadIsNotReplaced) {
  // The key stands at the very start, where a partial read would find it. Writing back only what
  // was read would lose the remaining megabytes, so the write has to fail and leave the bytes as
  // they were.
  const QByteArray huge = "[S]\r\nk=1\r\n" + QByteArray(17 * 1024 * 1024, 'x');
  const QString file = fileWith(huge);
  EXPECT_FALSE(iniWrite(file, QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("2")));
  EXPECT_EQ(readAll(file), huge);
}

// The cache keeps the file it read; whatever changes the file outside it must be seen.
struct OutsideChangeRow {
  const char* name;
  // Returns nothing because the ASSERT macros inside the lambdas need a void function. A failed
  // one leaves the lambda only; the test itself goes on to its next read.
  std::function<void(const QString& path, const QString& folder)> change;
  QString value;  // of [S] k after the change
};

const OutsideChangeRow kOutsideChanges[] = {
    // Same size, written in place: only the times tell.
    {"rewritten_in_place_same_size",
     [](const QString& path, const QString&) {
       QFile file(path);
       ASSERT_TRUE(file.open(QIODevice::ReadWrite));
       // ReadWrite does not truncate, and the new text has the same 10 bytes as the old, so file
       // and size stay the same. The QFile's destructor closes it and flushes the bytes before the
       // cache reads again.
       file.write("[S]\r\nk=2\r\n");
     },
     QStringLiteral("2")},
    // Another file renamed over it, as an editor or another copy's save does.
    {"replaced_by_rename",
     [](const QString& path, const QString& folder) {
       // The second file lies in the same folder, because rename cannot move a file across file
       // systems.
       const QString other = folder + QStringLiteral("/other.ini");
       QFile file(other);
       ASSERT_TRUE(file.open(QIODevice::WriteOnly));
       file.write("[S]\r\nk=3\r\n");
       // Closing flushes Qt's buffer; without it the renamed file could still be empty when it is
       // read.
       file.close();
       // QFile::rename refuses to replace an existing file, so the POSIX call is used, which does
       // replace it.
       ASSERT_EQ(::rename(other.toLocal8Bit().constData(), path.toLocal8Bit().constData()), 0);
     },
     QStringLiteral("3")},
    {"deleted", [](const QString& path, const QString&) { ASSERT_TRUE(QFile::remove(path)); }, QString()},
};

// A file last modified an hour ago, so the cache keeps it.
QString agedFile(const QString& path) {
  // The array holds the access time first and then the modification time; both are set to 3600
  // seconds ago.
  const timespec anHourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
  // This is an EXPECT because ASSERT cannot be used in a function that returns a value.
  EXPECT_EQ(::utimensat(AT_FDCWD, path.toLocal8Bit().constData(), anHourAgo, 0), 0);
  return path;
}

TEST_F(IniFileTest, TheCacheReadsAFileChangedOutsideIt) {
  for (const OutsideChangeRow& row : kOutsideChanges) {
    SCOPED_TRACE(row.name);
    const QString file = agedFile(fileWith("[S]\r\nk=1\r\n"));
    IniCache cache;
    // This read fills the cache. Without it the read after the change would be a first read and
    // prove nothing about noticing changes.
    ASSERT_EQ(cache.read(file, QStringLiteral("S"), QStringLiteral("k")), QStringLiteral("1"));
    row.change(file, root_.path());
    EXPECT_EQ(cache.read(file, QStringLiteral("S"), QStringLiteral("k")), row.value);
  }
}

TEST_F(IniFileTest, TheCacheKeepsItsOwnWritesAndEveryOtherLine) {
  const QString file = agedFile(fileWith("; note\r\n[S]\r\nk=1\r\n[T]\r\nj=x\r\n"));
  IniCache cache;
  ASSERT_EQ(cache.read(file, QStringLiteral("S"), QStringLiteral("k")), QStringLiteral("1"));
  ASSERT_TRUE(cache.write(file, QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("2")));
  // This second write works on what the first one left: if it started from the text first read, k
  // would fall back to 1.
  ASSERT_TRUE(cache.write(file, QStringLiteral("T"), QStringLiteral("new"), QStringLiteral("y")));
  EXPECT_EQ(cache.read(file, QStringLiteral("s"), QStringLiteral("K")), QStringLiteral("2"));
  EXPECT_EQ(cache.read(file, QStringLiteral("T"), QStringLiteral("j")), QStringLiteral("x"));
  EXPECT_EQ(readAll(file), QByteArray("; note\r\n[S]\r\nk=2\r\n[T]\r\nj=x\r\nnew=y\r\n"));
  // A plain read of the file agrees with what the cache holds.
  EXPECT_EQ(iniRead(file, QStringLiteral("T"), QStringLiteral("new")), QStringLiteral("y"));
  // Another path is another file.
  const QString second = root_.write(QStringLiteral("second.ini"), "[S]\r\nk=9\r\n");
  EXPECT_EQ(cache.read(second, QStringLiteral("S"), QStringLiteral("k")), QStringLiteral("9"));
  // Reading the second file in between must not displace or mix up the answers for the first; both
  // hold the same section and key with different values.
  EXPECT_EQ(cache.read(file, QStringLiteral("S"), QStringLiteral("k")), QStringLiteral("2"));
}

TEST_F(IniFileTest, TheCacheLeavesAFileItCannotReadAlone) {
  const QByteArray huge(17 * 1024 * 1024, 'x');
  const QString file = fileWith(huge);
  IniCache cache;
  EXPECT_EQ(cache.read(file, QStringLiteral("S"), QStringLiteral("k")), QString());
  // Having failed to read the file, the cache must not take it for an empty one. A write on that
  // footing would replace 17 MiB with a short [S] section.
  EXPECT_FALSE(cache.write(file, QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("1")));
  EXPECT_EQ(readAll(file), huge);
}

}  // namespace
}  // namespace sonelka::platform

/*
 * Runs the file functions against real files, folders and links in a temporary folder, and the
 * functions for standard places against a changed environment. FileSystemTest gives each of its
 * tests a new, empty root_, which the test fills before it calls the function in question. The
 * tests that write or delete also look at what is left on disk afterwards, so stray temporary
 * files and lost contents show up. ScopedEnv puts changed variables back, so that one row or test
 * does not affect the next.
 */
#include "platform/files/file_system.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <climits>
#include <csignal>

#include "support/qt_printers.h"
#include "support/temp_env.h"

namespace sonelka::platform {
namespace {

using sonelka::testing::readAll;
using sonelka::testing::TempFolder;

// Listings are compared as sorted lists on both sides, so the tests do not depend on the order in
// which a folder gives its entries.
QStringList sorted(QStringList names) {
  names.sort();
  return names;
}

// The target need not exist, which is how the tests make dangling links. A failed ASSERT leaves
// only this helper, not the test that called it.
void makeLink(const QString& target, const QString& link) {
  ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0);
}

// Uses EXPECT because ASSERT cannot be used in a function that returns a value; if stat fails, the
// zeroed info makes the result 0. The mask drops the file type and keeps the permission, set-id
// and sticky bits.
mode_t modeOf(const QString& path) {
  struct stat info {};
  EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
  return info.st_mode & 07777;
}

// gtest builds a new fixture object for each test, so root_ is a different folder every time.
class FileSystemTest : public ::testing::Test {
 protected:
  TempFolder root_;
};

TEST_F(FileSystemTest, ExistenceFollowsLinksAndCountsDotFiles) {
  root_.write(QStringLiteral("file.wav"), "x");
  root_.write(QStringLiteral(".hidden"), "x");
  root_.makeFolder(QStringLiteral("folder"));
  makeLink(root_.file(QStringLiteral("file.wav")), root_.file(QStringLiteral("to_file")));
  makeLink(root_.file(QStringLiteral("folder")), root_.file(QStringLiteral("to_folder")));
  makeLink(root_.file(QStringLiteral("missing")), root_.file(QStringLiteral("dangling")));
  struct Row {
    const char* name;
    bool exists, folder, file;
  };
  // A link answers as its target does: to_folder is a folder and no file, and dangling does not
  // even exist, although the link itself is there.
  const Row rows[] = {
      {"file.wav", true, false, true},  {".hidden", true, false, true},   {"folder", true, true, false},
      {"to_file", true, false, true},   {"to_folder", true, true, false}, {"dangling", false, false, false},
      {"missing", false, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const QString path = root_.file(QString::fromUtf8(row.name));
    EXPECT_EQ(pathExists(path), row.exists);
    EXPECT_EQ(isFolder(path), row.folder);
    EXPECT_EQ(isFile(path), row.file);
  }
  // The NUL ends the name for the kernel but not for us: "file.wav\0x" is no file.
  EXPECT_FALSE(pathExists(root_.file(QStringLiteral("file.wav")) + QChar(u'\0') + u'x'));
}

TEST_F(FileSystemTest, ListFilesGivesNonFolderEntriesMatchingWithoutRegardToCase) {
  for (const char* name : {"a.WAV", "b.wav", "c.Wav", ".hidden.wav", "d.wave", "e.wav.bak", "f.lnk"}) {
    root_.write(QString::fromUtf8(name), "x");
  }
  root_.makeFolder(QStringLiteral("sub.wav"));
  makeLink(root_.file(QStringLiteral("b.wav")), root_.file(QStringLiteral("link.wav")));
  makeLink(root_.file(QStringLiteral("sub.wav")), root_.file(QStringLiteral("folderlink.wav")));
  makeLink(root_.file(QStringLiteral("gone")), root_.file(QStringLiteral("broken.wav")));

  // The pattern has to cover the whole name, which rules out d.wave and e.wav.bak. Links are
  // judged by their target: link.wav is listed, while folderlink.wav leads to a folder and
  // broken.wav to nothing.
  const std::optional<QStringList> names = listFiles(root_.path(), QStringLiteral("*.WAV"));
  ASSERT_TRUE(names.has_value());
  EXPECT_EQ(sorted(*names), sorted({QStringLiteral("a.WAV"), QStringLiteral("b.wav"), QStringLiteral("c.Wav"),
                                    QStringLiteral(".hidden.wav"), QStringLiteral("link.wav")}));

  // Several wildcards in one pass: a name matching any, once even when it matches two.
  const std::optional<QStringList> either = listFiles(
      root_.path(), QStringList{QStringLiteral("*.LNK"), QStringLiteral("?.WAV"), QStringLiteral("a.*")});
  ASSERT_TRUE(either.has_value());
  // a.WAV matches both "?.WAV" and "a.*" but is expected once. link.wav and .hidden.wav drop out
  // because "?" stands for exactly one character.
  EXPECT_EQ(sorted(*either), sorted({QStringLiteral("a.WAV"), QStringLiteral("b.wav"),
                                     QStringLiteral("c.Wav"), QStringLiteral("f.lnk")}));
}

TEST_F(FileSystemTest, WildcardsMatchAsciiAndUnicodeCase) {
  struct Row {
    const char* pattern;
    const char* name;
    bool matches;
  };
  const Row rows[] = {
      {"*.lnk", "X.LNK", true},
      {"?.txt", "a.txt", true},
      {"?.txt", "ab.txt", false},
      {"a*b*c", "aXXbYbc", true},
      {"a*b*c", "aXXbYbcd", false},
      {"*", "anything", true},
      {"", "x", false},
      {"**.wav", "x.wav", true},
      {"*.WAV", "曲.wav", true},
      {"曲?.wav", "曲1.WAV", true},
      {"?.wav", "\U0001F3B5.wav", true},  // "?" takes a whole character, not half a pair
      {"*.ÄÖ", "x.äö", true},
      {"ÉCOLE.WAV", "école.wav", true},
      {"Ａ.wav", "ａ.WAV", true},  // full-width letters have case too
      {"ア.wav", "ｱ.wav", false},  // but width is not case
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.pattern) + " ~ " + row.name);
    // Each row gets its own folder with a single file, so the result is either that one name or an
    // empty list.
    const TempFolder folder;
    folder.write(QString::fromUtf8(row.name), "x");
    const std::optional<QStringList> names = listFiles(folder.path(), QString::fromUtf8(row.pattern));
    ASSERT_TRUE(names.has_value());
    EXPECT_EQ(*names, row.matches ? QStringList{QString::fromUtf8(row.name)} : QStringList{});
  }
}

// nullopt means the folder could not be listed and an empty list means it has no matching files;
// callers can tell the two apart.
TEST_F(FileSystemTest, ListFilesOfSomethingThatIsNoFolderGivesNothing) {
  root_.write(QStringLiteral("file"), "x");
  EXPECT_EQ(listFiles(root_.file(QStringLiteral("missing")), QStringLiteral("*")), std::nullopt);
  EXPECT_EQ(listFiles(root_.file(QStringLiteral("file")), QStringLiteral("*")), std::nullopt);
  EXPECT_EQ(listFiles(root_.makeFolder(QStringLiteral("empty")), QStringLiteral("*")), QStringList());
}

TEST_F(FileSystemTest, CountEntriesCountsFilesFoldersAndDotFiles) {
  root_.write(QStringLiteral("a"), "x");
  root_.write(QStringLiteral(".b"), "x");
  root_.makeFolder(QStringLiteral("c"));
  EXPECT_EQ(countEntries(root_.path()), 3);
  // An empty folder and a missing one both count as 0, so the count alone does not show whether
  // the folder exists.
  EXPECT_EQ(countEntries(root_.file(QStringLiteral("c"))), 0);
  EXPECT_EQ(countEntries(root_.file(QStringLiteral("missing"))), 0);
}

// The steps build on each other: the file put into the folder is what makes the first removal
// fail, and deleting it lets the last one succeed.
TEST_F(FileSystemTest, FoldersAndFilesAreMadeAndRemoved) {
  const QString folder = root_.file(QStringLiteral("new"));
  EXPECT_TRUE(makeFolder(folder));
  EXPECT_TRUE(isFolder(folder));
  EXPECT_TRUE(makeFolder(folder));  // already there
  // Only the last folder of a path is made; missing parents are not.
  EXPECT_FALSE(makeFolder(root_.file(QStringLiteral("no/such/parent"))));
  const QString file = root_.write(QStringLiteral("new/file"), "content");
  EXPECT_FALSE(makeFolder(file));
  EXPECT_FALSE(removeEmptyFolder(folder));
  EXPECT_TRUE(isFolder(folder));

  // The file still holds "content" here, so this shows that an existing file is emptied and not
  // refused.
  EXPECT_TRUE(createEmptyFile(file));
  EXPECT_EQ(readAll(file), QByteArray());
  EXPECT_TRUE(isFile(file));
  EXPECT_TRUE(deleteFile(file));
  EXPECT_FALSE(pathExists(file));
  EXPECT_FALSE(deleteFile(file));
  // The folder is empty by now, so the refusal is due to its being a folder; removing it takes
  // removeEmptyFolder.
  EXPECT_FALSE(deleteFile(folder));
  EXPECT_TRUE(removeEmptyFolder(folder));
  EXPECT_FALSE(pathExists(folder));
  const QString fresh = root_.file(QStringLiteral("fresh"));
  EXPECT_TRUE(createEmptyFile(fresh));
  EXPECT_TRUE(isFile(fresh));
}

TEST_F(FileSystemTest, ResolveCaseInsensitiveFindsTheOnDiskSpelling) {
  root_.write(QStringLiteral("song.txt"), "x");
  root_.write(QStringLiteral("SONG.wav"), "x");
  root_.write(QStringLiteral("song.WAV"), "x");
  root_.write(QStringLiteral("Sub/inner.txt"), "x");
  root_.write(QStringLiteral("äÖ.txt"), "x");
  makeLink(root_.file(QStringLiteral("nowhere")), root_.file(QStringLiteral("Gone.txt")));
  struct Row {
    const char* asked;
    const char* found;  // "" when nothing matches
  };
  // SONG.wav and song.WAV both fit "song.wav" without regard to case. Neither is an exact match,
  // and capital S sorts before small s, so SONG.wav is taken.
  const Row rows[] = {
      {"song.txt", "song.txt"},
      {"Song.TXT", "song.txt"},
      {"song.wav", "SONG.wav"},  // two spellings: the first in sorted order
      {"SONG.WAV", "SONG.wav"},
      {"sub", "Sub"},
      {"Sub/INNER.TXT", "Sub/inner.txt"},
      {"sub/inner.txt", ""},  // only the last component is resolved
      {"ÄÖ.TXT", "äÖ.txt"},
      {"missing.txt", ""},
      {"gone.txt", ""},  // a dangling link names nothing
      {"nofolder/x.txt", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.asked);
    const QString found = QString::fromUtf8(row.found);
    EXPECT_EQ(resolveCaseInsensitive(root_.file(QString::fromUtf8(row.asked))),
              found.isEmpty() ? QString() : root_.file(found));
  }
  EXPECT_EQ(resolveCaseInsensitive(QString()), QString());
}

// Here nothing stands before the last slash, so the folder to search has to be taken as "/" and
// not as an empty name.
TEST_F(FileSystemTest, ResolveCaseInsensitiveWorksInTheRootFolder) {
  const QString tmp = QStringLiteral("/TMP");
  EXPECT_EQ(resolveCaseInsensitive(tmp), QStringLiteral("/tmp"));
}

TEST_F(FileSystemTest, ReadFileGivesTheWholeFileWithinTheLimit) {
  // The explicit 16 keeps the zero byte and what follows it: 8 bytes up to the line feed, the
  // zero, 6 letters and FF.
  const QByteArray content("line 1\r\n\0binary\xFF", 16);
  const QString file = root_.write(QStringLiteral("f"), content);
  EXPECT_EQ(readFile(file), content);
  // The limit is inclusive: 16 bytes pass a limit of 16. With 15 the result is nullopt, not a
  // shortened content.
  EXPECT_EQ(readFile(file, content.size()), content);
  EXPECT_EQ(readFile(file, content.size() - 1), std::nullopt);
  // An empty file gives an empty array, which is a success; nullopt is kept for what cannot be
  // read, such as a folder or a missing file.
  EXPECT_EQ(readFile(root_.write(QStringLiteral("empty"), {})), QByteArray());
  EXPECT_EQ(readFile(root_.path()), std::nullopt);
  EXPECT_EQ(readFile(root_.file(QStringLiteral("missing"))), std::nullopt);
  // Files under /proc report a size of 0 and still have content.
  const std::optional<QByteArray> status = readFile(QStringLiteral("/proc/self/status"));
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(status->startsWith("Name:"));
}

TEST_F(FileSystemTest, WriteFileAtomicCreatesAndReplaces) {
  const QString file = root_.file(QStringLiteral("settings.ini"));
  ASSERT_TRUE(writeFileAtomic(file, "first"));
  EXPECT_EQ(readAll(file), QByteArray("first"));
  // umask can only be read by setting it, so it is set to 0 and put back at once. With a mask of
  // 022 the new file should have 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(modeOf(file), 0666 & ~mask);

  // Replacing a file by a newly written one would give it the default mode, so a mode set by the
  // user has to be carried over.
  ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0640), 0);
  ASSERT_TRUE(writeFileAtomic(file, "second, longer"));
  EXPECT_EQ(readAll(file), QByteArray("second, longer"));
  EXPECT_EQ(modeOf(file), 0640);
  // Hidden is included so that a temporary file left behind under a dot name would be noticed as
  // well.
  EXPECT_EQ(QDir(root_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{QStringLiteral("settings.ini")});
}

TEST_F(FileSystemTest, WriteFileAtomicHandlesNamesTooLongForATemporaryPrefix) {
  // With NAME_MAX at 255 the name has 253 bytes, so a temporary name made by adding more than two
  // bytes to it could not be created.
  const QString file = root_.file(QString(NAME_MAX - 2, u'n'));
  ASSERT_TRUE(writeFileAtomic(file, "data"));
  EXPECT_EQ(readAll(file), QByteArray("data"));
}

TEST_F(FileSystemTest, WriteFileAtomicFailsCleanlyWhereItCannotWrite) {
  const QString file = root_.write(QStringLiteral("plain"), "old");
  const QString folder = root_.makeFolder(QStringLiteral("folder"));
  const struct {
    const char* name;
    QString path;
  } rows[] = {
      {"folder_missing", root_.file(QStringLiteral("missing/x.ini"))},
      {"parent_is_a_file", file + QStringLiteral("/x.ini")},
      {"target_is_a_folder", folder},
      {"nul_in_name", root_.file(QStringLiteral("a")) + QChar(u'\0')},
      {"ends_in_slash", root_.path() + u'/'},
  };
  // The same tree serves all rows, so each failed write must leave it as it was: the old content,
  // the folder and no additional entry.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_FALSE(writeFileAtomic(row.path, "new"));
    EXPECT_EQ(readAll(file), QByteArray("old"));
    EXPECT_TRUE(isFolder(folder));
    EXPECT_EQ(QDir(root_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("folder"), QStringLiteral("plain")}));
  }
}

// A file size limit makes write() fail part-way, as a full disk would, even for root.
TEST_F(FileSystemTest, WriteFileAtomicKeepsTheOldFileWhenWritingFailsHalfWay) {
  // The old content is below the 4096-byte limit set further down and the new one far above it, so
  // the new data breaks off part-way.
  const QByteArray old(3000, 'o');
  const QString file = root_.write(QStringLiteral("volume.ini"), old);
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Going over the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets
  // write() return an error instead.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // Only the soft limit is lowered. The hard limit stays, so the old value can be set again
  // without special rights.
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // The limit holds for the whole process, including a log the test run may write to a file, so
  // the result is kept and checked only after limit and handler are restored.
  const bool written = writeFileAtomic(file, QByteArray(100000, 'n'));
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(written);
  EXPECT_EQ(readAll(file), old);
  EXPECT_EQ(QDir(root_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{QStringLiteral("volume.ini")});
}

// The length that counts is in encoded bytes, and PATH_MAX includes the closing NUL: with 4096, a
// path of 4095 bytes passes and one of 4096 does not. At three bytes each, 1365 of the kana would
// still fit.
TEST(FileSystemNamesTest, PathNameErrorFlagsNulAndOverlongPaths) {
  struct Row {
    const char* name;
    QString path;
    int error;
  };
  const Row rows[] = {
      {"ordinary", QStringLiteral("/home/u/Music/曲.wav"), 0},
      {"empty", QString(), 0},
      {"embedded_nul", QStringLiteral("/a") + QChar(u'\0') + u'b', 52},
      {"longest", QString(PATH_MAX - 1, u'a'), 0},
      {"one_too_long", QString(PATH_MAX, u'a'), 52},
      // 1366 characters, but 4098 bytes once encoded.
      {"long_once_encoded", QString(1366, u'あ'), 52},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(pathNameError(row.path), row.error);
  }
}

TEST(FileSystemNamesTest, FileNamePartIsWhatFollowsTheLastSlash) {
  EXPECT_EQ(fileNamePart(QStringLiteral("/a/b.wav")), QStringLiteral("b.wav"));
  EXPECT_EQ(fileNamePart(QStringLiteral("b.wav")), QStringLiteral("b.wav"));
  // A path ending in a slash has an empty name part; the folder's own name is not given instead.
  EXPECT_EQ(fileNamePart(QStringLiteral("/a/")), QString());
}

// Sets (or with nullptr unsets) an environment variable and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value)
      : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
    // nullptr and "" differ: the first removes the variable, the second sets it to an empty value.
    // The old state was already read by the member initialisers above, before this change.
    if (value != nullptr) {
      qputenv(name, value);
    } else {
      qunsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (had_) {
      qputenv(name_, old_);
    } else {
      qunsetenv(name_);
    }
  }
  // A copy would put the old value back a second time, possibly over a later change.
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  // Only the pointer is kept, so the name has to outlive the object; the string literals used
  // below do.
  const char* name_;
  // Needed beside old_, because qgetenv gives an empty array both for an unset variable and for an
  // empty one.
  bool had_;
  QByteArray old_;
};

TEST(FileSystemPlacesTest, AppDataFolderHonoursAnAbsoluteXdgConfigHome) {
  // Lives until the end of the test, so the fallback rows and the homeFolder check all see the
  // same home.
  const ScopedEnv home("HOME", "/home/user");
  struct Row {
    const char* name;
    const char* xdg;
    QString folder;
  };
  const Row rows[] = {
      {"set", "/cfg/here", QStringLiteral("/cfg/here")},
      {"trailing_slash", "/cfg/here/", QStringLiteral("/cfg/here")},
      {"empty", "", QStringLiteral("/home/user/.config")},
      {"relative_is_ignored", "cfg", QStringLiteral("/home/user/.config")},
      {"unset", nullptr, QStringLiteral("/home/user/.config")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Set anew for each row and undone at its end, so appDataFolder has to read the environment on
    // every call and must not remember an earlier answer.
    const ScopedEnv xdg("XDG_CONFIG_HOME", row.xdg);
    EXPECT_EQ(appDataFolder(), row.folder);
  }
  EXPECT_EQ(homeFolder(), QStringLiteral("/home/user"));
}

TEST(FileSystemPlacesTest, TempFolderPrefersTempThenTmpdir) {
  struct Row {
    const char* name;
    const char* temp;
    const char* tmpdir;
    QString folder;
  };
  // An empty TEMP counts as unset and lets TMPDIR decide; /tmp is the answer when neither is set.
  const Row rows[] = {
      {"temp", "/t/temp", "/t/tmpdir", QStringLiteral("/t/temp")},
      {"empty_temp", "", "/t/tmpdir", QStringLiteral("/t/tmpdir")},
      {"only_tmpdir", nullptr, "/t/tmpdir", QStringLiteral("/t/tmpdir")},
      {"neither", nullptr, nullptr, QStringLiteral("/tmp")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Both variables are set or removed in each row, so values from the surrounding environment
    // cannot decide the result.
    const ScopedEnv temp("TEMP", row.temp);
    const ScopedEnv tmpdir("TMPDIR", row.tmpdir);
    EXPECT_EQ(tempFolder(), row.folder);
  }
}

TEST(FileSystemPlacesTest, ExecutableFolderIsTheTestProgramsFolder) {
  // applicationDirPath needs a QCoreApplication to exist, so this test cannot run in a program
  // that makes none.
  EXPECT_EQ(executableFolder(), QCoreApplication::applicationDirPath());
}

}  // namespace
}  // namespace sonelka::platform

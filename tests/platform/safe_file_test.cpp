/*
 * Runs the file readers and writers against real temporary folders holding fifos, devices, links,
 * a locked file and the remains of a killed writer. The write tests compare the folder as well as
 * the return value, because a leftover temporary or a link turned into a plain file shows only
 * there. For known files the order matters: identityNow records what the path names, the row's
 * change alters the folder, and replaceKnownFile then judges the path by that earlier identity.
 */
#include "platform/files/safe_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <csignal>

#include "support/qt_printers.h"
#include "support/temp_env.h"

namespace sonelka::platform {
namespace {

using sonelka::testing::readAll;
using sonelka::testing::TempFolder;

// The bytes live in the returned array, so constData() may be used only within the same expression
// unless the array is kept, as linkText does.
QByteArray native(const QString& path) { return QFile::encodeName(path); }

// Hidden brings in the dot files, which is how the temporaries are named, and System brings in
// fifos and links that lead nowhere. Sorting by name lets a test compare with a fixed list.
QStringList entriesOf(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                                QDir::Name);
}

// A read that blocks ends the test program instead of hanging the suite.
class NoHang {
 public:
  // After 20 seconds SIGALRM arrives, and its default action ends the process.
  NoHang() { ::alarm(20); }
  // Cancels the pending alarm, so later tests do not inherit the countdown.
  ~NoHang() { ::alarm(0); }
};

TEST(SafeFileRead, TakesRegularFilesOnlyAndNeverBlocks) {
  const NoHang guard;
  TempFolder root;
  const QString fifo = root.file(QStringLiteral("DIRHSTRY.TXT"));
  // Nobody opens the write end, so a plain blocking open for reading would wait here forever.
  ASSERT_EQ(::mkfifo(native(fifo).constData(), 0600), 0);
  const QString regular = root.write(QStringLiteral("plain.txt"), "a\r\n");
  struct Row {
    const char* name;
    QString path;
  };
  const Row rows[] = {
      {"fifo", fifo},
      {"device", QStringLiteral("/dev/zero")},
      {"folder", root.path()},
      {"missing", root.file(QStringLiteral("none"))},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(readFile(row.path), std::nullopt);
    // The byte limit alone could stop the endless device and still report success, so false shows
    // that the kind of file was refused.
    EXPECT_FALSE(readLines(row.path, 100, 1000, [](const QString&) { return true; }));
    EXPECT_EQ(openRegularFile(row.path), -1);
  }
  EXPECT_EQ(readFile(regular), QByteArray("a\r\n"));
}

TEST(SafeFileRead, ReadLinesSplitsAtEveryLineEndAndSkipsWhatItCannotHold) {
  TempFolder root;
  const QString file = root.write(QStringLiteral("lines.txt"),
                                  "one\r\ntwo\nthree\rfour\r\n\r\n" + QByteArray(50, 'x') + "\r\nlast");
  QStringList lines;
  // The limits are 10 for a line and 1000 bytes for the whole read. CR LF counts as one line end
  // and a lone CR as another, the empty line is handed on, the 50 x's are dropped without ending
  // the read, and "last" needs no line end.
  ASSERT_TRUE(readLines(file, 10, 1000, [&](const QString& line) {
    lines << line;
    return true;
  }));
  EXPECT_EQ(lines, (QStringList{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three"),
                                QStringLiteral("four"), QString(), QStringLiteral("last")}));

  // A line cut by the byte limit could name something else: it is not handed on.
  lines.clear();
  // With 16 bytes, "one\r\n" ends at 5, "two\n" at 9 and "three\r" at 15, which leaves only the
  // "f" of "four".
  ASSERT_TRUE(readLines(file, 10, 16, [&](const QString& line) {
    lines << line;
    return true;
  }));
  EXPECT_EQ(lines, (QStringList{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")}));

  lines.clear();
  // The callback returns false at the second line, which stops the read early but still counts as
  // success.
  ASSERT_TRUE(readLines(file, 10, 1000, [&](const QString& line) {
    lines << line;
    return lines.size() < 2;
  }));
  EXPECT_EQ(lines, (QStringList{QStringLiteral("one"), QStringLiteral("two")}));

  // Each line in its own encoding: an old CP932 line beside a UTF-8 one.
  const QString mixed = root.write(QStringLiteral("mixed.txt"), "\x89\xB9\x8A\x79\r\n\xE9\x9F\xB3\r\n");
  lines.clear();
  // 0x89 cannot begin a UTF-8 character, so the first line has to be CP932, while E9 9F B3 is one
  // valid UTF-8 character.
  ASSERT_TRUE(readLines(mixed, 100, 1000, [&](const QString& line) {
    lines << line;
    return true;
  }));
  EXPECT_EQ(lines, (QStringList{QStringLiteral("音楽"), QStringLiteral("音")}));
}

TEST(SafeFileWrite, KeepsReadOnlyFilesAndReplacesALinksTargetInItsOwnFolder) {
  TempFolder root;
  const QString settings = root.makeFolder(QStringLiteral("settings"));
  const QString dotfiles = root.makeFolder(QStringLiteral("dotfiles"));
  const QString target = root.write(QStringLiteral("dotfiles/real.ini"), "old");
  const QString readOnly = root.write(QStringLiteral("settings/locked.ini"), "old");
  ASSERT_EQ(::chmod(native(readOnly).constData(), 0444), 0);
  // A relative target counts from the link's own folder, so this leads out of settings and into
  // dotfiles.
  ASSERT_EQ(::symlink("../dotfiles/real.ini", native(settings + QStringLiteral("/linked.ini")).constData()),
            0);
  ASSERT_EQ(::symlink(native(settings + QStringLiteral("/linked.ini")).constData(),
                      native(settings + QStringLiteral("/chain.ini")).constData()),
            0);
  ASSERT_EQ(::symlink("../dotfiles/new.ini", native(settings + QStringLiteral("/dangling.ini")).constData()),
            0);

  // The folder is still writable, so a rename over the file would succeed; the refusal has to come
  // from looking at the file itself.
  EXPECT_FALSE(writeFileAtomic(readOnly, "new"));
  EXPECT_EQ(readAll(readOnly), "old");

  struct Row {
    const char* name;
    QString written;
    QString reached;
  };
  const Row rows[] = {
      {"relative_link", settings + QStringLiteral("/linked.ini"), target},
      {"link_to_a_link", settings + QStringLiteral("/chain.ini"), target},
      {"dangling_link", settings + QStringLiteral("/dangling.ini"), dotfiles + QStringLiteral("/new.ini")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The first two rows reach the same target, so each writes its own text and cannot pass on
    // what the row before left.
    const QByteArray data = QByteArray("by ") + row.name;
    ASSERT_TRUE(writeFileAtomic(row.written, data));
    EXPECT_EQ(readAll(row.reached), data);
    // lstat looks at the link itself, where stat would follow it and report the target.
    struct stat info {};
    ASSERT_EQ(::lstat(native(row.written).constData(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
  }
  EXPECT_EQ(entriesOf(settings), (QStringList{QStringLiteral("chain.ini"), QStringLiteral("dangling.ini"),
                                              QStringLiteral("linked.ini"), QStringLiteral("locked.ini")}));
  EXPECT_EQ(entriesOf(dotfiles), (QStringList{QStringLiteral("new.ini"), QStringLiteral("real.ini")}));
}

// The identity of what path names now, as a read through it records it.
FileIdentity identityNow(const QString& path) {
  // A path that cannot be opened gives the default identity, which stands for a file that did not
  // exist.
  const int fd = openRegularFile(path);
  if (fd < 0) return {};
  const FileIdentity identity = identityOf(fd, path);
  ::close(fd);
  return identity;
}

// text.txt in root becomes a link to target (a name in root).
void linkText(const TempFolder& root, const char* target) {
  // text.txt may not exist yet, as in the new_file rows, so the result of unlink is not checked.
  const QByteArray text = native(root.file(QStringLiteral("text.txt")));
  ::unlink(text.constData());
  ASSERT_EQ(::symlink(target, text.constData()), 0);
}

// The rename replaces text.txt in one step or creates it. Both files exist until then, so the new
// one cannot have the old one's inode number.
void moveInAnother(const TempFolder& root) {
  const QString other = root.write(QStringLiteral("other.txt"), "someone's");
  ASSERT_EQ(::rename(native(other).constData(), native(root.file(QStringLiteral("text.txt"))).constData()),
            0);
}

TEST(SafeFileWrite, AKnownFileIsReplacedOnlyWhileThePathStillNamesIt) {
  struct Row {
    const char* name;
    bool linkAtRead;  // text.txt is a link to real.txt when read, else a file of its own
    bool existsAtRead;
    void (*change)(const TempFolder&);  // what happens between the read and the write
    KnownWrite outcome;
    QByteArray readAfter;  // what text.txt reads afterwards
  };
  // A link where none was read gives BecameLink, even if it leads nowhere. A different file, or a
  // known link whose target changed or vanished, gives OtherFile. A plain file that was removed is
  // simply written again.
  const Row rows[] = {
      {"unchanged", false, true, [](const TempFolder&) {}, KnownWrite::Written, "new"},
      {"link_planted", false, true, [](const TempFolder& r) { linkText(r, "secret.txt"); },
       KnownWrite::BecameLink, "secret"},
      {"dangling_link_planted", false, true, [](const TempFolder& r) { linkText(r, "none.txt"); },
       KnownWrite::BecameLink, ""},
      {"another_file_moved_in", false, true, moveInAnother, KnownWrite::OtherFile, "someone's"},
      {"removed", false, true,
       [](const TempFolder& r) { ::unlink(native(r.file(QStringLiteral("text.txt"))).constData()); },
       KnownWrite::Written, "new"},
      {"link_kept", true, true, [](const TempFolder&) {}, KnownWrite::Written, "new"},
      {"link_pointed_elsewhere", true, true, [](const TempFolder& r) { linkText(r, "secret.txt"); },
       KnownWrite::OtherFile, "secret"},
      {"links_target_removed", true, true,
       [](const TempFolder& r) { ::unlink(native(r.file(QStringLiteral("real.txt"))).constData()); },
       KnownWrite::OtherFile, ""},
      {"new_file", false, false, [](const TempFolder&) {}, KnownWrite::Written, "new"},
      {"new_file_made_by_another", false, false, moveInAnother, KnownWrite::OtherFile, "someone's"},
      {"new_file_link_planted", false, false, [](const TempFolder& r) { linkText(r, "secret.txt"); },
       KnownWrite::BecameLink, "secret"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempFolder root;
    const QString text = root.file(QStringLiteral("text.txt"));
    const QString secret = root.write(QStringLiteral("secret.txt"), "secret");
    if (row.linkAtRead) {
      root.write(QStringLiteral("real.txt"), "old");
      linkText(root, "real.txt");
    } else if (row.existsAtRead) {
      root.write(QStringLiteral("text.txt"), "old");
    }
    // Not const: the second call below passes it again and counts on the first having brought it
    // up to date after a write.
    FileIdentity identity = identityNow(text);
    ASSERT_EQ(identity.exists, row.existsAtRead);
    ASSERT_EQ(identity.viaLink, row.linkAtRead);
    row.change(root);

    EXPECT_EQ(replaceKnownFile(text, "new", identity), row.outcome);
    EXPECT_EQ(readAll(text), row.readAfter);
    EXPECT_EQ(readAll(secret), "secret");
    // A written file is the known one from then on; a refused write stays refused.
    EXPECT_EQ(replaceKnownFile(text, "new", identity), row.outcome);
  }
}

TEST(SafeFileWrite, ATemporaryLeftByAWriteCutShortGoesAtTheNextWrite) {
  TempFolder root;
  const QString file = root.write(QStringLiteral("SONELKA.INI"), "old");
  // Begins with .SONELKA.INI. like the temporaries, so a cleanup that went by that prefix alone
  // would delete it.
  const QString foreign = root.write(QStringLiteral(".SONELKA.INI.swp"), "the editor's");
  // A writer killed by the file size limit, as `ulimit -f` does to a program that
  // does not ignore SIGXFSZ.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_DFL);
    // The limit holds in the child only. Writing 100000 bytes passes 4096, and the signal then
    // kills the child before it can tidy up.
    const rlimit small{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &small);
    writeFileAtomic(file, QByteArray(100000, 'n'));
    ::_exit(0);
  }
  // Waiting also reaps the child; until then its process number would still count as in use. Had
  // the write returned, _exit(0) would make the WIFSIGNALED check fail.
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  // The old file, the editor's file and the temporary the child left.
  ASSERT_EQ(entriesOf(root.path()).size(), 3) << entriesOf(root.path()).join(u' ').toStdString();
  // One of a writer still running is not touched.
  const QString running =
      root.write(QStringLiteral(".SONELKA.INI.sonelka-%1-abcdef").arg(::getppid()), "in progress");

  ASSERT_TRUE(writeFileAtomic(file, "new"));
  EXPECT_EQ(readAll(file), "new");
  EXPECT_EQ(entriesOf(root.path()),
            (QStringList{QStringLiteral(".SONELKA.INI.sonelka-%1-abcdef").arg(::getppid()),
                         QStringLiteral(".SONELKA.INI.swp"), QStringLiteral("SONELKA.INI")}));
  EXPECT_EQ(readAll(foreign), "the editor's");
  EXPECT_EQ(readAll(running), "in progress");
}

}  // namespace
}  // namespace sonelka::platform

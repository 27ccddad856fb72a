/*
 * Turns a start's arguments into a CommandLine, builds the help and version texts, and passes the
 * usable paths on. Data runs from commandLineArguments through parseCommandLine to
 * openFromCommandLine, or to handOverMessage, whose list the receiving copy parses again. Parsing
 * reads the file system but needs no Program, so it can run before one exists; whether the other
 * formats are allowed is therefore decided on opening.
 */
#include "app/command_line.h"

#include <QDir>
#include <QMimeData>

#include "companion/companion_lookup.h"
#include "platform/files/file_system.h"
#include "platform/files/native_path.h"
#include "platform/files/program_facts.h"
#include "platform/files/uri_list.h"
#include "playback/player.h"
#include "playlist/drop_intake.h"
#include "playlist/playlist_window.h"
#include "program/program.h"
#include "program/track_formats.h"

namespace sonelka {

namespace {

const QString kPlay = QStringLiteral("--play");

}  // namespace

QStringList commandLineArguments(int argc, const char* const* argv) {
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments << platform::decodePath(argv[i]);
  return arguments;
}

CommandLine parseCommandLine(const QStringList& arguments, const QString& workingFolder) {
  CommandLine result;
  // Once a bare -- has been seen, a leading dash is part of a name: "-- -a.wav" names a file,
  // while "-a.wav" alone is an unknown option.
  bool optionsEnded = false;
  for (const QString& argument : arguments) {
    if (!optionsEnded && argument.startsWith(u'-')) {
      if (argument == QStringLiteral("--"))
        optionsEnded = true;
      else if (argument == QStringLiteral("--help") || argument == QStringLiteral("-h"))
        result.help = true;
      else if (argument == QStringLiteral("--version"))
        result.version = true;
      else if (argument == kPlay)
        result.play = true;
      else
        result.complaints << QStringLiteral("知らないオプションです: ") + argument;
      continue;
    }
    // Complaints show the argument as given, not the path made from it. An absolute argument
    // ignores workingFolder; with /m as that folder, a/../b.wav becomes /m/b.wav.
    const QString shown = platform::displayPath(argument);
    // "" names no file, though as a relative path it would be the working folder.
    const QString path =
        argument.isEmpty() ? QString() : QDir::cleanPath(QDir(workingFolder).absoluteFilePath(argument));
    if (path.isEmpty() || platform::pathNameError(argument) != 0 || !platform::pathExists(path)) {
      result.complaints << QStringLiteral("見つかりません: ") + shown;
    } else if (platform::isFolder(path) ||
               (platform::isFile(path) && (isWaveFileName(path) || isOtherFormatFileName(path)))) {
      result.paths << path;
    } else {
      result.complaints << QStringLiteral("WAVE ファイルでもフォルダでもありません: ") + shown;
    }
  }
  return result;
}

QString commandLineHelp() {
  return QStringLiteral(
      "使い方: sonelka [--play] [パス...]\n"
      "フォルダの WAVE ファイルを、同じ名前のテキストと画像とともに再生します。\n"
      "\n"
      "  パス       フォルダまたは WAVE ファイル（オプションの「WAVE 以外の音声ファイルも\n"
      "             再生する」がオンなら FLAC・Ogg Vorbis・Opus・MP3 も）。プレイリストへの\n"
      "             ドロップと同じく、"
      "             最初に使えるものがフォルダを開き、ファイルを選びます。\n"
      "  --play     選んだファイルをすぐに再生します。\n"
      "  --help     この説明を表示して終わります。\n"
      "  --version  バージョンを表示して終わります。\n"
      "\n"
      "すでに動いていれば、パスはそちらに渡され、そのウィンドウが前に出ます。\n");
}

QString commandLineVersion() {
  const platform::ProgramVersion version = platform::programVersion();
  return platform::programFileName() + u' ' + QString::number(version.major) + u'.' +
         QString::number(version.minor) + u'.' + QString::number(version.revision) + u'\n';
}

QString otherFormatsRefusal(Program& program, const QString& path) {
  // The folder test lets a folder through even when its name looks like a track of another format.
  if (program.options.OtherFormats || !isOtherFormatFileName(path) || platform::isFolder(path)) return {};
  return otherFormatsOffMessage(platform::displayPath(path));
}

void openFromCommandLine(Program& program, const CommandLine& commandLine) {
  // Without a usable path --play has no effect: the entry already current is not started.
  if (commandLine.paths.isEmpty() || program.ended()) return;
  QStringList usable;
  for (const QString& path : commandLine.paths) {
    const QString refusal = otherFormatsRefusal(program, path);
    if (refusal.isEmpty()) {
      usable << path;
    } else {
      program.dialogs().messageBox(refusal, platform::MsgButtons::Ok, platform::MsgIcon::Warning);
    }
  }
  if (usable.isEmpty()) return;
  PlaylistWindow& playlist = program.form<PlaylistWindow>();
  // Under the save question of the old track's text the drop would ask again.
  AfterSaveQuestion(program, &playlist, [&program, &playlist, usable, play = commandLine.play] {
    // This may run after the function has returned, once the question is answered, so the paths
    // and the play flag are held by value.
    QMimeData dropped;
    dropped.setData(QString::fromLatin1(platform::kUriListFormat), platform::uriListOf(usable));
    AcceptDrop(program, dropped);

    // The drop takes the first usable path; only a track taken that way may play, and it
    // plays as a double-click on its entry plays it: over a track that plays too.
    const QString& first = usable.first();
    if (!play || platform::isFolder(first)) return;
    // If the drop left no entry or a different one current, nothing plays, so a drop that was not
    // taken cannot start the old track.
    const int current = program.playlist().current();
    if (current >= 0 && platform::isSameFile(program.playlist().path(current), first))
      program.player().PlayCurrentEntry();
  });
}

// Example: --play with /m/a.wav gives --play, --, /m/a.wav. The -- goes in even without paths.
// Complaints are not handed over, since the start that found them has already printed them.
QStringList handOverMessage(const CommandLine& commandLine) {
  QStringList message;
  if (commandLine.play) message << kPlay;
  message << QStringLiteral("--");
  message << commandLine.paths;
  return message;
}

}  // namespace sonelka

#pragma once
// The command line a file manager's "Open with" or a user gives:
//   sonelka [--play] [PATH...]     paths are taken like a drop onto the playlist
//   sonelka --help | --version

#include <QString>
#include <QStringList>

namespace sonelka {

class Program;

struct CommandLine {
  bool help = false;
  bool version = false;
  bool play = false;
  // Absolute paths of the folders and track files named (WAVE and the other formats,
  // which the option then decides on), in the given order.
  QStringList paths;
  // One line for each argument that cannot be used; the program starts without it.
  QStringList complaints;
};

// The arguments after the program's own name as the file system's bytes: a name that is
// not UTF-8 keeps its bytes, as the folder scan keeps them.
QStringList commandLineArguments(int argc, const char* const* argv);

// arguments without the program's own name; relative paths are taken from workingFolder.
CommandLine parseCommandLine(const QStringList& arguments, const QString& workingFolder);

QString commandLineHelp();
QString commandLineVersion();

// The message for a file of another format while the option is off, else "".
QString otherFormatsRefusal(Program& program, const QString& path);

// Takes the command line's paths like a drop onto the playlist; with --play a track taken
// that way also plays. A file of another format while the option is off is told of in a
// message and left out.
void openFromCommandLine(Program& program, const CommandLine& commandLine);

// What one start hands to the copy already running: arguments that parse, with any
// working folder, to the same paths and options.
QStringList handOverMessage(const CommandLine& commandLine);

}  // namespace sonelka

/*
 * Builds a temporary music folder, names it in the settings and starts the program, so a test
 * begins with the playlist already listing that folder. The accessors then reach into the running
 * program's windows and its scripted transport. A test sets the repeat mode and the selection,
 * loads an entry and drives the transport from there.
 */
#pragma once
// A started program whose playlist shows a folder of empty .wav files.

#include <QAction>
#include <QLabel>
#include <QScrollBar>
#include <vector>

#include "platform/files/file_system.h"
#include "platform/toolkit/list_box.h"
#include "playback/player_window.h"
#include "playlist/playlist_window.h"
#include "support/program_fixture.h"

namespace sonelka::testing {

struct PlayingFolder {
  explicit PlayingFolder(const QStringList& names, const QStringList& extraSettings = {}) {
    folder = fixture.makeMusicFolder(QStringLiteral("music"), names);
    // Written before start(), which has to find the folder in the settings; extraSettings follow
    // it.
    fixture.writeSettings(QStringList{QStringLiteral("Directry=") + folder} + extraSettings);
    fixture.start();
  }
  Program& program() { return fixture.program(); }
  ScriptedTransport& mci() { return fixture.transport(); }
  PlayerWindow& player() { return program().form<PlayerWindow>(); }
  PlaylistWindow& playlist() { return program().form<PlaylistWindow>(); }
  platform::ListBox& names() { return *playlist().LST_DspFileName; }
  QString path(const QString& name) const { return folder + u'/' + name; }
  QString open() { return platform::fileNamePart(mci().fileName()); }

  // Checks item and unchecks the other modes; nullptr leaves no repeat mode set.
  void setRepeat(QAction* item) {
    for (QAction* each : {playlist().MN_Repeat_ALL, playlist().MN_Repeat_ONE, playlist().MN_Repeat_SEL})
      each->setChecked(each == item);
  }
  void selectOnly(const std::vector<int>& entries) {
    for (int i = 0; i < names().count(); ++i) names().setSelected(i, false);
    for (int i : entries) names().setSelected(i, true);
  }
  // Makes an entry current and loads it, as a click on it does.
  void loadEntry(int index) { names().setListIndex(index); }

  ProgramFixture fixture;
  QString folder;
};

}  // namespace sonelka::testing

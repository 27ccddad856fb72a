#pragma once
// A program whose playlist shows a folder of empty .wav files, with a volume mode chosen
// and a scripted mixer; the test arranges the mixer, then starts it.

#include <QScrollBar>
#include <QStringList>

#include "platform/files/file_system.h"
#include "platform/toolkit/list_box.h"
#include "playlist/playlist_window.h"
#include "program/list_cache.h"
#include "program/program.h"
#include "support/program_fixture.h"
#include "volume/volume_window.h"

namespace sonelka::testing {

inline const QString kMasterMode = QStringLiteral("-1");
inline const QString kWaveMode = QStringLiteral("-2");

struct VolumeProgram {
  VolumeProgram(const QStringList& names, const QString& volumeUse, bool showAtStart = true,
                const QStringList& extraSettings = {}) {
    folder = fixture.makeMusicFolder(QStringLiteral("music"), names);
    // The first of two equal keys wins: the test's own settings go first.
    settings = extraSettings +
               QStringList{QStringLiteral("Directry=") + folder, QStringLiteral("VolumeUse=") + volumeUse,
                           QStringLiteral("VolumeAuto=") +
                               (showAtStart ? QStringLiteral("True") : QStringLiteral("False")),
                           QStringLiteral("VolumeActivate=False")};
  }

  Program& start() {
    fixture.writeSettings(settings);
    return fixture.start();
  }

  Program& program() { return fixture.program(); }
  ScriptedMixer& mixer() { return fixture.mixer(); }
  ScriptedTransport& mci() { return fixture.transport(); }
  VolumeWindow& window() { return program().form<VolumeWindow>(); }
  QScrollBar& bar() { return *window().SCR_VOL; }
  platform::ListBox& names() { return *program().form<PlaylistWindow>().LST_DspFileName; }
  QString path(const QString& name) const { return folder + u'/' + name; }
  // A file in the music folder's mirror folder.
  QString mirrorFile(const QString& name) {
    return platform::withTrailingSlash(CacheMirrorPath(program(), folder + u'/')) + name;
  }

  ProgramFixture fixture;
  QString folder;
  QStringList settings;
};

}  // namespace sonelka::testing

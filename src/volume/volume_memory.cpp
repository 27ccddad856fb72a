/*
 * Keeps one percentage per track in an INI file and puts it back on the volume bar. Saving reads
 * the bar and restoring moves it; the device itself is set by the volume window's handler for a
 * bar change, so a restore has no effect on the device while that window is still loading. Both
 * directions first need a usable volume control, then an open track whose file exists, and the
 * volume mode picks the file.
 */
#include "volume/volume_memory.h"

#include <QScrollBar>
#include <algorithm>
#include <optional>

#include "platform/files/file_system.h"
#include "platform/files/numeric_text.h"
#include "program/list_cache.h"
#include "program/program.h"
#include "program/settings.h"
#include "volume/volume_device.h"
#include "volume/volume_scale.h"
#include "volume/volume_window.h"

namespace sonelka {

namespace {

// The track the transport has open: its name on disk and its folder's mirror folder.
struct OpenTrack {
  QString name;
  QString mirrorFolder;  // ends with "/"
};

// Gives nullopt when the transport names no file or the file is gone. The name is taken as spelt
// on disk, so that a path in other letter case leads to the same key.
std::optional<OpenTrack> openTrack(Program& program) {
  const QString path = program.transport().fileName();
  if (path.trimmed().isEmpty() || !platform::isFile(path)) return std::nullopt;
  const QString onDisk = platform::resolveCaseInsensitive(path);
  const QString name = platform::fileNamePart(onDisk.isEmpty() ? path : onDisk);
  // The length comes from path itself, since that is what is cut: "/m/a.wav" loses five characters
  // and leaves "/m/".
  const QString folder = path.chopped(platform::fileNamePart(path).size());
  return OpenTrack{name, platform::withTrailingSlash(CacheMirrorPath(program, folder))};
}

bool waveMode(Program& program) { return program.options.VolumeUse == VolumeMode::Wave; }

}  // namespace

bool trackNameHoldableAsKey(const QString& name) {
  const auto isBlank = [](QChar c) { return c == u' ' || c == u'\t'; };
  return !name.isEmpty() && !name.contains(u'=') && !name.contains(u'\r') && !name.contains(u'\n') &&
         !name.contains(QChar(u'\0')) && !name.startsWith(u';') && !name.startsWith(u'[') &&
         !isBlank(name.front()) && !isBlank(name.back());
}

void SaveTrackVolume(Program& program) {
  if (!VolumeControlUsable(program)) return;
  const std::optional<OpenTrack> track = openTrack(program);
  if (!track) return;
  EnsureFolderPath(program, track->mirrorFolder.chopped(1));
  const QString file =
      track->mirrorFolder + (waveMode(program) ? kWaveVolumeFileName : kMasterVolumeFileName);
  auto* window = program.loadedForm<VolumeWindow>();
  if (window == nullptr || !trackNameHoldableAsKey(track->name)) return;
  // The bar runs from loud to silent, so a bar at 30 is written as 70.
  WriteSetting(program.dialogs(), kVolumeSection, track->name,
               QString::number(kBarSilent - window->SCR_VOL->value()), file);
}

void RestoreTrackVolume(Program& program) {
  if (!VolumeControlUsable(program)) return;
  if (!program.IsFormVisible(VolumeWindow::kFormName())) return;
  QScrollBar& bar = *program.form<VolumeWindow>().SCR_VOL;
  const bool wave = waveMode(program);
  bar.setValue(wave ? barForWaveValue(GetWaveOutVolume(program))
                    : barForMasterValue(GetMixerValue(program), program.volume.MixerControlMax));

  const std::optional<OpenTrack> track = openTrack(program);
  if (!track || !trackNameHoldableAsKey(track->name)) return;
  const QString own = track->mirrorFolder + (wave ? kWaveVolumeFileName : kMasterVolumeFileName);
  const QString other = track->mirrorFolder + (wave ? kMasterVolumeFileName : kWaveVolumeFileName);
  // The choice goes by file, not by key: once the file of the present mode exists, a track missing
  // from it is not looked up in the other mode's file.
  const QString file = platform::isFile(own) ? own : other;
  if (!platform::isFile(file)) return;
  const std::optional<long long> percent =
      platform::toWholeNumber(ReadSetting(kVolumeSection, track->name, file));
  if (!percent) return;
  // A hand-edited file may hold any number; the bar has no place beyond its ends.
  bar.setValue(kBarSilent - static_cast<int>(std::clamp<long long>(*percent, 0, kBarSilent)));
}

}  // namespace sonelka

#include "playback/command_key.h"

#include <QHash>

#include "platform/toolkit/list_box.h"
#include "playlist/playlist_window.h"  // upward: a command key moves in the playlist
#include "program/program.h"

namespace sonelka {

bool isCommandKey(int key, Qt::KeyboardModifiers modifiers) {
  const Qt::KeyboardModifiers relevant =
      modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  return key == Qt::Key_A && relevant == Qt::ControlModifier;
}

// Each step sets all flags at once: the click handling does not depend on which flag
// changed, so one Click stands for the Clicks that setting them one by one would raise.
void HandleCommandKey(Program& program) {
  platform::ListBox& list = *program.form<PlaylistWindow>().LST_DspFileName;
  const int count = list.count();
  if (count == 0) return;

  QStringList& names = program.SavedSelectionNames;
  QList<bool>& flags = program.SavedSelectionFlags;
  if (list.selectedCount() == count) {
    QList<bool> restored(count, false);
    if (!names.isEmpty()) {
      // The first entry of each text, letter case counting, so each name is one lookup.
      QHash<QString, int> firstEntry;
      firstEntry.reserve(count);
      for (int i = count - 1; i >= 0; --i) firstEntry.insert(list.text(i), i);
      for (qsizetype j = 0; j < names.size(); ++j) {
        const auto entry = firstEntry.constFind(names[j]);
        if (entry != firstEntry.constEnd()) restored[*entry] = flags[j];
      }
    }
    list.setSelectedFlags(restored);
    names.clear();
    flags.clear();
    return;
  }
  names.clear();
  names.reserve(count);
  for (int i = 0; i < count; ++i) names << list.text(i);
  flags = list.selectedFlags();
  list.setSelectedFlags(QList<bool>(count, true));
}

}  // namespace sonelka

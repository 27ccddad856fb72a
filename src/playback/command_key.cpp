#include "playback/command_key.h"

#include <QHash>

#include "program/playlist_state.h"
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
  PlaylistState& list = program.playlist();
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
      for (int i = count - 1; i >= 0; --i) firstEntry.insert(list.name(i), i);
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
  for (int i = 0; i < count; ++i) names << list.name(i);
  flags = list.selectedFlags();
  list.setSelectedFlags(QList<bool>(count, true));
}

}  // namespace sonelka

#include "playback/command_key.h"

#include <QHash>

#include "app/program.h"
#include "platform/toolkit/list_box.h"
#include "playlist/playlist_window.h"

namespace sonelka {

bool isCommandKey(int key, Qt::KeyboardModifiers modifiers) {
  const Qt::KeyboardModifiers relevant =
      modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  return key == Qt::Key_A && relevant == Qt::ControlModifier;
}

void HandleCommandKey(Program& program) {
  platform::ListBox& list = *program.form<PlaylistWindow>().LST_DspFileName;
  const int count = list.count();
  if (count == 0) return;
  bool allSelected = true;
  for (int i = 0; i < count && allSelected; ++i) allSelected = list.selected(i);

  QStringList& names = program.SavedSelectionNames;
  QList<bool>& flags = program.SavedSelectionFlags;
  if (allSelected) {
    for (int i = 0; i < count; ++i) list.setSelected(i, false);
    QHash<QString, int> firstEntry;
    for (int i = count - 1; i >= 0; --i) firstEntry.insert(list.text(i), i);
    for (qsizetype j = 0; j < names.size(); ++j) {
      const auto entry = firstEntry.constFind(names[j]);
      if (entry != firstEntry.constEnd()) list.setSelected(*entry, flags[j]);
    }
    names.clear();
    flags.clear();
    return;
  }
  names.clear();
  flags.clear();
  for (int i = 0; i < count; ++i) {
    names << list.text(i);
    flags << list.selected(i);
  }
  for (int i = 0; i < count; ++i) list.setSelected(i, true);
}

}  // namespace sonelka

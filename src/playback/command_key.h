#pragma once
// Ctrl+A on the player and the playlist: select every playlist entry, and on the next
// press give back the selection the user had before.

#include <Qt>

namespace sonelka {

class Program;

// Exactly Ctrl (no Shift, no Alt) with A.
bool isCommandKey(int key, Qt::KeyboardModifiers modifiers);

void HandleCommandKey(Program& program);

}  // namespace sonelka

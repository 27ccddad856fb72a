#pragma once
// The player's Text and Graphic buttons: show the companion of the open track in its
// window, or hide the window. The button's bold face is its state.

namespace sonelka {

class Program;
class PlayerWindow;

void toggleCompanionText(Program& program, PlayerWindow& player);
void toggleCompanionImage(Program& program, PlayerWindow& player);

}  // namespace sonelka

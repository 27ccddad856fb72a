#pragma once

namespace sonelka {

class Program;

// The program's last code, run by the player window's unload: the open track keeps its
// volume, the transport closes, the player's place and which windows were showing are
// saved, the showing windows unload (each saving its own state), the system volume goes
// back to what the volume window found, and the program ends.
void ShutDown(Program& program);

}  // namespace sonelka

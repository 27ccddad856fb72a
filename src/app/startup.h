#pragma once

namespace sonelka {

class Program;

// The program's first code: data folders, settings, windows. Runs once; afterwards
// the program is driven by window events. Ends the program itself when the platform
// cannot run it.
void StartUp(Program& program);

}  // namespace sonelka

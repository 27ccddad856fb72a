#pragma once

namespace sonelka {

class Program;

// Offers to move an older installation's data from the program folder into the
// per-user data folder, and moves it with a shell script the user's shell runs.
void MigrateOldData(Program& program);

}  // namespace sonelka

#pragma once
#include <QString>

namespace sonelka::platform {

// Runs scriptPath with /bin/sh and waits for it without a time limit; returns its exit
// status, or -1 when it could not be started or crashed.
int runShellScript(const QString& scriptPath);

// text as one single-quoted sh word: no character in it can change what a script does.
QString shellQuote(const QString& text);

}  // namespace sonelka::platform

#pragma once
// Companion text the user had not saved when the desktop ended the program (a signal,
// the end of the session), when nobody could be asked: it is kept as a copy in the data
// folder, and the next start tells the user where.

#include <QString>

namespace sonelka {

class Program;

// Writes bytes (what a save of the text would write) to a new file in the data folder's
// "recovered" folder and notes it for the next start; the copy's path. "" when it could
// not be written: that goes to the standard error output and is noted for the next
// start instead.
QString KeepRecoveryCopy(Program& program, const QByteArray& bytes);

// Names the copies kept since the last start, the texts that could not be kept, and
// copies a kill cut short (found again in their temporaries), to the user, once.
void ReportRecoveryCopies(Program& program);

}  // namespace sonelka

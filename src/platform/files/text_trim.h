#pragma once
// The trims the program means by "spaces" and "blanks": U+0020 only, and tabs too
// where a format says so (INI lines, numbers). Other white space, the ideographic
// space U+3000 of a Japanese folder name say, is part of the text.

#include <QStringView>

namespace sonelka::platform {

QStringView trimSpaces(QStringView text);
QStringView trimSpacesAndTabs(QStringView text);

}  // namespace sonelka::platform

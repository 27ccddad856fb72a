#pragma once
// Which of several readings of the same bytes is the text the writer meant: the
// encoding a charset detector names, else the reading that looks most like Japanese.

#include <QByteArray>
#include <QString>
#include <span>

#include "platform/files/text_codec.h"

namespace sonelka::platform {

struct Reading {
  TextEncoding encoding;
  QString text;
};

// The index of the chosen reading among readings (not empty); on a tie the first.
qsizetype chooseReading(const QByteArray& bytes, std::span<const Reading> readings);

}  // namespace sonelka::platform

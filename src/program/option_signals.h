#pragma once
// What the options tell the windows that follow them: read or written fonts, and what
// an OK in the options dialog changed. Through signals, so that the dialog includes no
// window above it.

#include <QObject>

namespace sonelka {

class OptionSignals : public QObject {
  Q_OBJECT
 signals:
  // The user asked for the options dialog.
  void dialogAsked();
  // The font options were read from the settings file or written to it.
  void textFontChanged();
  // OK: the volume window takes the volume options in force.
  void volumeOptionsConfirmed();
  // OK changed which files are tracks.
  void otherFormatsChanged();
  // OK left a volume mode other than the start's, and the user was told to start again:
  // the program ends, and the new mode holds from the next start.
  void volumeModeChanged();
};

}  // namespace sonelka

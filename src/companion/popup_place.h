#pragma once
// What the now-playing popup shows, where, and for how long.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include "program/option_values.h"

namespace sonelka {

// The popup's top-left in twips for one of the nine places. available is the screen
// less its panels: the rows and columns keep clear of a panel at any edge, which for a
// panel at the bottom gives the classic rows (top 0, half of SH - T - H, SH - T - H).
QPoint popupPlace(PopupPosition position, const QRect& available, const QSize& popup);

// The place moved off the window it would cover (the player, whose buttons and time a
// popup kept up must not hide, which happens on a small screen): below it from the top
// and middle rows, above it from the bottom row, else the other way, as far as the
// available area allows; where neither fits, the place as it was. All in twips.
QPoint popupPlaceClearOf(const QPoint& place, PopupPosition position, const QSize& popup, const QRect& window,
                         const QRect& available);

// The track's file name, less a ".wav" extension (or one of the other formats') in any
// letter case; a path without a
// "/" before its last character is shown whole.
QString popupText(const QString& trackPath);

// The popup's time in milliseconds for the seconds option rounded to a whole number;
// 0 (also for a negative or non-numeric value) keeps it up.
int popupIntervalMs(const QString& seconds);

}  // namespace sonelka

#pragma once
// Input as a user gives it, for widget tests.
#include <QApplication>
#include <QString>
#include <QTest>
#include <QWidget>

namespace sonelka::testing {

// Types text one character at a time, as a keyboard would; QTest's own keyClicks
// handles Latin-1 only.
inline void typeText(QWidget* widget, const QString& text) {
  for (const QChar c : text) {
    const Qt::Key key =
        c.unicode() < 128 ? QTest::asciiToKey(static_cast<char>(c.unicode())) : Qt::Key_unknown;
    QTest::sendKeyEvent(QTest::Click, widget, key, QString(c), Qt::NoModifier);
  }
}

// Makes window the active window, so focus moves in it as for a user. The offscreen
// platform does not activate a window shown again after a hide, hence the direct call.
inline void activate(QWidget& window) {
  window.activateWindow();
  QApplication::setActiveWindow(&window);
}

}  // namespace sonelka::testing

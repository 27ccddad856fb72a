#pragma once
// Types text into a widget one character at a time, as a keyboard would; QTest's own
// keyClicks handles Latin-1 only.
#include <QString>
#include <QTest>
#include <QWidget>

namespace sonelka::testing {

inline void typeText(QWidget* widget, const QString& text) {
  for (const QChar c : text) {
    const Qt::Key key = c.unicode() < 128 ? QTest::asciiToKey(static_cast<char>(c.unicode())) : Qt::Key_unknown;
    QTest::sendKeyEvent(QTest::Click, widget, key, QString(c), Qt::NoModifier);
  }
}

}  // namespace sonelka::testing

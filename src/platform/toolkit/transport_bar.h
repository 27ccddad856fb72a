#pragma once
// The transport's own row of buttons: Prev, Next, Play, Pause, Stop. A press goes to
// Transport::pressButton, which raises the notification before the transport acts.
// Buttons are enabled by the transport's mode, as the classic control did.

#include <QList>
#include <QWidget>

class QToolButton;

namespace sonelka::platform {

class Transport;

class TransportBar : public QWidget {
  Q_OBJECT
 public:
  TransportBar(Transport& transport, QWidget* parent = nullptr);

  // Re-reads the mode.
  void refresh();

 protected:
  // The classic control kept the keys pressed on it: none reaches the window's key rules.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  Transport& transport_;
  QList<QToolButton*> buttons_;
};

}  // namespace sonelka::platform

/*
 * Builds a row of icon buttons from a table and keeps their enabled state in step with a
 * transport. A click goes to pressButton() and then refresh(); the transport's stateChanged signal
 * also leads to refresh(), which reads the mode and sets every button. The transport is held by
 * reference and has to outlive the bar's use of it.
 */
#include "platform/toolkit/transport_bar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QStyle>
#include <QToolButton>

#include "platform/audio/transport.h"
#include "platform/toolkit/style_icon.h"

namespace sonelka::platform {

namespace {
struct ButtonSpec {
  TransportButton button;
  QStyle::StandardPixmap icon;
  const char16_t* name;
  const char16_t* caption;  // the buttons show icons only: tooltip and screen reader name
  const char16_t* action;   // what a press does, for the screen reader's description
};
// The order is the order on screen and also the index order of buttons_, which the enabled list in
// refresh() relies on. Move or add an entry in both places.
constexpr ButtonSpec kButtons[] = {
    {TransportButton::Prev, QStyle::SP_MediaSkipBackward, u"Prev", u"前へ", u"曲の先頭に戻ります"},
    {TransportButton::Next, QStyle::SP_MediaSkipForward, u"Next", u"次へ", u"曲の終わりに進みます"},
    {TransportButton::Play, QStyle::SP_MediaPlay, u"Play", u"再生", u"今の位置から再生します"},
    {TransportButton::Pause, QStyle::SP_MediaPause, u"Pause", u"一時停止",
     u"止めます。もう一度押すと続けます"},
    {TransportButton::Stop, QStyle::SP_MediaStop, u"Stop", u"停止", u"今の位置で止めます"},
};
}  // namespace

TransportBar::TransportBar(Transport& transport, QWidget* parent) : QWidget(parent), transport_(transport) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  for (const ButtonSpec& spec : kButtons) {
    auto* button = new QToolButton(this);
    button->setObjectName(QString::fromUtf16(spec.name));
    const QString caption = QString::fromUtf16(spec.caption);
    button->setToolTip(caption);
    button->setAccessibleName(caption);
    button->setAccessibleDescription(QString::fromUtf16(spec.action));
    button->setIcon(styleIconWhenDrawn(*this, spec.icon));
    // Expanding both ways lets the buttons share the bar's whole area, with no gaps as spacing and
    // margins are 0.
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    const TransportButton which = spec.button;
    connect(button, &QToolButton::clicked, this, [this, which] {
      transport_.pressButton(which);
      refresh();
    });
    row->addWidget(button);
    buttons_.append(button);
  }
  // The program drives the transport directly too; no polling, so nothing wakes the
  // program while it stands idle.
  connect(&transport_, &Transport::stateChanged, this, &TransportBar::refresh);
  refresh();
}

// A key that a focused button ignores is passed to its parent, this bar; accepting it here ends
// its way up to the window.
void TransportBar::keyPressEvent(QKeyEvent* event) { event->accept(); }

void TransportBar::refresh() {
  const TransportMode mode = transport_.mode();
  const bool open = mode != TransportMode::NotOpen;
  const bool playing = mode == TransportMode::Playing;
  const bool paused = mode == TransportMode::Paused;
  // In the order of kButtons. Playing gives on, on, off, on, on; Paused turns all five on, so that
  // Play or Pause can resume; an open transport in neither mode has only Prev, Next and Play.
  const bool enabled[] = {open, open, open && !playing, playing || paused, playing || paused};
  for (int i = 0; i < buttons_.size(); ++i) buttons_[i]->setEnabled(enabled[i]);
}

}  // namespace sonelka::platform

/*
 * Runs a program window through load, modal display, unload and placement in twips. A size or
 * place setter notes the twips asked for and the pixels they became, then place() moves the
 * window; the resize and move events that follow record the placement, and the getters give the
 * asked twips back while the pixels still match. unframedOffset_ ties place() to frameCorner() for
 * the time before the window manager's frame appears. Closing goes through unload(), and both
 * hiding and destruction end the event loop that showModal() waits in.
 */
#include "platform/toolkit/form.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QWindow>
#include <cmath>

#include "platform/toolkit/accessible_widgets.h"
#include "platform/toolkit/form_registry.h"
#include "platform/toolkit/screen_metrics.h"
#include "platform/toolkit/x11_desktop.h"

namespace sonelka::platform {

Form::Form(FormRegistry& registry, const QString& name, Qt::WindowFlags flags)
    : QWidget(nullptr, flags), registry_(registry), name_(name) {
  installAccessibleWidgets();
  setObjectName(name);
}

Form::~Form() {
  // A window deleted while modal must still let showModal() return to its caller.
  if (modalLoop_ != nullptr) modalLoop_->quit();
  registry_.forget(this);
}

void Form::runLoad() { Form_Load(); }

bool Form::unload() {
  // An unload step that closes or unloads its own window comes back here; the flag stops it from
  // running the step a second time.
  if (unloading_) return false;
  unloading_ = true;
  bool cancel = false;
  Form_Unload(cancel);
  unloading_ = false;
  if (cancel) {
    hide();
    return false;
  }
  registry_.dropLater(this);
  return true;
}

void Form::showModal() {
  setWindowModality(Qt::ApplicationModal);
  show();
  QEventLoop loop;
  modalLoop_ = &loop;
  // The window may be deleted while the loop runs. self is then null and no member may be touched;
  // otherwise modalLoop_ is cleared, as it points to a local that dies with this call.
  const QPointer<Form> self(this);
  loop.exec();
  if (self) {
    modalLoop_ = nullptr;
    setWindowModality(Qt::NonModal);
  }
}

void Form::becomeDialogOf(const QWidget* owner) {
  // Creates the native window; before that windowHandle() is null and there is nothing to set a
  // transient parent on.
  winId();
  const bool ownerShown = owner != nullptr && owner->isVisible() && !owner->isMinimized();
  windowHandle()->setTransientParent(ownerShown ? owner->windowHandle() : nullptr);
  x11::keepOutOfTaskBar(*this);
}

void Form::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // Minimising also sends a hide event but leaves isVisible() true, so a minimised modal window
  // stays modal.
  if (modalLoop_ != nullptr && !isVisible()) modalLoop_->quit();
}

void Form::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Qt tells screen readers of no tool-tip window that shows; the popup is one, and a
  // screen reader reads a notification when it shows.
  if (windowType() == Qt::ToolTip) {
    QAccessibleEvent shown(this, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
  }
}

void Form::setDefaultButton(QAbstractButton* button) { defaultButton_ = button; }
void Form::setCancelButton(QAbstractButton* button) { cancelButton_ = button; }

void Form::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  QAbstractButton* button = enter                            ? defaultButton_.data()
                            : event->key() == Qt::Key_Escape ? cancelButton_.data()
                                                             : nullptr;
  if (button != nullptr && button->isEnabled()) {
    button->click();
    return;
  }
  QWidget::keyPressEvent(event);
}

void Form::closeEvent(QCloseEvent* event) {
  // The window stays a QWidget either way; unload() decides whether it stays loaded.
  event->ignore();
  // At the program's end windows go without their unload step, so a close arriving then must not
  // run it.
  if (registry_.ending()) return;
  unload();
}

// Before the frame appears pos() is the window's own corner, so the offset place() added is taken
// off again. With a frame 4 wide at the left and 24 at the top, a corner asked for at (100, 50)
// puts the window at (104, 74), and this still gives (100, 50). Once framed, pos() is the frame's
// corner and the offset is zero.
QPoint Form::frameCorner() const { return pos() - QPoint(unframedOffset_.left(), unframedOffset_.top()); }

void Form::place(QPoint corner, QSize size) {
  if (isVisible() && frameGeometry() == geometry()) {
    const QMargins frame = windowManagerFrame();
    if (!frame.isNull()) {
      unframedOffset_ = frame;
      setGeometry(QRect(corner + QPoint(frame.left(), frame.top()), size));
      return;
    }
  }
  // Moved even where it is: a window never moved is placed by the window manager.
  move(corner);
  resize(size);
}

void Form::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (frameGeometry() != geometry()) unframedOffset_ = {};
  if (placementRecordable(Width(), Height())) recordPlacement();
  Form_Resize();
}

// A window the user only moved is remembered where it was left, too.
void Form::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  if (frameGeometry() != geometry()) unframedOffset_ = {};
  if (placementRecordable(Width(), Height())) recordPlacement();
}

void Form::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // The event comes on losing activation too; only gaining it while visible counts.
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && isVisible()) {
    Form_Activate();
  }
  // A caption that names the window (a track, a value, the modified marker) is said anew.
  if (event->type() == QEvent::WindowTitleChange && accessibleName().isEmpty()) {
    QAccessibleEvent nameChanged(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&nameChanged);
  }
}

double Form::AskedTwips::readBack(int currentPixels, double twipsPerPixel, int slack) const {
  // pixels is -1 until something was asked for. If 1000 twips became 67 pixels at 15 twips a
  // pixel, 67 reads back as 1000, not 1005; once the user drags the edge to 70, it reads 1050.
  return pixels >= 0 && std::abs(currentPixels - pixels) <= slack ? twips : currentPixels * twipsPerPixel;
}

int Form::placeSlack() const {
  // A scale of 1 or 2 allows no difference, 1.25 or 1.5 allows one pixel.
  const qreal ratio = devicePixelRatioF();
  return ratio == std::floor(ratio) ? 0 : 1;
}

double Form::Top() const {
  return top_.readBack(frameCorner().y(), primaryScreenMetrics().twipsPerPixelY, placeSlack());
}
double Form::Left() const {
  return left_.readBack(frameCorner().x(), primaryScreenMetrics().twipsPerPixelX, placeSlack());
}
double Form::Width() const { return width_.readBack(width(), primaryScreenMetrics().twipsPerPixelX); }
double Form::Height() const { return height_.readBack(height(), primaryScreenMetrics().twipsPerPixelY); }

// Each setter notes what was asked before moving, so the resize handling already reads it.
void Form::setTop(double twips) {
  top_ = {twips, twipsToPixelsY(twips)};
  place(QPoint(frameCorner().x(), top_.pixels), size());
}
void Form::setLeft(double twips) {
  left_ = {twips, twipsToPixelsX(twips)};
  place(QPoint(left_.pixels, frameCorner().y()), size());
}
void Form::setWidth(double twips) {
  // The window keeps at least one pixel, yet the asked twips are stored unchanged: a width of 0
  // reads back as 0 while the window is one pixel wide.
  width_ = {twips, std::max(1, twipsToPixelsX(twips))};
  place(frameCorner(), QSize(width_.pixels, height()));
}
void Form::setHeight(double twips) {
  height_ = {twips, std::max(1, twipsToPixelsY(twips))};
  place(frameCorner(), QSize(width(), height_.pixels));
}

void Form::setPlacement(const Placement& place) {
  setTop(place.top);
  setLeft(place.left);
  setWidth(place.width);
  setHeight(place.height);
}

bool Form::framedByWindowManager() const {
  const Qt::WindowType type = windowType();
  return type != Qt::ToolTip && type != Qt::Popup && !windowFlags().testFlag(Qt::FramelessWindowHint) &&
         !windowFlags().testFlag(Qt::X11BypassWindowManagerHint);
}

QMargins Form::windowManagerFrame() {
  // The frame is measured from the two rectangles once it is there; before that, the window
  // manager's announced extents are used, which are in device pixels and need scaling.
  if (!framedByWindowManager()) return {};
  if (isVisible() && frameGeometry() != geometry()) {
    const QRect outer = frameGeometry();
    const QRect inner = geometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
  }
  const std::optional<QMargins> screenPixels = x11::frameExtents(*this);
  if (!screenPixels) return {};
  // Whole pixels that cover the screen's pixels of the frame.
  const qreal ratio = devicePixelRatioF();
  // Rounds up: 5 device pixels at a scale of 1.5 are 3.33 and count as 4.
  const auto covering = [ratio](int pixels) { return static_cast<int>(std::ceil(pixels / ratio)); };
  return {covering(screenPixels->left()), covering(screenPixels->top()), covering(screenPixels->right()),
          covering(screenPixels->bottom())};
}

Placement Form::placement() const { return Placement{Top(), Left(), Width(), Height()}; }

}  // namespace sonelka::platform

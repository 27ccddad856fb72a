/*
 * Shows the current track's picture in a label, sizes the window to it and lets a larger picture
 * be dragged. LoadCompanionImage hands the path to the loader, whose callback pictureRead fills
 * the box and calls Picture1_Resize; Form_Load measures beforehand the frame that both resize
 * steps reckon with. The label's mouse events come in through eventFilter and drive press, move
 * and release, which share the grab point and the armed flag. The geometry rules work in twips,
 * the widgets in pixels.
 */
#include "companion/picture_window.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <cmath>

#include "companion/companion_place.h"
#include "platform/files/file_system.h"
#include "platform/files/native_path.h"
#include "platform/toolkit/picture_file.h"
#include "platform/toolkit/screen_metrics.h"
#include "platform/toolkit/screen_picture.h"
#include "program/drop_route.h"
#include "program/program.h"
#include "program/setting_keys.h"

namespace sonelka {

namespace {

const QString kNoPictureName = QStringLiteral("曲の画像なし");

Qt::CursorShape cursorShape(PicturePointer pointer) {
  switch (pointer) {
    case PicturePointer::Move:
      return Qt::SizeAllCursor;
    case PicturePointer::Horizontal:
      return Qt::SizeHorCursor;
    case PicturePointer::Vertical:
      return Qt::SizeVerCursor;
    case PicturePointer::NoDrop:
      return Qt::ForbiddenCursor;
    case PicturePointer::Cross:
      return Qt::CrossCursor;
    // Default leaves the switch for the arrow below; setPointer does not come here for it, as it
    // unsets the cursor instead.
    case PicturePointer::Default:
      break;
  }
  return Qt::ArrowCursor;
}

}  // namespace

PictureWindow::PictureWindow(Program& program)
    : Form(program.forms(), kFormName()),
      program_(program),
      loader_(
          [this](const QString& path, platform::PictureRead read) { pictureRead(path, std::move(read)); }) {
  setStyleSheet(QStringLiteral("#grpdsp { background-color: #C0C0C0; }"));
  resize(320, 240);
  Picture1 = new QLabel(this);
  Picture1->setObjectName(QStringLiteral("Picture1"));
  Picture1->setAccessibleName(kNoPictureName);
  Picture1->setAutoFillBackground(true);
  Picture1->setBackgroundRole(QPalette::Base);
  Picture1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // The box must fill the window until Form_Load has run, which takes the difference between the
  // two as the frame.
  Picture1->setGeometry(0, 0, width(), height());
  Picture1->installEventFilter(this);
  RouteDropsToIntake(program, *this);
  RouteDropsToIntake(program, *Picture1);
}

double PictureWindow::boxLeft() const { return platform::pixelsToTwipsX(Picture1->x()); }
double PictureWindow::boxTop() const { return platform::pixelsToTwipsY(Picture1->y()); }
double PictureWindow::boxWidth() const { return platform::pixelsToTwipsX(Picture1->width()); }
double PictureWindow::boxHeight() const { return platform::pixelsToTwipsY(Picture1->height()); }
bool PictureWindow::pictureWider() const { return boxWidth() > Width(); }
// The fraction of a twip is dropped: a box 3600.5 twips high in a window of 3600 does not count as
// taller, so it cannot be dragged.
bool PictureWindow::pictureTaller() const { return std::floor(boxHeight()) > Height(); }

// The cursor is set on the window, and the label shows it too because it has none of its own.
void PictureWindow::setPointer(PicturePointer pointer) {
  if (pointer == PicturePointer::Default) {
    unsetCursor();
  } else {
    setCursor(cursorShape(pointer));
  }
}

void PictureWindow::Form_Load() {
  // Measured before the saved place is applied: a window resized on its own, without the box,
  // would falsify the difference.
  frameWidth_ = Width() - boxWidth();
  frameHeight_ = Height() - boxHeight();
  loadCompanionPlace(program_, *this, keys::kGraphic, program_.CurrentImagePath);
  recordPlacement();
  // Without a file the caption shows the whole path; LoadCompanionImage shows the file name alone.
  if (program_.CurrentImagePath.isEmpty() || !platform::isFile(program_.CurrentImagePath)) {
    removePicture();
    setWindowTitle(platform::displayPath(program_.CurrentImagePath));
    return;
  }
  LoadCompanionImage();
  recordPlacement();
  // Set after LoadCompanionImage, which clears the flag; pictureRead then records the place once
  // more, with the window fitted.
  recordAfterFit_ = true;
}

void PictureWindow::removePicture() {
  // Cancelled first, so that a read still under way cannot fill the box again after it was
  // emptied.
  loader_.cancel();
  recordAfterFit_ = false;
  emptyBox();
}

void PictureWindow::emptyBox() {
  shownPath_.clear();
  // Giving back a camera picture's memory takes milliseconds: it waits until the events
  // now pending have run, so that a track change sends its Play first.
  if (!Picture1->pixmap().isNull()) QTimer::singleShot(0, this, [shown = Picture1->pixmap()] {});
  // The pixmap's data is shared with the copy the timer holds, so clearing the label does not free
  // it yet.
  Picture1->clear();
  Picture1->setAccessibleName(kNoPictureName);
}

void PictureWindow::LoadCompanionImage() {
  dragAnchorX_ = 0;
  dragAnchorY_ = 0;
  dragArmed_ = false;
  setPointer(PicturePointer::Default);
  setWindowTitle(platform::displayPath(platform::fileNamePart(program_.CurrentImagePath)));
  // The caption already names the new file, so another file's picture must not stay under it while
  // the read runs.
  if (shownPath_ != program_.CurrentImagePath) emptyBox();
  recordAfterFit_ = false;
  // An earlier drag may have left the box at a negative place.
  Picture1->move(0, 0);
  loader_.request(program_.CurrentImagePath);
}

// Ends each read that was not dropped. A failed one leaves the sizes of box and window alone; a
// good one sets the box first and then fits the window to it.
void PictureWindow::pictureRead(const QString& path, platform::PictureRead read) {
  if (read.image.isNull()) {
    // Damaged or no picture at all: an empty box, and the caption says why.
    emptyBox();
    setWindowTitle(platform::displayPath(platform::fileNamePart(path)) +
                   QStringLiteral("（表示できません：") + platform::pictureFailureReason(read.failure) +
                   QStringLiteral("）"));
    return;
  }
  shownPath_ = path;
  const QSize size = read.image.size();
  Picture1->setPixmap(platform::screenPicture(read.image, Picture1->devicePixelRatioF()));
  Picture1->setAccessibleName(QStringLiteral("曲の画像 ") + windowTitle());
  // The size is the image's own pixel count, not that of the pixmap made for the display: 800 by
  // 600 gives an 800 by 600 box at a pixel ratio of 2 as well. It must be set before
  // Picture1_Resize, which reads the box.
  Picture1->setGeometry(0, 0, size.width(), size.height());
  Picture1_Resize();
  // The exchange clears the flag, so one load step records one place and later pictures leave the
  // record alone.
  if (std::exchange(recordAfterFit_, false)) recordPlacement();
}

void PictureWindow::Picture1_Resize() {
  const platform::ScreenMetrics screen = platform::primaryScreenMetrics();
  // The place is the frame's, the size the window's own: the frame's share of the screen
  // is not the window's to fill (a window manager moves a window whose frame overflows).
  const QMargins decoration = windowManagerFrame();
  // At 15 twips a pixel, borders of 4 pixels on each side take 120 twips off the screen's width.
  const double roomX = screen.widthTwips - platform::pixelsToTwipsX(decoration.left() + decoration.right());
  const double roomY = screen.heightTwips - platform::pixelsToTwipsY(decoration.top() + decoration.bottom());
  // Both extents are worked out before either is set, so that a resize set off by the new width
  // cannot change what the height is reckoned from.
  const double width = fittedWindowExtent(boxWidth(), frameWidth_, Width(), Left(), roomX);
  const double height = fittedWindowExtent(boxHeight(), frameHeight_, Height(), Top(), roomY);
  setWidth(width);
  setHeight(height);
}

void PictureWindow::Form_Resize() {
  if (!platform::placementRecordable(Width(), Height())) return;
  const platform::ScreenMetrics screen = platform::primaryScreenMetrics();
  const double width = snappedWindowExtent(Width(), boxWidth(), frameWidth_, screen.widthTwips);
  const double height = snappedWindowExtent(Height(), boxHeight(), frameHeight_, screen.heightTwips);
  // Compared in pixels, the unit the widget holds: a difference in twips too small to make a pixel
  // sets nothing.
  if (platform::twipsToPixelsX(width) != this->width()) setWidth(width);
  if (platform::twipsToPixelsY(height) != this->height()) setHeight(height);
}

void PictureWindow::ScrollMousePointerSet() { setPointer(pressPointer(pictureWider(), pictureTaller())); }

void PictureWindow::Picture1_MouseDown(Qt::MouseButton button) {
  if (button != Qt::LeftButton) return;
  // The flag outlasts the release and is cleared by the next load. A button held down while a
  // track changes therefore drags nothing until it is pressed again.
  dragArmed_ = true;
  ScrollMousePointerSet();
}

// The first move after a press only notes the grab point; later ones move the box. As x and y
// belong to the box itself, the grab point stays the same through the whole drag: grabbed at 300
// with the pointer now at 450, a box at -600 goes to -450 if the limits allow it.
void PictureWindow::Picture1_MouseMove(Qt::MouseButtons buttons, double x, double y) {
  if (!(buttons & Qt::LeftButton) || !dragArmed_) return;
  if (dragAnchorX_ == 0 && dragAnchorY_ == 0) {
    dragAnchorX_ = x;
    dragAnchorY_ = y;
    return;
  }
  // Both axes move on their own, also while one of them is held at its limit.
  double left = boxLeft();
  double top = boxTop();
  // An axis on which the picture fits keeps its place.
  if (pictureWider()) left = draggedPictureStart(x, dragAnchorX_, left, boxWidth(), Width(), 0);
  if (pictureTaller())
    top = draggedPictureStart(y, dragAnchorY_, top, boxHeight(), Height(), kDragBottomSpare);
  Picture1->move(platform::twipsToPixelsX(left), platform::twipsToPixelsY(top));
}

void PictureWindow::Picture1_MouseUp(Qt::MouseButton button) {
  // When a load came between press and release, the drag is no longer armed and the default
  // pointer set by the load stays.
  if (button != Qt::LeftButton || !dragArmed_) return;
  dragAnchorX_ = 0;
  dragAnchorY_ = 0;
  setPointer(PicturePointer::Cross);
}

bool PictureWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched != Picture1) return Form::eventFilter(watched, event);
  // The cast is made only when called, in the cases where the event is known to be a mouse event.
  const auto mouse = [event] { return static_cast<QMouseEvent*>(event); };
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      Picture1_MouseDown(mouse()->button());
      break;
    case QEvent::MouseButtonRelease:
      Picture1_MouseUp(mouse()->button());
      break;
    case QEvent::MouseMove: {
      const platform::ScreenMetrics screen = platform::primaryScreenMetrics();
      Picture1_MouseMove(mouse()->buttons(), mouse()->position().x() * screen.twipsPerPixelX,
                         mouse()->position().y() * screen.twipsPerPixelY);
      break;
    }
    default:
      break;
  }
  // Mouse events handled above are not swallowed; they go on to the form's own filter.
  return Form::eventFilter(watched, event);
}

void PictureWindow::Form_Activate() {
  if (!isVisible()) return;
  program_.LastCompanionWindow = kFormName();
  emit program_.companionSignals().pictureWindowInFront(true);
}

void PictureWindow::Form_Unload(bool& cancel) {
  // Saves the placement last recorded, not one measured now. Setting cancel keeps the window
  // object for the next showing.
  saveCompanionPlace(program_, keys::kGraphic, recordedPlacement(), program_.CurrentImagePath);
  emit program_.companionSignals().pictureWindowInFront(false);
  cancel = true;
}

}  // namespace sonelka

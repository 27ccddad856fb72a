#pragma once
// A program window: exists at most once, is known by its name and sits in the
// FormRegistry from load to unload. Event handlers are virtual methods named after
// their events. Places and sizes are in twips and describe the outer (frame) geometry.
//
// Lifetime: construct, then FormRegistry::load() registers it and runs Form_Load once.
// Closing it (close box or unload()) runs Form_Unload; a handler that sets cancel keeps
// the window loaded and hides it. FormRegistry::endProgram() drops every window without
// running unload steps.

#include <QPointer>
#include <QString>
#include <QWidget>

#include "platform/toolkit/placement.h"

class QAbstractButton;
class QEventLoop;

namespace sonelka::platform {

class FormRegistry;

class Form : public QWidget {
  Q_OBJECT
 public:
  Form(FormRegistry& registry, const QString& name, Qt::WindowFlags flags = Qt::Window);
  ~Form() override;

  const QString& formName() const { return name_; }

  // Runs the unload step; returns true when the window was unloaded (it is then gone
  // from the registry and deleted later), false when the step refused and it hid.
  bool unload();

  // Shows the window modal to the whole program and returns once it is hidden or gone.
  void showModal();

  // Call before the window shows: it is then a dialog of owner, which the window manager
  // keeps above owner and out of the task bar, or of the whole program while owner is
  // hidden or minimised.
  void becomeDialogOf(const QWidget* owner);

  // Enter presses the default button, Esc the cancel button (one button may be both).
  void setDefaultButton(QAbstractButton* button);
  void setCancelButton(QAbstractButton* button);

  double Top() const;
  double Left() const;
  double Width() const;
  double Height() const;
  void setTop(double twips);
  void setLeft(double twips);
  void setWidth(double twips);
  void setHeight(double twips);
  void setPlacement(const Placement& place);
  Placement placement() const;

  // The frame the window manager puts around the window, in pixels: what the window takes
  // of the screen beyond its own size. Asked of the window manager before the window first
  // shows; none without a window manager that frames windows.
  QMargins windowManagerFrame();

 protected:
  virtual void Form_Load() {}
  virtual void Form_Unload(bool& cancel) { (void)cancel; }
  virtual void Form_Resize() {}
  virtual void Form_Activate() {}

  FormRegistry& registry() const { return registry_; }

  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void changeEvent(QEvent* event) override;

  // Where the window was last moved or resized to while large enough to record (see
  // placementRecordable), or where its load step placed it: what it saves at unload.
  const Placement& recordedPlacement() const { return recordedPlacement_; }
  void recordPlacement() { recordedPlacement_ = placement(); }
  void hideEvent(QHideEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  friend class FormRegistry;
  void runLoad();

  // Twips last asked for on one axis and the whole pixels they became: while the window
  // keeps those pixels (or lies within slack of them), the axis reads back the twips, so
  // a place nobody changed is written back exactly as it was read.
  struct AskedTwips {
    double twips = 0;
    int pixels = -1;
    double readBack(int currentPixels, double twipsPerPixel, int slack = 0) const;
  };
  // How far a frame's corner may read from where it was put: under a fractional scale
  // the frame's width is no whole number of pixels, and the corner reads one off.
  int placeSlack() const;

  // A window the window manager frames (not a tool tip, a popup or a frameless window).
  bool framedByWindowManager() const;
  // The frame's top-left corner, also while the window manager has not framed the window.
  QPoint frameCorner() const;
  // Moves the frame's corner there and sizes the window. Between show and the window
  // manager's frame, Qt takes a corner for the window's own and sends it with every
  // resize: the frame then lands a frame's width away. There the window is placed by its
  // own corner, the frame's width off, which the window manager tells before the frame.
  void place(QPoint corner, QSize size);

  FormRegistry& registry_;
  QString name_;
  bool unloading_ = false;
  QMargins unframedOffset_;  // the frame's width a shown, unframed window was placed with
  QPointer<QAbstractButton> defaultButton_;
  QPointer<QAbstractButton> cancelButton_;
  QEventLoop* modalLoop_ = nullptr;
  AskedTwips top_, left_, width_, height_;
  Placement recordedPlacement_;
};

}  // namespace sonelka::platform

#pragma once
// The companion picture window grpdsp: the current track's picture at its natural size.
// The window fits itself to the picture; a larger picture is dragged with the left
// button. Closing it only hides it.

#include "companion/picture_fit.h"
#include "platform/toolkit/form.h"
#include "platform/toolkit/placement.h"

class QLabel;

namespace sonelka {

class Program;

class PictureWindow : public platform::Form {
  Q_OBJECT
 public:
  static QString kFormName() { return QStringLiteral("grpdsp"); }
  explicit PictureWindow(Program& program);

  QLabel* Picture1;

  void LoadCompanionImage();
  // The pointer of a left press, from the sizes of picture and window.
  void ScrollMousePointerSet();
  // Empties the picture box; caption, size and pointer stay.
  void removePicture();

 protected:
  void Form_Load() override;
  void Form_Unload(bool& cancel) override;
  void Form_Resize() override;
  void Form_Activate() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // x and y in twips in the picture box's own coordinates.
  void Picture1_MouseDown(Qt::MouseButton button);
  void Picture1_MouseMove(Qt::MouseButtons buttons, double x, double y);
  void Picture1_MouseUp(Qt::MouseButton button);
  void Picture1_Resize();

  double boxLeft() const;
  double boxTop() const;
  double boxWidth() const;
  double boxHeight() const;
  bool pictureWider() const;
  bool pictureTaller() const;
  void setPointer(PicturePointer pointer);

  Program& program_;
  double frameWidth_ = 0;
  double frameHeight_ = 0;
  bool dragArmed_ = false;
  // (0, 0) means no grab point yet.
  double dragAnchorX_ = 0;
  double dragAnchorY_ = 0;
};

}  // namespace sonelka

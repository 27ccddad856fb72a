#pragma once
// The companion picture window grpdsp: the current track's picture at its natural size.
// The window fits itself to the picture; a larger picture is dragged with the left
// button. Closing it only hides it. The picture is read off the UI thread: loading a
// track shows the caption at once and the picture when it has been decoded.

#include "companion/picture_fit.h"
#include "platform/toolkit/form.h"
#include "platform/toolkit/picture_loader.h"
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

  // Shows CurrentImagePath's name in the caption and starts reading it; the picture
  // follows when it is decoded (a newer load or removePicture drops an older read).
  void LoadCompanionImage();
  // A picture asked for by LoadCompanionImage has not arrived yet.
  bool readingPicture() const { return loader_.reading(); }
  // The pointer of a left press, from the sizes of picture and window.
  void ScrollMousePointerSet();
  // Empties the picture box and drops a read under way; caption, size and pointer stay.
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
  void emptyBox();
  // The read of LoadCompanionImage has ended: the picture, or why it cannot be shown.
  void pictureRead(const QString& path, platform::PictureRead read);

  double boxLeft() const;
  double boxTop() const;
  double boxWidth() const;
  double boxHeight() const;
  bool pictureWider() const;
  bool pictureTaller() const;
  void setPointer(PicturePointer pointer);

  Program& program_;
  platform::PictureLoader loader_;
  // The file whose picture the box holds ("" when empty): a reload of the same file keeps
  // it on show until the new read arrives.
  QString shownPath_;
  // The load step records the window's place once the picture has fitted it.
  bool recordAfterFit_ = false;
  double frameWidth_ = 0;
  double frameHeight_ = 0;
  bool dragArmed_ = false;
  // (0, 0) means no grab point yet.
  double dragAnchorX_ = 0;
  double dragAnchorY_ = 0;
};

}  // namespace sonelka

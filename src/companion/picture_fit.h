#pragma once
// The picture window's geometry rules, one axis at a time, all in twips: the window
// fits itself to a loaded picture, never grows past picture plus frame unless it spans
// the screen, and a larger picture is dragged within limits.

namespace sonelka {

// The window's extent after a picture was loaded: picture plus frame, no more than the
// screen, never reaching past the screen's far edge from where the window starts.
double fittedWindowExtent(double picture, double frame, double window, double windowStart, double screen);

// The window's extent after any resize: back to picture plus frame when it became at
// least that and is narrower than the screen; else as it is.
double snappedWindowExtent(double window, double picture, double frame, double screen);

// The picture's new left (or top) in a drag that holds grab point anchor under pointer
// (both in the picture's own coordinates), between 0 and the far edge plus spare.
double draggedPictureStart(double pointer, double anchor, double pictureStart, double picture, double window,
                           double spare);

// Room the vertical drag leaves below the picture's bottom edge.
constexpr double kDragBottomSpare = 200;

enum class PicturePointer { Default, Move, Horizontal, Vertical, NoDrop, Cross };

// The pointer a left press shows: in which directions the picture can be dragged.
PicturePointer pressPointer(bool wider, bool taller);

}  // namespace sonelka

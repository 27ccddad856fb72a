#pragma once
// Files dragged onto a widget from a file manager, routed to the program's handlers
// instead of the widget's own drop handling (a text box would paste the file's URI).

#include <functional>

class QMimeData;
class QWidget;

namespace sonelka::platform {

enum class DropEffect { None = 0, Copy = 1 };

struct FileDropHandlers {
  // The drop itself.
  std::function<void(const QMimeData&)> dragDrop;
  // While dragging over: the effect to show, given the one the drag source offers.
  std::function<DropEffect(const QMimeData&, DropEffect offered)> dragOver;
};

// Binds the drag-over and drop events of widget (and of its viewport, for a scroll area)
// to handlers, for as long as the widget lives.
void routeFileDrops(QWidget& widget, FileDropHandlers handlers);

}  // namespace sonelka::platform

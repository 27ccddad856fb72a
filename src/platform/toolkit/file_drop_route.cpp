/*
 * An event filter takes drag and drop events before the widget sees them, passes their data to the
 * handlers and answers the drag source itself. The widget owns the filter. Both handlers must be
 * set, since calling an empty std::function throws.
 */
#include "platform/toolkit/file_drop_route.h"

#include <QAbstractScrollArea>
#include <QDropEvent>
#include <QWidget>
#include <utility>

namespace sonelka::platform {

namespace {

class FileDropFilter : public QObject {
 public:
  FileDropFilter(FileDropHandlers handlers, QObject* parent)
      : QObject(parent), handlers_(std::move(handlers)) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        // A source that allows no copy, only a move or a link, is passed on as None.
        const DropEffect offered =
            drag->possibleActions().testFlag(Qt::CopyAction) ? DropEffect::Copy : DropEffect::None;
        if (handlers_.dragOver(*drag->mimeData(), offered) == DropEffect::Copy) {
          drag->setDropAction(Qt::CopyAction);
          drag->accept();
        } else {
          drag->ignore();
        }
        // True ends the event here, accepted or ignored, so the widget's own drag handling does
        // not run.
        return true;
      }
      case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        handlers_.dragDrop(*drop->mimeData());
        return true;
      }
      default:
        return QObject::eventFilter(watched, event);
    }
  }

 private:
  FileDropHandlers handlers_;
};

}  // namespace

void routeFileDrops(QWidget& widget, FileDropHandlers handlers) {
  auto* filter = new FileDropFilter(std::move(handlers), &widget);
  widget.setAcceptDrops(true);
  widget.installEventFilter(filter);
  // A scroll area's drags arrive at its viewport, the child that covers its content.
  if (auto* scrollArea = qobject_cast<QAbstractScrollArea*>(&widget)) {
    scrollArea->viewport()->setAcceptDrops(true);
    scrollArea->viewport()->installEventFilter(filter);
  }
}

}  // namespace sonelka::platform

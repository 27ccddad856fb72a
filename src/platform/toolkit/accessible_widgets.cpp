/*
 * Answers Qt's requests for accessible interfaces through one factory that chooses by class name.
 * Scroll bars go to the spoken scale, combo boxes get an interface of their own, and forms get
 * Qt's widget interface with a role worked out from the window. Null for other classes lets Qt go
 * on to the base class and at last to its own interfaces.
 */
#include "platform/toolkit/accessible_widgets.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLineEdit>

#include "platform/toolkit/form.h"
#include "platform/toolkit/spoken_value.h"

namespace sonelka::platform {

namespace {

QAccessible::Role windowRole(const QWidget* window) {
  // Tested before the window type, since a dialog can carry this attribute too and would then be
  // announced as a dialog.
  if (window->testAttribute(Qt::WA_ShowWithoutActivating)) return QAccessible::Notification;
  return window->windowType() == Qt::Dialog ? QAccessible::Dialog : QAccessible::Window;
}

class AccessibleComboBox : public QAccessibleWidget {
 public:
  explicit AccessibleComboBox(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Value)
      return box()->isEditable() ? box()->lineEdit()->text() : box()->currentText();
    // The inner call asks for Value, which returns above, so this goes one level deep at most.
    if (kind == QAccessible::Name && box()->accessibleName().isEmpty()) return text(QAccessible::Value);
    return QAccessibleWidget::text(kind);
  }
  // The view is child 0 and the line edit, which only an editable box has, is child 1; child and
  // indexOfChild must keep the same numbering.
  int childCount() const override { return box()->lineEdit() != nullptr ? 2 : 1; }
  QAccessibleInterface* child(int index) const override {
    if (index == 0) return QAccessible::queryAccessibleInterface(box()->view());
    if (index == 1 && box()->lineEdit() != nullptr)
      return QAccessible::queryAccessibleInterface(box()->lineEdit());
    return nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    if (child == nullptr) return -1;
    if (child->object() == box()->view()) return 0;
    if (box()->lineEdit() != nullptr && child->object() == box()->lineEdit()) return 1;
    return -1;
  }
  QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
  void doAction(const QString& name) override {
    if (name == showMenuAction() || name == pressAction()) box()->showPopup();
  }

 private:
  QComboBox* box() const { return static_cast<QComboBox*>(widget()); }
};

// Asked for each class of an object from its own up, before Qt's own interfaces.
QAccessibleInterface* accessibleWidget(const QString& className, QObject* object) {
  if (className == QLatin1StringView("QScrollBar")) return spokenScaleInterface(object);
  if (className == QLatin1StringView("QComboBox"))
    return new AccessibleComboBox(static_cast<QComboBox*>(object));
  // A class derived from Form matches when Qt asks again with its base class's name.
  if (className == QLatin1StringView(Form::staticMetaObject.className())) {
    auto* window = static_cast<QWidget*>(object);
    return new QAccessibleWidget(window, windowRole(window));
  }
  return nullptr;
}

}  // namespace

void installAccessibleWidgets() {
  static const bool installed = [] {
    QAccessible::installFactory(&accessibleWidget);
    return true;
  }();
  (void)installed;
}

}  // namespace sonelka::platform

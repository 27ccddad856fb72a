#pragma once
// What a screen reader reads of another program: its accessibility tree on the AT-SPI
// bus of a private session bus, and the changes it announces there.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QRect>
#include <QString>
#include <QStringList>
#include <optional>

namespace sonelka::testing {

// One object of the tree as a screen reader gets it.
struct AccessibleNode {
  QString path;
  QString role;  // AT-SPI's role name: "frame", "push button", "label", ...
  QString name;
  QString description;
  QString text;                 // the text of a Text object
  std::optional<double> value;  // the value of a Value object
  QStringList labelledBy;       // names of the labels tied to it
  QRect extents;                // on the screen, as the program reports it
  bool focusable = false;
  bool showing = false;
  QList<AccessibleNode> children;

  // Every node below this one (and itself), depth first.
  QList<const AccessibleNode*> all() const;
  // The first node of the role whose name starts with name, or nullptr.
  const AccessibleNode* find(const QString& role, const QString& name) const;
};

// The tree as text, one object a line, for failure messages.
QString describe(const AccessibleNode& node, int depth = 0);

// One event the program sent: "PropertyChange accessible-name" on an object's path.
struct AccessibleEvent {
  QString path;
  QString kind;    // the signal's member and detail, e.g. "PropertyChange:accessible-name"
  int detail = 0;  // e.g. 1 for a state set, 0 for one cleared
};

class AccessibilityBus : public QObject {
  Q_OBJECT
 public:
  // Finds the accessibility bus through the session bus at sessionAddress (starting
  // its launcher), connects to it and tells the registry that a reader listens for
  // the events of every kind. False when that does not come up within 30 s.
  bool start(const QString& sessionAddress);
  ~AccessibilityBus() override;
  // The bus name of the program whose process is pid, once it is on the bus; "" when
  // it does not appear within ms.
  QString applicationOf(qint64 pid, int ms);
  // The tree of the application below its root.
  AccessibleNode read(const QString& application);
  // Calls a method of one of a node's interfaces, as a screen reader does to operate it.
  QDBusMessage call(const QString& application, const QString& path, const QString& interface,
                    const QString& method, const QVariantList& arguments = {});
  const QList<AccessibleEvent>& events() const { return events_; }
  void forgetEvents() { events_.clear(); }

 private slots:
  void recordEvent(const QDBusMessage& message);

 private:
  AccessibleNode readNode(const QString& application, const QString& path, int depth);
  QDBusConnection bus_{QString()};
  QList<AccessibleEvent> events_;
};

}  // namespace sonelka::testing

/*
 * Reads another program's user interface over the AT-SPI accessibility bus, as a screen reader
 * would, and records the events it sends. A reader must be started first: that finds the bus
 * through the session bus, subscribes to the events and registers for them. The program is then
 * found by its process id, and the bus name this gives is what the tree is read from. The tree is
 * a copy taken node by node with blocking calls, so it does not follow later changes; those arrive
 * as recorded events.
 */
#include "support/accessibility_bus.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QThread>

#include "support/pump.h"

namespace sonelka::testing {

using namespace Qt::StringLiterals;

namespace {

const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kRoot = QStringLiteral("/org/a11y/atspi/accessible/root");
constexpr uint kLabelledBy = 2;
// State numbers are bit positions in the state set, not masks.
constexpr int kFocusable = 11;
constexpr int kShowing = 25;
constexpr int kLargestChildCount = 200;  // a long list reads as its first rows

// Reads an array of (service, path) pairs and leaves the cursor just behind it, so it also works
// on an array nested in a larger structure, as in the relation set.
QList<std::pair<QString, QString>> objectReferences(const QDBusArgument& argument) {
  QList<std::pair<QString, QString>> references;
  argument.beginArray();
  while (!argument.atEnd()) {
    QString service;
    QDBusObjectPath path;
    argument.beginStructure();
    argument >> service >> path;
    argument.endStructure();
    references.append({service, path.path()});
  }
  argument.endArray();
  return references;
}

}  // namespace

// Parents come before their children, in reading order. The pointers lead into this tree and hold
// only while it lives unchanged.
QList<const AccessibleNode*> AccessibleNode::all() const {
  QList<const AccessibleNode*> nodes{this};
  for (const AccessibleNode& child : children) nodes += child.all();
  return nodes;
}

// The role must match exactly, the name only at its start, so an empty name accepts any node of
// the role. The first match in the order of all() wins.
const AccessibleNode* AccessibleNode::find(const QString& wantedRole, const QString& wantedName) const {
  for (const AccessibleNode* node : all()) {
    if (node->role == wantedRole && node->name.startsWith(wantedName)) return node;
  }
  return nullptr;
}

// Qt keeps a named connection open until it is dropped by name; letting go of the object alone
// would leave it.
AccessibilityBus::~AccessibilityBus() {
  if (bus_.isConnected()) QDBusConnection::disconnectFromBus(bus_.name());
}

// Gives one line per node, indented by two spaces a level, with empty parts left out. Text is cut
// to 40 characters and skipped when it only repeats the name.
QString describe(const AccessibleNode& node, int depth) {
  QString line = QString(depth * 2, u' ') + u'[' + node.role + u"] \""_s + node.name + u'"';
  if (!node.description.isEmpty()) line += u" desc=\""_s + node.description + u'"';
  if (node.value) line += u" value="_s + QString::number(*node.value);
  if (!node.text.isEmpty() && node.text != node.name) line += u" text=\""_s + node.text.left(40) + u'"';
  if (!node.labelledBy.isEmpty()) line += u" labelled-by="_s + node.labelledBy.join(u',');
  if (node.focusable) line += u" focusable"_s;
  // arg works on this literal alone, so a percent sign in a name is left as it is. A box of 80 by
  // 24 at 10,20 reads "@10,20 80x24".
  line += u" @%1,%2 %3x%4"_s.arg(node.extents.x())
              .arg(node.extents.y())
              .arg(node.extents.width())
              .arg(node.extents.height());
  if (node.showing) line += u" showing"_s;
  QString all = line + u'\n';
  for (const AccessibleNode& child : node.children) all += describe(child, depth + 1);
  return all;
}

// Both waits share one deadline of 30 seconds. It is checked between rounds only, so a blocking
// call of up to 10 seconds can run past it.
bool AccessibilityBus::start(const QString& sessionAddress) {
  // Connections are known by name: one of its own for every reader.
  const QString name = QStringLiteral("accessibility-%1").arg(reinterpret_cast<quintptr>(this));
  QDBusConnection session = QDBusConnection::connectToBus(sessionAddress, name + QStringLiteral("-launcher"));
  QString address;
  const QDeadlineTimer deadline(30000);
  while (address.isEmpty() && !deadline.hasExpired()) {
    // Asking for the address starts the bus's launcher.
    QDBusMessage call =
        QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                       QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
    const QDBusReply<QString> reply = session.call(call, QDBus::Block, 10000);
    if (reply.isValid())
      address = reply.value();
    else
      QThread::msleep(100);
  }
  QDBusConnection::disconnectFromBus(name + QStringLiteral("-launcher"));
  if (address.isEmpty()) return false;
  bus_ = QDBusConnection::connectToBus(address, name);
  if (!bus_.isConnected()) return false;
  // Subscribed before registering, so that no event is missed once programs begin to send. The
  // empty service and path match every sender and object.
  for (const char* member : {"PropertyChange", "StateChanged", "ChildrenChanged", "TextChanged"}) {
    bus_.connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Object"),
                 QString::fromLatin1(member), this, SLOT(recordEvent(QDBusMessage)));
  }
  // A program sends its events only while a reader has asked the registry for them, by
  // their names in the bus's own spelling (as the reader's library sends them).
  bool registered = false;
  // A round sends all the events even after one is refused, and a single refusal repeats the whole
  // round after a pause.
  while (!registered && !deadline.hasExpired()) {
    registered = true;
    for (const char* event :
         {"Object:PropertyChange:AccessibleName", "Object:PropertyChange:AccessibleDescription",
          "Object:PropertyChange:AccessibleValue", "Object:StateChanged", "Object:ChildrenChanged",
          "Window:", "Focus:"}) {
      QDBusMessage call = QDBusMessage::createMethodCall(
          QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/registry"),
          QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("RegisterEvent"));
      call << QString::fromLatin1(event) << QStringList() << QString();
      QDBusMessage reply = bus_.call(call, QDBus::Block, 10000);
      if (reply.type() == QDBusMessage::ErrorMessage) {
        // Older registries take the event alone.
        call.setArguments({QString::fromLatin1(event)});
        // This reply replaces the first, so an event counts as refused only when both forms fail.
        reply = bus_.call(call, QDBus::Block, 10000);
      }
      registered = registered && reply.type() != QDBusMessage::ErrorMessage;
    }
    if (!registered) QThread::msleep(100);
  }
  return registered;
}

// Returns the program's unique bus name, or an empty string if it has not shown up within ms.
QString AccessibilityBus::applicationOf(qint64 pid, int ms) {
  QString found;
  pumpUntil(
      [&] {
        const QStringList names = bus_.interface()->registeredServiceNames().value();
        for (const QString& name : names) {
          // Unique names start with a colon; the well-known ones are only further names for the
          // same connections.
          if (!name.startsWith(u':')) continue;
          if (bus_.interface()->servicePid(name).value() != static_cast<uint>(pid)) continue;
          QDBusMessage call = QDBusMessage::createMethodCall(name, kRoot, kProperties, QStringLiteral("Get"));
          call << kAccessible << QStringLiteral("ChildCount");
          const QDBusReply<QDBusVariant> count = bus_.call(call);
          // A root without children is passed over, so the wait goes on until the program has
          // something to read. If several connections of the process qualify, the last one listed
          // is taken.
          if (count.isValid() && count.value().variant().toInt() > 0) found = name;
        }
        return !found.isEmpty();
      },
      ms);
  return found;
}

AccessibleNode AccessibilityBus::read(const QString& application) { return readNode(application, kRoot, 0); }

// Each part is asked for on its own, and a reply without arguments leaves that part at its
// default, so one missing answer does not stop the reading.
AccessibleNode AccessibilityBus::readNode(const QString& application, const QString& path, int depth) {
  AccessibleNode node;
  node.path = path;
  const auto call = [&](const QString& interface, const QString& method, const QVariantList& arguments = {}) {
    return this->call(application, path, interface, method, arguments);
  };
  const auto property = [&](const QString& interface, const QString& name) {
    // Get wraps its result in a D-Bus variant, which has to be opened to reach the value.
    const QDBusMessage reply = call(kProperties, QStringLiteral("Get"), {interface, name});
    return reply.arguments().isEmpty() ? QVariant()
                                       : reply.arguments().first().value<QDBusVariant>().variant();
  };
  node.name = property(kAccessible, QStringLiteral("Name")).toString();
  node.description = property(kAccessible, QStringLiteral("Description")).toString();
  const QDBusMessage role = call(kAccessible, QStringLiteral("GetRoleName"));
  if (!role.arguments().isEmpty()) node.role = role.arguments().first().toString();
  const QDBusMessage state = call(kAccessible, QStringLiteral("GetState"));
  if (!state.arguments().isEmpty()) {
    QList<uint> words;
    state.arguments().first().value<QDBusArgument>() >> words;
    // The set comes as 32-bit words: state 25 is bit 25 of word 0, and state 40 would be bit 8 of
    // word 1. A state beyond the words sent counts as not set.
    const auto has = [&](int bit) { return words.size() > bit / 32 && (words[bit / 32] >> (bit % 32)) & 1u; };
    node.focusable = has(kFocusable);
    node.showing = has(kShowing);
  }
  const QDBusMessage interfaces = call(kAccessible, QStringLiteral("GetInterfaces"));
  // Text, extents and value are asked for only where the object offers the interface.
  const QStringList offered =
      interfaces.arguments().isEmpty() ? QStringList() : interfaces.arguments().first().toStringList();
  if (offered.contains(QStringLiteral("org.a11y.atspi.Text"))) {
    const QDBusMessage text = call(QStringLiteral("org.a11y.atspi.Text"), QStringLiteral("GetText"), {0, -1});
    if (!text.arguments().isEmpty()) node.text = text.arguments().first().toString();
  }
  if (offered.contains(QStringLiteral("org.a11y.atspi.Component"))) {
    // 0 asks for screen coordinates. It must be unsigned, as the argument's type is part of the
    // D-Bus signature.
    const QDBusMessage extents =
        call(QStringLiteral("org.a11y.atspi.Component"), QStringLiteral("GetExtents"), {0u});
    if (!extents.arguments().isEmpty()) {
      int x = 0, y = 0, width = 0, height = 0;
      const QDBusArgument box = extents.arguments().first().value<QDBusArgument>();
      box.beginStructure();
      box >> x >> y >> width >> height;
      box.endStructure();
      node.extents = QRect(x, y, width, height);
    }
  }
  if (offered.contains(QStringLiteral("org.a11y.atspi.Value"))) {
    const QVariant value = property(QStringLiteral("org.a11y.atspi.Value"), QStringLiteral("CurrentValue"));
    // Left unset without a valid value, so that a real 0 can be told from none.
    if (value.isValid()) node.value = value.toDouble();
  }
  const QDBusMessage relations = call(kAccessible, QStringLiteral("GetRelationSet"));
  if (!relations.arguments().isEmpty()) {
    const QDBusArgument set = relations.arguments().first().value<QDBusArgument>();
    set.beginArray();
    while (!set.atEnd()) {
      uint type = 0;
      set.beginStructure();
      set >> type;
      const QList<std::pair<QString, QString>> targets = objectReferences(set);
      set.endStructure();
      // Skipped only after the targets are read and the structure is closed; leaving earlier would
      // put the cursor in the middle of an entry.
      if (type != kLabelledBy) continue;
      for (const auto& [service, target] : targets) {
        // Only the label's name is fetched, not its node, so a relation that points back up the
        // tree cannot start a loop.
        QDBusMessage get =
            QDBusMessage::createMethodCall(service, target, kProperties, QStringLiteral("Get"));
        get << kAccessible << QStringLiteral("Name");
        const QDBusReply<QDBusVariant> name = bus_.call(get);
        if (name.isValid()) node.labelledBy << name.value().variant().toString();
      }
    }
    set.endArray();
  }
  // Bounds the recursion should a tree lead back into itself: a node at depth 31 is still
  // returned, but without its children.
  if (depth > 30) return node;
  const QDBusMessage children = call(kAccessible, QStringLiteral("GetChildren"));
  if (children.arguments().isEmpty()) return node;
  const QList<std::pair<QString, QString>> references =
      objectReferences(children.arguments().first().value<QDBusArgument>());
  for (const auto& [service, child] : references.mid(0, kLargestChildCount)) {
    // A child is read from the service named in its own reference, which need not be the parent's.
    node.children.append(readNode(service, child, depth + 1));
  }
  return node;
}

// Blocks until the reply or an error comes. Errors are not reported here; callers look at the
// reply's arguments.
QDBusMessage AccessibilityBus::call(const QString& application, const QString& path, const QString& interface,
                                    const QString& method, const QVariantList& arguments) {
  QDBusMessage message = QDBusMessage::createMethodCall(application, path, interface, method);
  message.setArguments(arguments);
  return bus_.call(message);
}

// Runs when the event loop delivers a signal subscribed to in start(). StateChanged with the
// arguments "focused" and 1 is kept as kind "StateChanged:focused" with detail 1.
void AccessibilityBus::recordEvent(const QDBusMessage& message) {
  const QVariantList arguments = message.arguments();
  AccessibleEvent event;
  event.path = message.path();
  event.kind = message.member();
  if (!arguments.isEmpty()) event.kind += u':' + arguments.first().toString();
  if (arguments.size() > 1) event.detail = arguments.at(1).toInt();
  events_.append(event);
}

}  // namespace sonelka::testing

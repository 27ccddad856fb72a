#pragma once
// What a screen reader is told of a scroll bar whose own units mean nothing to a listener
// (a volume bar whose top is loud, a position bar in milliseconds or in 32767ths of a
// track): its value in the user's own measure, which is also what a reader sets.

#include <QAccessible>
#include <functional>

class QScrollBar;

namespace sonelka::platform {

struct SpokenScale {
  std::function<double(int)> spokenFor;  // the bar's value -> the value read out
  std::function<int(double)> barFor;     // a value a reader sets -> the bar's value
};

// Before the bar shows (a screen reader would hold on to the interface it had).
void setSpokenScale(QScrollBar& bar, SpokenScale scale);

// The interface of a bar given a scale; nullptr for any other object.
QAccessibleInterface* spokenScaleInterface(QObject* object);

// While it lives, the program's changes tell screen readers nothing: for a value that
// follows something else every second, which a reader would speak every second. Readers
// still read the new value when they ask for it.
class UnannouncedChanges {
 public:
  UnannouncedChanges();
  ~UnannouncedChanges();
  UnannouncedChanges(const UnannouncedChanges&) = delete;
  UnannouncedChanges& operator=(const UnannouncedChanges&) = delete;

 private:
  QAccessible::UpdateHandler previous_;
};

}  // namespace sonelka::platform

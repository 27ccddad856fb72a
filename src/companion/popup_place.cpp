/*
 * Works out the popup's place, text and time from its arguments alone, with no state kept.
 * popupPlace picks a cell of a three by three grid, and popupPlaceClearOf takes that result and
 * moves it up or down off a given window.
 */
#include "companion/popup_place.h"

#include <limits>

#include "platform/files/numeric_text.h"
#include "program/track_formats.h"

namespace sonelka {

namespace {

// The order matters: popupPlace casts 0, 1 and 2 to these.
enum class Band { Start, Middle, End };

// "Half" rounds toward zero, as the integer division does.
int bandStart(Band band, int start, int extent, int size) {
  switch (band) {
    case Band::Start:
      return start;
    case Band::Middle:
      return start + (extent - size) / 2;
    case Band::End:
      break;
  }
  return start + extent - size;
}

}  // namespace

QPoint popupPlace(PopupPosition position, const QRect& available, const QSize& popup) {
  // Positions count row by row from 0: 5 gives column 2 and row 1, the right end of the middle
  // row.
  const int index = static_cast<int>(position);
  const auto column = static_cast<Band>(index % 3);
  const auto row = static_cast<Band>(index / 3);
  return {bandStart(column, available.x(), available.width(), popup.width()),
          bandStart(row, available.y(), available.height(), popup.height())};
}

QPoint popupPlaceClearOf(const QPoint& place, PopupPosition position, const QSize& popup, const QRect& window,
                         const QRect& available) {
  // Rectangles that only touch do not intersect, so a popup placed exactly below or above passes.
  if (!QRect(place, popup).intersects(window)) return place;
  const int below = window.y() + window.height();
  const int above = window.y() - popup.height();
  const bool belowFits = below + popup.height() <= available.y() + available.height();
  const bool aboveFits = above >= available.y();
  const bool fromBottomRow = static_cast<Band>(static_cast<int>(position) / 3) == Band::End;
  if (belowFits && (!fromBottomRow || !aboveFits)) return {place.x(), below};
  if (aboveFits) return {place.x(), above};
  return place;
}

QString popupText(const QString& trackPath) {
  QString text = trackPath;
  const qsizetype slash = trackPath.lastIndexOf(u'/');
  if (slash >= 0 && slash != trackPath.size() - 1) text = trackPath.mid(slash + 1);
  const QString bare = trackBasePath(text);
  // A name that is nothing but an extension keeps it, since the text would otherwise be empty.
  if (!bare.isEmpty() && (isWaveFileName(text) || isOtherFormatFileName(text))) text = bare;
  return text;
}

int popupIntervalMs(const QString& seconds) {
  // 2147483 seconds, the most whose milliseconds an int can hold; longer times are cut to it.
  constexpr long long kLongest = std::numeric_limits<int>::max() / 1000;
  const std::optional<long long> whole = platform::toWholeNumber(seconds);
  if (!whole || *whole <= 0) return 0;
  return static_cast<int>(std::min(*whole, kLongest) * 1000);
}

}  // namespace sonelka

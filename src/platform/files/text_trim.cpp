/*
 * Narrows a view from both ends without copying, so the result still points into the caller's text
 * and must not outlive it.
 */
#include "platform/files/text_trim.h"

namespace sonelka::platform {

namespace {

// Blank-only text ends as an empty view.
template <typename IsBlank>
QStringView trimmedBy(QStringView text, IsBlank isBlank) {
  while (!text.isEmpty() && isBlank(text.front())) text = text.sliced(1);
  while (!text.isEmpty() && isBlank(text.back())) text.chop(1);
  return text;
}

}  // namespace

QStringView trimSpaces(QStringView text) {
  return trimmedBy(text, [](QChar c) { return c == u' '; });
}

QStringView trimSpacesAndTabs(QStringView text) {
  return trimmedBy(text, [](QChar c) { return c == u' ' || c == u'\t'; });
}

}  // namespace sonelka::platform

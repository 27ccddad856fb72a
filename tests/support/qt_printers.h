/*
 * Prints Qt values in quotes, braces or parentheses through PrintTo overloads, which gtest finds
 * by argument-dependent lookup because they share the global namespace with the Qt types.
 */
#pragma once
// Lets gtest show QString and QByteArray values readably in failure messages.
#include <QByteArray>
#include <QString>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

inline void PrintTo(const QByteArray& bytes, std::ostream* out) {
  *out << '"';
  for (const char c : bytes) {
    // Without the cast a negative char would give a negative index into kHex.
    const auto byte = static_cast<unsigned char>(c);
    // The backslash is escaped too, so a printed \x0A stands for one byte.
    if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
      *out << c;
    } else {
      static constexpr char kHex[] = "0123456789ABCDEF";
      *out << "\\x" << kHex[byte >> 4] << kHex[byte & 0xF];
    }
  }
  *out << '"';
}

#include <QStringList>

inline void PrintTo(const QStringList& texts, std::ostream* out) {
  *out << '{';
  for (qsizetype i = 0; i < texts.size(); ++i) {
    if (i > 0) *out << ", ";
    PrintTo(texts[i], out);
  }
  *out << '}';
}

#include <QPoint>

inline void PrintTo(const QPoint& point, std::ostream* out) {
  *out << '(' << point.x() << ", " << point.y() << ')';
}

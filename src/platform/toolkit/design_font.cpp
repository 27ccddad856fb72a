#include "platform/toolkit/design_font.h"

#include <QFontDatabase>
#include <array>
#include <initializer_list>

namespace sonelka::platform {

namespace {

struct StandIn {
  std::initializer_list<const char16_t*> names;  // the full-width name, then its Latin name
  std::initializer_list<const char16_t*> faces;  // best first
};

// IPA's and Takao's faces are drawn to the Windows faces' widths; Noto CJK is not, but
// is still a Japanese face of the same kind.
const std::array<StandIn, 5> kStandIns = {{
    {{u"ＭＳ 明朝", u"MS Mincho"}, {u"IPAMincho", u"TakaoMincho", u"Noto Serif CJK JP"}},
    {{u"ＭＳ Ｐ明朝", u"MS PMincho"}, {u"IPAPMincho", u"TakaoPMincho", u"Noto Serif CJK JP"}},
    {{u"ＭＳ ゴシック", u"MS Gothic"}, {u"IPAGothic", u"TakaoGothic", u"Noto Sans Mono CJK JP"}},
    {{u"ＭＳ Ｐゴシック", u"MS PGothic"}, {u"IPAPGothic", u"TakaoPGothic", u"Noto Sans CJK JP"}},
    {{u"MS UI Gothic"}, {u"IPAPGothic", u"TakaoPGothic", u"Noto Sans CJK JP"}},
}};

const StandIn* standInFor(const QString& family) {
  for (const StandIn& standIn : kStandIns) {
    for (const char16_t* name : standIn.names) {
      if (family.compare(QString::fromUtf16(name), Qt::CaseInsensitive) == 0) return &standIn;
    }
  }
  return nullptr;
}

}  // namespace

QString installedFamily(const QString& family, const QStringList& installed) {
  if (installed.contains(family)) return family;
  const StandIn* standIn = standInFor(family);
  if (standIn == nullptr) return family;
  for (const char16_t* face : standIn->faces) {
    const QString name = QString::fromUtf16(face);
    if (installed.contains(name)) return name;
  }
  return family;
}

QStringList fontFamilies() { return QFontDatabase::families(); }

QString installedFamily(const QString& family) { return installedFamily(family, fontFamilies()); }

QFont designFont(const QString& family, double points) {
  QFont font(installedFamily(family));
  font.setPointSizeF(points);
  return font;
}

bool japaneseFaceInstalled() { return !QFontDatabase::families(QFontDatabase::Japanese).isEmpty(); }

}  // namespace sonelka::platform

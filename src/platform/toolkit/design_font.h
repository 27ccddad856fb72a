#pragma once
// The Windows faces the windows were drawn for (ＭＳ 明朝, ＭＳ Ｐ明朝, ＭＳ ゴシック,
// ＭＳ Ｐゴシック, MS UI Gothic) stand for an installed face of the same metrics: IPA's,
// else Takao's, else Noto CJK's. fontconfig alone answers a Latin sans face for every one
// of them, which changes both the look and every size measured from the text.

#include <QFont>
#include <QString>
#include <QStringList>

namespace sonelka::platform {

// The family to ask for in place of family, picked from installed: family itself when
// installed holds it or it is no design name, else the first stand-in installed holds,
// else family unchanged.
QString installedFamily(const QString& family, const QStringList& installed);
// The same against the machine's font families.
QString installedFamily(const QString& family);
// The machine's font families.
QStringList fontFamilies();

// A design face at a design size in points.
QFont designFont(const QString& family, double points);

// Whether any installed face draws Japanese; without one every Japanese character is a box.
bool japaneseFaceInstalled();

}  // namespace sonelka::platform

#include "platform/toolkit/design_font.h"

#include <gtest/gtest.h>

#include <QFontInfo>

#include "support/qt_printers.h"

namespace sonelka::platform {

using namespace Qt::StringLiterals;
namespace {

const QStringList kIpa = {u"DejaVu Sans"_s, u"IPAGothic"_s, u"IPAMincho"_s, u"IPAPGothic"_s, u"IPAPMincho"_s};
const QStringList kTakao = {u"TakaoGothic"_s, u"TakaoMincho"_s, u"TakaoPGothic"_s, u"TakaoPMincho"_s};
const QStringList kNoto = {u"Noto Sans CJK JP"_s, u"Noto Sans Mono CJK JP"_s, u"Noto Serif CJK JP"_s};

struct StandInCase {
  const char* name;
  const char16_t* asked;
  QStringList installed;
  const char16_t* expected;
};

TEST(InstalledFamily, EachDesignFaceFindsItsStandIn) {
  const StandInCase cases[] = {
      {"mincho", u"ＭＳ 明朝", kIpa, u"IPAMincho"},
      {"proportional mincho", u"ＭＳ Ｐ明朝", kIpa, u"IPAPMincho"},
      {"gothic", u"ＭＳ ゴシック", kIpa, u"IPAGothic"},
      {"proportional gothic", u"ＭＳ Ｐゴシック", kIpa, u"IPAPGothic"},
      {"ui gothic", u"MS UI Gothic", kIpa, u"IPAPGothic"},
      {"latin name in any case", u"ms pmincho", kIpa, u"IPAPMincho"},
      {"takao only", u"ＭＳ Ｐゴシック", kTakao, u"TakaoPGothic"},
      {"noto only", u"ＭＳ 明朝", kNoto, u"Noto Serif CJK JP"},
      {"noto gothic", u"ＭＳ ゴシック", kNoto, u"Noto Sans Mono CJK JP"},
      {"ipa before takao", u"ＭＳ ゴシック", kTakao + kIpa, u"IPAGothic"},
      {"the real face when it is there", u"ＭＳ 明朝", kIpa + QStringList{u"ＭＳ 明朝"_s}, u"ＭＳ 明朝"},
      {"no stand-in installed", u"ＭＳ 明朝", QStringList{u"DejaVu Sans"_s}, u"ＭＳ 明朝"},
      {"any other face", u"DejaVu Serif", kIpa, u"DejaVu Serif"},
      {"a half-width look-alike is no design name", u"MS 明朝", kIpa, u"MS 明朝"},
  };
  for (const StandInCase& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(installedFamily(QString::fromUtf16(row.asked), row.installed),
              QString::fromUtf16(row.expected));
  }
}

// What the machine draws: the IPA faces the install script brings, not fontconfig's sans.
TEST(DesignFont, DrawsWithTheInstalledStandInAtTheDesignSize) {
  for (const auto& [asked, face] : {std::pair{u"ＭＳ 明朝"_s, u"IPAMincho"_s},
                                    {u"ＭＳ Ｐ明朝"_s, u"IPAPMincho"_s},
                                    {u"ＭＳ ゴシック"_s, u"IPAGothic"_s},
                                    {u"ＭＳ Ｐゴシック"_s, u"IPAPGothic"_s}}) {
    SCOPED_TRACE(asked.toStdString());
    const QFont font = designFont(asked, 14.25);
    // QFontInfo gives the family that was really matched; the QFont itself would only repeat the
    // requested name.
    EXPECT_EQ(QFontInfo(font).family(), face);
    // 14.25 has an exact binary form, so comparing without a tolerance works.
    EXPECT_EQ(font.pointSizeF(), 14.25);
  }
}

}  // namespace
}  // namespace sonelka::platform

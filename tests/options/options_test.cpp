/*
 * Starts the program over a prepared font list and settings, then checks the option values it ends
 * up with, some state of the options dialog and what a save writes. Fonts and settings go into the
 * ProgramFixture before start(), because the options are loaded from them during the start. The
 * load rules for single keys sit in one table, each row pairing a settings line with a check. The
 * last two tests go on after the start: one reloads through the dialog's Cancel button, the other
 * saves, resets the options in memory and loads them back.
 */
#include "program/options.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>

#include "options/options_dialog.h"
#include "support/program_fixture.h"

namespace sonelka {
namespace {

using testing::ProgramFixture;

const QString kMincho = QStringLiteral("ＭＳ 明朝");

// Shared by the first-start test, which wants each key to read as empty, and the save test, which
// wants each one written once. A key left out of this list escapes both checks.
QStringList optionKeys() {
  return {QStringLiteral("PopupWaveStart"),     QStringLiteral("PopupWaveStart_Sec"),
          QStringLiteral("PopupWaveStart_Pos"), QStringLiteral("TextAuto"),
          QStringLiteral("GraphicAuto"),        QStringLiteral("VolumeUse"),
          QStringLiteral("VolumeActivate"),     QStringLiteral("VolumeAuto"),
          QStringLiteral("TextFontName"),       QStringLiteral("TextFontSize"),
          QStringLiteral("DirHistoryMax"),      QStringLiteral("OtherFormats"),
          QStringLiteral("StampLead")};
}

TEST(Options, FirstStartHoldsTheInitialValuesAndWritesNoOptionKey) {
  ProgramFixture fixture;
  fixture.fontFamilies = QStringList{QStringLiteral("IPAGothic"), kMincho, QStringLiteral("IPAMincho")};
  Program& program = fixture.start();
  const Options& options = program.options;
  EXPECT_FALSE(options.PopupWaveStart);
  EXPECT_EQ(options.PopupWaveStart_Sec, u"2");
  EXPECT_EQ(options.PopupWaveStart_Pos, PopupPosition::CenterTop);
  EXPECT_TRUE(options.TextAuto);
  EXPECT_TRUE(options.GraphicAuto);
  EXPECT_EQ(options.VolumeUse, VolumeMode::None);
  EXPECT_FALSE(options.VolumeActivate);
  EXPECT_FALSE(options.VolumeAuto);
  EXPECT_EQ(options.TextFontName, kMincho);
  EXPECT_EQ(options.TextFontSize, u"14");
  EXPECT_EQ(options.DirHistoryMax, u"16");
  EXPECT_FALSE(options.OtherFormats);
  EXPECT_EQ(options.StampLead, u"0");
  // The options already hold their initial values here, so empty reads show that merely starting
  // the program does not store them.
  for (const QString& key : optionKeys()) EXPECT_EQ(fixture.setting(key), u"") << key.toStdString();
  EXPECT_EQ(program.form<OptionsDialog>().InitialVolumeUse, 0);
}

TEST(Options, WithoutTheDefaultFontNothingIsSelected) {
  ProgramFixture fixture;
  fixture.fontFamilies = QStringList{QStringLiteral("IPAGothic")};
  Program& program = fixture.start();
  EXPECT_EQ(program.options.TextFontName, u"");
  EXPECT_EQ(program.form<OptionsDialog>().CMB_FONTSIZE->count(), 16);
}

// Without the design's own faces, their names select the installed faces that stand for them.
TEST(Options, ADesignFontNameSelectsItsStandIn) {
  const struct {
    const char* name;
    QStringList settings;
    const char16_t* selected;
  } cases[] = {
      {"the first start's font", {}, u"IPAMincho"},
      {"a stored proportional gothic", {QStringLiteral("TextFontName=ＭＳ Ｐゴシック")}, u"IPAPGothic"},
      {"a stored gothic", {QStringLiteral("TextFontName=ＭＳ ゴシック")}, u"IPAGothic"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    ProgramFixture fixture;
    fixture.fontFamilies =
        QStringList{QStringLiteral("IPAGothic"), QStringLiteral("IPAMincho"), QStringLiteral("IPAPGothic")};
    if (!row.settings.isEmpty()) fixture.writeSettings(row.settings);
    Program& program = fixture.start();
    EXPECT_EQ(program.options.TextFontName, QString::fromUtf16(row.selected));
  }
}

// One row of the load table: a settings line of the form key=value and the check to run after a
// start with it. The name becomes part of the test's name, so it must be unique and made of
// letters and digits.
struct LoadCase {
  const char* name;
  const char16_t* line;
  std::function<void(const Options&)> check;
};

class OptionLoad : public ::testing::TestWithParam<LoadCase> {};

TEST_P(OptionLoad, FollowsTheLoadRules) {
  ProgramFixture fixture;
  fixture.fontFamilies = QStringList{QStringLiteral("IPAGothic"), kMincho};
  fixture.writeSettings({QString::fromUtf16(GetParam().line)});
  Program& program = fixture.start();
  GetParam().check(program.options);
}

// The check sees the loaded options under the name o, so the expression has to use that name. The
// commas inside EXPECT_EQ(...) do no harm, because its parentheses keep the expression a single
// macro argument.
#define OPTION_ROW(name, line, expression)           \
  LoadCase {                                         \
    name, line, [](const Options& o) { expression; } \
  }

// Unexpected input is not treated alike from key to key. PopupWaveStart=no gives true, but
// VolumeActivate=yes and OtherFormats=yes give false. Seconds of 150 are cut to 99 while -3 is
// kept, a lead of 12000 is cut to 9999, and a history of 80 falls back to 16. Font sizes 10.5 and
// 11.5 become 10 and 12, a half going to the even neighbour.
INSTANTIATE_TEST_SUITE_P(
    Table, OptionLoad,
    ::testing::Values(
        OPTION_ROW("SecondsAbove99", u"PopupWaveStart_Sec=150", EXPECT_EQ(o.PopupWaveStart_Sec, u"99")),
        OPTION_ROW("SecondsZero", u"PopupWaveStart_Sec=0", EXPECT_EQ(o.PopupWaveStart_Sec, u"0")),
        OPTION_ROW("SecondsNegative", u"PopupWaveStart_Sec=-3", EXPECT_EQ(o.PopupWaveStart_Sec, u"-3")),
        OPTION_ROW("SecondsFraction", u"PopupWaveStart_Sec=1.5", EXPECT_EQ(o.PopupWaveStart_Sec, u"1.5")),
        OPTION_ROW("SecondsWord", u"PopupWaveStart_Sec=long", EXPECT_EQ(o.PopupWaveStart_Sec, u"2")),
        OPTION_ROW("HistoryAbove64AtStart", u"DirHistoryMax=80", EXPECT_EQ(o.DirHistoryMax, u"16")),
        OPTION_ROW("HistoryKept", u"DirHistoryMax=40", EXPECT_EQ(o.DirHistoryMax, u"40")),
        OPTION_ROW("HistoryBlank", u"DirHistoryMax=", EXPECT_EQ(o.DirHistoryMax, u"16")),
        OPTION_ROW("VolumeTrue", u"VolumeUse= true ", EXPECT_EQ(o.VolumeUse, VolumeMode::Master)),
        OPTION_ROW("VolumeFalse", u"VolumeUse=false", EXPECT_EQ(o.VolumeUse, VolumeMode::None)),
        OPTION_ROW("VolumeWave", u"VolumeUse=-2", EXPECT_EQ(o.VolumeUse, VolumeMode::Wave)),
        OPTION_ROW("VolumeSeven", u"VolumeUse=7", EXPECT_EQ(o.VolumeUse, VolumeMode::None)),
        OPTION_ROW("PositionWrongCase", u"PopupWaveStart_Pos=opt_popupwavestart_pos_left",
                   EXPECT_EQ(o.PopupWaveStart_Pos, PopupPosition::CenterTop)),
        OPTION_ROW("PositionExact", u"PopupWaveStart_Pos=OPT_PopupWaveStart_Pos_RightUnder",
                   EXPECT_EQ(o.PopupWaveStart_Pos, PopupPosition::RightUnder)),
        OPTION_ROW("PopupAnyWord", u"PopupWaveStart=no", EXPECT_TRUE(o.PopupWaveStart)),
        OPTION_ROW("PopupFalse", u"PopupWaveStart= FALSE", EXPECT_FALSE(o.PopupWaveStart)),
        OPTION_ROW("TextAutoFalse", u"TextAuto=false", EXPECT_FALSE(o.TextAuto)),
        OPTION_ROW("ActivateYes", u"VolumeActivate=yes", EXPECT_FALSE(o.VolumeActivate)),
        OPTION_ROW("ActivateTrue", u"VolumeActivate=TRUE", EXPECT_TRUE(o.VolumeActivate)),
        OPTION_ROW("FontSizeHalf", u"TextFontSize=10.5", EXPECT_EQ(o.TextFontSize, u"10")),
        OPTION_ROW("FontSizeUp", u"TextFontSize=11.5", EXPECT_EQ(o.TextFontSize, u"12")),
        OPTION_ROW("FontSizeWord", u"TextFontSize=big", EXPECT_EQ(o.TextFontSize, u"14")),
        OPTION_ROW("FontUnknown", u"TextFontName=No Such Face", EXPECT_EQ(o.TextFontName, u"ＭＳ 明朝")),
        OPTION_ROW("FontKnown", u"TextFontName=IPAGothic", EXPECT_EQ(o.TextFontName, u"IPAGothic")),
        OPTION_ROW("OtherFormatsTrue", u"OtherFormats= true ", EXPECT_TRUE(o.OtherFormats)),
        OPTION_ROW("OtherFormatsYes", u"OtherFormats=yes", EXPECT_FALSE(o.OtherFormats)),
        OPTION_ROW("OtherFormatsBlank", u"OtherFormats=", EXPECT_FALSE(o.OtherFormats)),
        OPTION_ROW("LeadKept", u"StampLead=250", EXPECT_EQ(o.StampLead, u"250")),
        OPTION_ROW("LeadBlank", u"StampLead=", EXPECT_EQ(o.StampLead, u"0")),
        OPTION_ROW("LeadWord", u"StampLead=soon", EXPECT_EQ(o.StampLead, u"0")),
        OPTION_ROW("LeadAboveTheBox", u"StampLead=12000", EXPECT_EQ(o.StampLead, u"9999"))),
    [](const auto& row) { return std::string(row.param.name); });

// The stored 80 that a start turns into 16 (row HistoryAbove64AtStart) becomes 99 when Cancel
// loads the options again, so the result of a load depends on when it runs.
TEST(Options, CancelReloadsWithThePlaylistLoaded) {
  ProgramFixture fixture;
  fixture.writeSettings({QStringLiteral("DirHistoryMax=80")});
  Program& program = fixture.start();
  OptionsDialog& dialog = program.form<OptionsDialog>();
  dialog.show();
  dialog.CMD_CAN->click();
  EXPECT_EQ(program.options.DirHistoryMax, u"99");
  EXPECT_FALSE(dialog.isVisible());
}

TEST(Options, SaveWritesEveryOptionKeyOnceAndReadsBackTheSame) {
  ProgramFixture fixture;
  fixture.fontFamilies = QStringList{QStringLiteral("IPAGothic"), kMincho};
  Program& program = fixture.start();
  Options& options = program.options;
  options.TextFontSize = QStringLiteral("11");
  options.PopupWaveStart = true;
  options.PopupWaveStart_Pos = PopupPosition::RightUnder;
  options.VolumeUse = VolumeMode::Wave;
  // The blanks here and in StampLead below are dropped by the save, while the comma stays: the
  // settings get "7" and "1,250".
  options.DirHistoryMax = QStringLiteral(" 7 ");
  options.OtherFormats = true;
  options.StampLead = QStringLiteral("1,250 ");
  Save_Option(program);
  const QString file = QString::fromUtf8(testing::readAll(fixture.home.settingsFile()));
  // The line break before and the equals sign after make this match whole keys, so PopupWaveStart
  // is not counted again in PopupWaveStart_Sec. They also require that no option key is on the
  // first line of the file.
  for (const QString& key : optionKeys())
    EXPECT_EQ(file.count(QStringLiteral("\r\n") + key + u'='), 1) << key.toStdString();
  EXPECT_EQ(fixture.setting(QStringLiteral("PopupWaveStart")), u"True");
  EXPECT_EQ(fixture.setting(QStringLiteral("PopupWaveStart_Pos")), u"OPT_PopupWaveStart_Pos_RightUnder");
  EXPECT_EQ(fixture.setting(QStringLiteral("VolumeUse")), u"-2");
  EXPECT_EQ(fixture.setting(QStringLiteral("DirHistoryMax")), u"7");
  EXPECT_EQ(fixture.setting(QStringLiteral("OtherFormats")), u"True");
  EXPECT_EQ(fixture.setting(QStringLiteral("StampLead")), u"1,250");

  // options refers to program.options, so this wipes the values that LoadOptions has to bring
  // back. IPAGothic is installed but was not saved; finding kMincho afterwards shows that the load
  // replaced it.
  options = Options();
  options.TextFontName = QStringLiteral("IPAGothic");
  LoadOptions(program);
  EXPECT_EQ(options.StampLead, u"1,250");
  EXPECT_EQ(options.DirHistoryMax, u"7");
  EXPECT_TRUE(options.PopupWaveStart);
  EXPECT_EQ(options.PopupWaveStart_Pos, PopupPosition::RightUnder);
  EXPECT_TRUE(options.OtherFormats);
  EXPECT_EQ(options.VolumeUse, VolumeMode::Wave);
  EXPECT_EQ(options.TextFontName, kMincho);
  EXPECT_EQ(options.TextFontSize, u"11");
}

}  // namespace
}  // namespace sonelka

/*
 * Turns the settings file's text into typed Options and back. LoadOptions passes what
 * Program::readOption gives through a small conversion for each kind of value, and each conversion
 * settles what blank or unusable text means. Save_Option writes the same keys in a form those
 * conversions read back, so a change to one side needs the matching change on the other. Both
 * announce the text font as soon as its name and size are dealt with.
 */
#include "program/options.h"

#include <algorithm>

#include "platform/files/numeric_text.h"
#include "platform/files/text_trim.h"
#include "platform/toolkit/design_font.h"
#include "platform/toolkit/list_box.h"
#include "program/history_slots.h"
#include "program/program.h"
#include "program/setting_keys.h"

namespace sonelka {

namespace {

// Blank text matches no word, and the flags lean on that: testing for "False" leaves a missing key
// on, testing for "True" leaves it off.
bool equalsWord(const QString& text, const char16_t* word) {
  return platform::trimSpaces(text).compare(QString::fromUtf16(word), Qt::CaseInsensitive) == 0;
}

QString flagText(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }

const QString kDefaultFontName = QStringLiteral("ＭＳ 明朝");
// These stand in for text that is no number as well as for blank text. They repeat the initial
// values in Options, so change both together.
const QString kSecondsDefault = QStringLiteral("2");
const QString kHistoryDefault = QStringLiteral("16");
const QString kLeadDefault = QStringLiteral("0");
constexpr int kMostLeadMs = 9999;  // what the dialog's five characters show: "9,999"

// A stored number as the field takes it: the default when blank or not a number, the
// ceiling's text above the ceiling, else as stored.
QString limitedNumber(const QString& stored, const QString& fallback, int ceiling,
                      const QString& aboveCeiling) {
  // Returns text, not a number: a value within the ceiling keeps its stored spelling.
  const QString text = stored.isEmpty() ? fallback : stored;
  const std::optional<platform::Fixed4> value = platform::parseNumber(text);
  if (!value) return fallback;
  // The parsed value is scaled by kFixed4One, so the ceiling is scaled alike before comparing.
  // With a ceiling of 99, "99" stays as stored and "100" becomes aboveCeiling.
  if (*value > ceiling * platform::kFixed4One) return aboveCeiling;
  return text;
}

// The index of the matching name is the enum value, so "OPT_PopupWaveStart_Pos_Left" at index 3
// gives PopupPosition::Left. The match is exact, letter case included; an unknown name falls back
// to CenterTop.
PopupPosition loadPosition(const QString& stored) {
  const auto& names = popupPositionNames();
  const QString text = stored.isEmpty() ? names[static_cast<int>(PopupPosition::CenterTop)] : stored;
  for (size_t i = 0; i < names.size(); ++i) {
    if (text == names[i]) return static_cast<PopupPosition>(i);
  }
  return PopupPosition::CenterTop;
}

// Takes both words and mode numbers: "True" and "-1" give Master, "-2" gives Wave. Blank means
// None, while text that is no number, or a number of no mode such as "-3", keeps current.
VolumeMode loadVolumeUse(const QString& stored, VolumeMode current) {
  if (equalsWord(stored, u"True")) return VolumeMode::Master;
  if (stored.isEmpty() || equalsWord(stored, u"False")) return VolumeMode::None;
  const std::optional<platform::Fixed4> value = platform::parseNumber(stored);
  if (!value) return current;
  for (const VolumeMode mode : {VolumeMode::None, VolumeMode::Master, VolumeMode::Wave}) {
    if (*value == static_cast<int>(mode) * platform::kFixed4One) return mode;
  }
  return current;
}

// A design face's name selects the face that stands for it; a name not offered changes nothing.
QString loadFontName(const QString& stored, const QStringList& families, const QString& current) {
  const QString family = platform::installedFamily(stored, families);
  return families.contains(family) ? family : current;
}

QString loadFontSize(const QString& stored, const QString& current) {
  const std::optional<long long> size = platform::toWholeNumber(stored);
  // Rebuilds the text from the number, so the field gets plain digits and not the stored spelling.
  return size ? QString::number(*size) : current;
}

}  // namespace

Options initialOptions(const QStringList& families) {
  Options options;
  const QString family = platform::installedFamily(kDefaultFontName, families);
  // installedFamily's answer counts only if it is in the list; otherwise the name stays empty,
  // which stands for no selection.
  if (families.contains(family)) options.TextFontName = family;
  return options;
}

QStringList offeredFontFamilies(const Program& program) {
  const std::optional<QStringList>& given = program.services().fontFamilies;
  // Works on a copy, so the sort leaves the list held by the services in its own order.
  QStringList families = given ? *given : platform::fontFamilies();
  std::sort(families.begin(), families.end(), platform::ListBox::sortsBefore);
  return families;
}

// Save_Option indexes this array by enum value and loadPosition casts an index back, so the order
// must follow PopupPosition. The strings are also what the settings file holds: after a rename, a
// value stored under the old name loads as CenterTop.
const std::array<QString, 9>& popupPositionNames() {
  static const std::array<QString, 9> names = {QStringLiteral("OPT_PopupWaveStart_Pos_LeftTop"),
                                               QStringLiteral("OPT_PopupWaveStart_Pos_CenterTop"),
                                               QStringLiteral("OPT_PopupWaveStart_Pos_RightTop"),
                                               QStringLiteral("OPT_PopupWaveStart_Pos_Left"),
                                               QStringLiteral("OPT_PopupWaveStart_Pos_Center"),
                                               QStringLiteral("OPT_PopupWaveStart_Pos_Right"),
                                               QStringLiteral("OPT_PopupWaveStart_Pos_LeftUnder"),
                                               QStringLiteral("OPT_PopupWaveStart_Pos_CenterUnder"),
                                               QStringLiteral("OPT_PopupWaveStart_Pos_RightUnder")};
  return names;
}

// Off unless asked for: a user who never turns it on has the WAVE player.
bool storedOtherFormats(Program& program) {
  return equalsWord(program.readOption(keys::kOtherFormats), u"True");
}

// Without a settings file the options keep their values and no signal is sent.
void LoadOptions(Program& program) {
  if (!program.settingsFileExists()) return;
  Options& o = program.options;
  const auto read = [&](const QString& key) { return program.readOption(key); };

  const QString popup = read(keys::kPopupWaveStart);
  // Any text but blank or "False" turns this on, so a stored "1" counts as on.
  o.PopupWaveStart = !(popup.isEmpty() || equalsWord(popup, u"False"));
  o.PopupWaveStart_Sec =
      limitedNumber(read(keys::kPopupWaveStartSec), kSecondsDefault, 99, QStringLiteral("99"));
  o.PopupWaveStart_Pos = loadPosition(read(keys::kPopupWaveStartPos));
  // On unless the file says "False", so a missing key leaves the automatic text on; the next line
  // does the same for graphics.
  o.TextAuto = !equalsWord(read(keys::kTextAuto), u"False");
  o.GraphicAuto = !equalsWord(read(keys::kGraphicAuto), u"False");
  o.VolumeUse = loadVolumeUse(read(keys::kVolumeUse), o.VolumeUse);
  // On only for "True". A settings file without the key gives false here, while a run without a
  // settings file keeps the initial true.
  o.VolumeActivate = equalsWord(read(keys::kVolumeActivate), u"True");
  o.VolumeAuto = equalsWord(read(keys::kVolumeAuto), u"True");
  o.TextFontName = loadFontName(read(keys::kTextFontName), offeredFontFamilies(program), o.TextFontName);
  o.TextFontSize = loadFontSize(read(keys::kTextFontSize), o.TextFontSize);
  // Sent once name and size are both set, so a directly connected slot reads a matching pair. The
  // options below still hold their earlier values at this point.
  emit program.optionSignals().textFontChanged();
  // The playlist's window name is its settings prefix; its history menu has the room.
  const QString historyCeiling =
      program.IsFormLoaded(keys::kDirListPrefix) ? QString::number(kHistorySlots - 1) : kHistoryDefault;
  // The limit is 64, but the replacement differs: "64" stays, while "100" becomes kHistorySlots -
  // 1 with the playlist window loaded and "16" without it.
  o.DirHistoryMax = limitedNumber(read(keys::kDirHistoryMax), kHistoryDefault, 64, historyCeiling);
  o.OtherFormats = storedOtherFormats(program);
  o.StampLead =
      limitedNumber(read(keys::kStampLead), kLeadDefault, kMostLeadMs, QString::number(kMostLeadMs));
}

// The results of the writes are not looked at: a failed one shows its own message and the
// remaining keys are still tried.
void Save_Option(Program& program) {
  const Options& o = program.options;
  const auto write = [&](const QString& key, const QString& value) { program.writeOption(key, value); };

  write(keys::kPopupWaveStart, flagText(o.PopupWaveStart));
  write(keys::kPopupWaveStartSec, o.PopupWaveStart_Sec.trimmed());
  write(keys::kPopupWaveStartPos, popupPositionNames()[static_cast<int>(o.PopupWaveStart_Pos)]);
  write(keys::kTextAuto, flagText(o.TextAuto));
  write(keys::kGraphicAuto, flagText(o.GraphicAuto));
  // Stored as the enum's number, 0, -1 or -2, which loadVolumeUse maps back.
  write(keys::kVolumeUse, QString::number(static_cast<int>(o.VolumeUse)));
  write(keys::kVolumeActivate, flagText(o.VolumeActivate));
  write(keys::kVolumeAuto, flagText(o.VolumeAuto));
  write(keys::kTextFontName, o.TextFontName.trimmed());
  write(keys::kTextFontSize, o.TextFontSize.trimmed());
  emit program.optionSignals().textFontChanged();
  write(keys::kDirHistoryMax, o.DirHistoryMax.trimmed());
  write(keys::kOtherFormats, flagText(o.OtherFormats));
  write(keys::kStampLead, o.StampLead.trimmed());
}

}  // namespace sonelka

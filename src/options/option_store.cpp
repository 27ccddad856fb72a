/*
 * Moves the options between the settings and the options dialog, whose controls hold the current
 * values while the program runs. LoadOptions reads the stored texts, puts defaults or limits in
 * place of unusable ones and sets the controls; Save_Option writes the controls back. The
 * OptionStore getters keep no copy: they read the controls at the moment of the call, so a choice
 * made in the dialog is seen before it is saved. storedOtherFormats is the exception, as it goes
 * to the setting itself.
 */
#include "options/option_store.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>

#include "options/options_dialog.h"
#include "platform/files/file_system.h"
#include "platform/files/numeric_text.h"
#include "platform/files/text_trim.h"
#include "platform/toolkit/design_font.h"
#include "platform/toolkit/text_box.h"
#include "program/history_slots.h"
#include "program/program.h"
#include "program/setting_keys.h"

namespace sonelka {

namespace {

OptionsDialog& dialog(Program& program) { return program.form<OptionsDialog>(); }

// Stored words are compared without regard to case or surrounding spaces, so " true" still counts
// as True.
bool equalsWord(const QString& text, const char16_t* word) {
  return platform::trimSpaces(text).compare(QString::fromUtf16(word), Qt::CaseInsensitive) == 0;
}

QString flagText(const QRadioButton* yes) {
  return yes->isChecked() ? QStringLiteral("True") : QStringLiteral("False");
}

// Sets only the chosen button and leaves clearing the other to the radio buttons' own exclusivity.
void selectYesNo(QRadioButton* yes, QRadioButton* no, bool value) { (value ? yes : no)->setChecked(true); }

const QString kSecondsDefault = QStringLiteral("2");
const QString kHistoryDefault = QStringLiteral("16");
const QString kLeadDefault = QStringLiteral("0");
constexpr int kMostLeadMs = 9999;  // what the box's five characters show: "9,999"
constexpr int kCenterTop = static_cast<int>(PopupPosition::CenterTop);

// Nothing stored or something that is no number gives "2", and "120" gives "99". A number within
// the limit is shown as the text that was stored, not in a new format.
void loadSeconds(OptionsDialog& d, const QString& stored) {
  QString text = stored.isEmpty() ? kSecondsDefault : stored;
  const std::optional<platform::Fixed4> value = platform::parseNumber(text);
  if (!value) {
    text = kSecondsDefault;
  } else if (*value > 99 * platform::kFixed4One) {
    // The comparison is made in the scaled units of Fixed4, which is why the limit is multiplied
    // by kFixed4One.
    text = QStringLiteral("99");
  }
  d.TXT_PopupWaveStart_Sec->setText(text);
}

void loadPosition(OptionsDialog& d, const QString& stored) {
  const auto& names = OptionsDialog::popupPositionNames();
  const QString text = stored.isEmpty() ? names[kCenterTop] : stored;
  // One index serves the names, the buttons and, through PopupWaveStart_Pos(), the PopupPosition
  // values, so the three must keep the same order. The match is exact, case included; an unknown
  // name falls through to the centre top button.
  for (size_t i = 0; i < names.size(); ++i) {
    if (text == names[i]) {
      d.OPT_PopupWaveStart_Pos[i]->setChecked(true);
      return;
    }
  }
  d.OPT_PopupWaveStart_Pos[kCenterTop]->setChecked(true);
}

// Understands both the words True and False and the numbers 0, -1 and -2, the last being the one
// way to the wave setting. Nothing stored means not used. Any other number or text leaves the
// buttons as they were.
void loadVolumeUse(OptionsDialog& d, const QString& stored) {
  if (equalsWord(stored, u"True")) {
    d.OPT_VOLUME_USE->setChecked(true);
  } else if (stored.isEmpty() || equalsWord(stored, u"False")) {
    d.OPT_VOLUME_NOTUSE->setChecked(true);
  } else if (const std::optional<platform::Fixed4> value = platform::parseNumber(stored)) {
    if (*value == 0) d.OPT_VOLUME_NOTUSE->setChecked(true);
    if (*value == -1 * platform::kFixed4One) d.OPT_VOLUME_USE->setChecked(true);
    if (*value == -2 * platform::kFixed4One) d.OPT_VOLUME_WAVE_USE->setChecked(true);
  }
}

// A design face's name selects the face that stands for it.
void loadFontName(OptionsDialog& d, const QString& stored) {
  // The family is looked for among the names the combo box really offers; if the result is not one
  // of them, the present selection stays.
  QStringList listed;
  for (int i = 0; i < d.CMB_FONTNAME->count(); ++i) listed << d.CMB_FONTNAME->itemText(i);
  const QString family = platform::installedFamily(stored, listed);
  for (int i = 0; i < d.CMB_FONTNAME->count(); ++i) {
    if (d.CMB_FONTNAME->itemText(i) == family) {
      d.CMB_FONTNAME->setCurrentIndex(i);
      return;
    }
  }
}

// A stored text that is not a whole number leaves the size shown as it is; there is no default to
// fall back on here.
void loadFontSize(OptionsDialog& d, const QString& stored) {
  if (const std::optional<long long> size = platform::toWholeNumber(stored)) {
    d.CMB_FONTSIZE->setCurrentText(QString::number(*size));
  }
}

// Same scheme as the seconds: empty or unreadable gives "0", and "12000" is brought down to
// "9999".
void loadStampLead(OptionsDialog& d, const QString& stored) {
  QString text = stored.isEmpty() ? kLeadDefault : stored;
  const std::optional<platform::Fixed4> value = platform::parseNumber(text);
  if (!value) {
    text = kLeadDefault;
  } else if (*value > kMostLeadMs * platform::kFixed4One) {
    text = QString::number(kMostLeadMs);
  }
  d.TXT_STAMP_LEAD->setText(text);
}

// Empty or unreadable gives "16", and 64 is still kept as stored. Above that, "100" for example,
// the result depends on whether the playlist window is loaded: one less than the number of history
// slots if it is, the default if not.
void loadHistoryMax(Program& program, OptionsDialog& d, const QString& stored) {
  QString text = stored.isEmpty() ? kHistoryDefault : stored;
  const std::optional<platform::Fixed4> value = platform::parseNumber(text);
  if (!value) {
    text = kHistoryDefault;
  } else if (*value > 64 * platform::kFixed4One) {
    // The playlist's window name is its settings prefix.
    text = program.IsFormLoaded(keys::kDirListPrefix) ? QString::number(kHistorySlots - 1) : kHistoryDefault;
  }
  d.TXT_DIR_HISTORY->setText(text);
}

}  // namespace

bool OptionStore::PopupWaveStart() const { return dialog(program_).OPT_PopupWaveStart_YES->isChecked(); }
// The text as it stands in the box, possibly in the middle of being typed; the number has to be
// parsed by the caller.
QString OptionStore::PopupWaveStart_Sec() const { return dialog(program_).TXT_PopupWaveStart_Sec->text(); }
PopupPosition OptionStore::PopupWaveStart_Pos() const {
  const OptionsDialog& d = dialog(program_);
  for (size_t i = 0; i < d.OPT_PopupWaveStart_Pos.size(); ++i) {
    // The cast relies on the buttons being stored in the order of the enumeration's values. With
    // none checked the answer is the same centre top that loadPosition() falls back to.
    if (d.OPT_PopupWaveStart_Pos[i]->isChecked()) return static_cast<PopupPosition>(i);
  }
  return PopupPosition::CenterTop;
}
bool OptionStore::TextAuto() const { return dialog(program_).OPT_TXT_YES->isChecked(); }
bool OptionStore::GraphicAuto() const { return dialog(program_).OPT_GRP_YES->isChecked(); }
VolumeMode OptionStore::VolumeUse() const { return static_cast<VolumeMode>(selectedVolumeMode(program_)); }
bool OptionStore::VolumeActivate() const { return dialog(program_).OPT_VOl_Active->isChecked(); }
bool OptionStore::VolumeAuto() const { return dialog(program_).OPT_VOLUME_YES->isChecked(); }
QString OptionStore::TextFontName() const { return dialog(program_).CMB_FONTNAME->currentText(); }
QString OptionStore::TextFontSize() const { return dialog(program_).CMB_FONTSIZE->currentText(); }
QString OptionStore::DirHistoryMax() const { return dialog(program_).TXT_DIR_HISTORY->text(); }
bool OptionStore::OtherFormats() const { return dialog(program_).CHK_OtherFormats->isChecked(); }

// Off unless asked for: a user who never turns it on has the WAVE player.
bool storedOtherFormats(Program& program) {
  // Asks the settings and not the dialog, so the answer is what was last stored, whatever the
  // check box shows now. LoadOptions sets the box from here, which keeps the two readings of the
  // key alike.
  return equalsWord(program.readOption(keys::kOtherFormats), u"True");
}
QString OptionStore::StampLead() const { return dialog(program_).TXT_STAMP_LEAD->text(); }

// Gives None both when the "not used" button is checked and when no button is; a caller that must
// tell these apart has to look at the buttons, as Save_Option does.
int selectedVolumeMode(Program& program) {
  const OptionsDialog& d = dialog(program);
  if (d.OPT_VOLUME_USE->isChecked()) return static_cast<int>(VolumeMode::Master);
  if (d.OPT_VOLUME_WAVE_USE->isChecked()) return static_cast<int>(VolumeMode::Wave);
  return static_cast<int>(VolumeMode::None);
}

void LoadOptions(Program& program) {
  // Without a settings file the controls keep the state the dialog was built with, and no font
  // signal is sent.
  if (!program.settingsFileExists()) return;
  OptionsDialog& d = dialog(program);
  const auto read = [&](const QString& key) { return program.readOption(key); };

  const QString popup = read(keys::kPopupWaveStart);
  // Off when nothing is stored or the word is False; any other text turns it on.
  selectYesNo(d.OPT_PopupWaveStart_YES, d.OPT_PopupWaveStart_NO,
              !(popup.isEmpty() || equalsWord(popup, u"False")));
  loadSeconds(d, read(keys::kPopupWaveStartSec));
  loadPosition(d, read(keys::kPopupWaveStartPos));
  // Here a missing setting means yes, and only the word False switches it off. The two volume
  // switches below go the other way: only True switches them on.
  selectYesNo(d.OPT_TXT_YES, d.OPT_TXT_NO, !equalsWord(read(keys::kTextAuto), u"False"));
  selectYesNo(d.OPT_GRP_YES, d.OPT_GRP_NO, !equalsWord(read(keys::kGraphicAuto), u"False"));
  loadVolumeUse(d, read(keys::kVolumeUse));
  selectYesNo(d.OPT_VOl_Active, d.OPT_VOl_DeActive, equalsWord(read(keys::kVolumeActivate), u"True"));
  selectYesNo(d.OPT_VOLUME_YES, d.OPT_VOLUME_NO, equalsWord(read(keys::kVolumeAuto), u"True"));
  loadFontName(d, read(keys::kTextFontName));
  loadFontSize(d, read(keys::kTextFontSize));
  // Sent once both name and size are in the controls, so a listener that reads the two together
  // does not meet a new family with an old size.
  emit d.textFontChanged();
  loadHistoryMax(program, d, read(keys::kDirHistoryMax));
  d.CHK_OtherFormats->setChecked(storedOtherFormats(program));
  loadStampLead(d, read(keys::kStampLead));
}

// Writes the controls' texts with the surrounding white space removed. Limits and defaults are
// applied by the load functions when the settings are next read.
void Save_Option(Program& program) {
  OptionsDialog& d = dialog(program);
  const auto write = [&](const QString& key, const QString& value) { program.writeOption(key, value); };

  write(keys::kPopupWaveStart, flagText(d.OPT_PopupWaveStart_YES));
  write(keys::kPopupWaveStartSec, d.TXT_PopupWaveStart_Sec->text().trimmed());
  const auto& names = OptionsDialog::popupPositionNames();
  // Starts from the centre top name, so a valid position is written even if no button is checked.
  QString position = names[kCenterTop];
  for (size_t i = 0; i < names.size(); ++i) {
    if (d.OPT_PopupWaveStart_Pos[i]->isChecked()) {
      position = names[i];
      break;
    }
  }
  write(keys::kPopupWaveStartPos, position);
  write(keys::kTextAuto, flagText(d.OPT_TXT_YES));
  write(keys::kGraphicAuto, flagText(d.OPT_GRP_YES));
  // With none of the three checked, selectedVolumeMode() would report None and overwrite the
  // stored value with a choice nobody made; leaving the key alone keeps it.
  if (d.OPT_VOLUME_NOTUSE->isChecked() || d.OPT_VOLUME_USE->isChecked() ||
      d.OPT_VOLUME_WAVE_USE->isChecked()) {
    write(keys::kVolumeUse, QString::number(selectedVolumeMode(program)));
  }
  write(keys::kVolumeActivate, flagText(d.OPT_VOl_Active));
  write(keys::kVolumeAuto, flagText(d.OPT_VOLUME_YES));
  write(keys::kTextFontName, d.CMB_FONTNAME->currentText().trimmed());
  write(keys::kTextFontSize, d.CMB_FONTSIZE->currentText().trimmed());
  // Sent on every save, whether or not the font was changed, and after both font settings have
  // been written.
  emit d.textFontChanged();
  write(keys::kDirHistoryMax, d.TXT_DIR_HISTORY->text().trimmed());
  write(keys::kOtherFormats,
        d.CHK_OtherFormats->isChecked() ? QStringLiteral("True") : QStringLiteral("False"));
  write(keys::kStampLead, d.TXT_STAMP_LEAD->text().trimmed());
}

}  // namespace sonelka

/*
 * Drives the options dialog with clicks and key presses inside a started program and compares the
 * controls, program.options, the saved settings and the message boxes. An edit reaches
 * program.options at once and the settings on OK, while the close box takes it back. Each test
 * starts a program of its own; settings and font families have to be given to the fixture before
 * start().
 */
#include "options/options_dialog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "playlist/playlist_window.h"
#include "support/program_fixture.h"
#include "support/user_input.h"

namespace sonelka {
namespace {

using testing::ProgramFixture;

// The dialog as the playlist's "Option" item shows it, active so focus moves as for a user.
OptionsDialog& openDialog(Program& program) {
  // The menu item does the opening, and form<OptionsDialog>() then gives the dialog it showed.
  // Activation comes last because a widget gets the keyboard focus only in an active window, which
  // focus() relies on.
  program.form<PlaylistWindow>().MN_OPT->trigger();
  OptionsDialog& dialog = program.form<OptionsDialog>();
  testing::activate(dialog);
  return dialog;
}

void focus(QWidget* widget) {
  // The mouse reason matters: given the focus by Tab, a QLineEdit selects its whole text, which
  // would upset the caret and selection checks. A failed ASSERT below returns from this helper
  // alone, so the test goes on, marked as failed.
  widget->setFocus(Qt::MouseFocusReason);
  ASSERT_TRUE(widget->hasFocus());
}

// The dialog opens on the options as they are, and each edit is in force at once.
TEST(OptionsDialog, OpensOnTheOptionsAndEveryEditReachesThem) {
  ProgramFixture fixture;
  fixture.fontFamilies = QStringList{QStringLiteral("IPAGothic"), QStringLiteral("IPAMincho")};
  Program& program = fixture.start();
  Options& options = program.options;
  // Each value differs from the one the edits below leave, such as 45 seconds against 3, so a
  // control that does not pass on its edit is caught.
  options.PopupWaveStart = true;
  options.PopupWaveStart_Sec = QStringLiteral("45");
  options.PopupWaveStart_Pos = PopupPosition::Left;
  options.TextAuto = false;
  options.GraphicAuto = false;
  options.VolumeUse = VolumeMode::Wave;
  options.VolumeActivate = false;
  options.VolumeAuto = true;
  options.TextFontName = QStringLiteral("IPAGothic");
  options.TextFontSize = QStringLiteral("15");
  options.DirHistoryMax = QStringLiteral("33");
  options.OtherFormats = true;
  options.StampLead = QStringLiteral("120");
  OptionsDialog& dialog = openDialog(program);
  EXPECT_TRUE(dialog.OPT_PopupWaveStart_YES->isChecked());
  EXPECT_EQ(dialog.TXT_PopupWaveStart_Sec->text(), u"45");
  EXPECT_TRUE(dialog.OPT_PopupWaveStart_Pos[static_cast<int>(PopupPosition::Left)]->isChecked());
  EXPECT_TRUE(dialog.OPT_TXT_NO->isChecked());
  EXPECT_TRUE(dialog.OPT_GRP_NO->isChecked());
  EXPECT_TRUE(dialog.OPT_VOLUME_WAVE_USE->isChecked());
  EXPECT_TRUE(dialog.OPT_VOl_DeActive->isChecked());
  EXPECT_TRUE(dialog.OPT_VOLUME_YES->isChecked());
  EXPECT_EQ(dialog.CMB_FONTNAME->currentText(), u"IPAGothic");
  EXPECT_EQ(dialog.CMB_FONTSIZE->currentText(), u"15");
  EXPECT_EQ(dialog.TXT_DIR_HISTORY->text(), u"33");
  EXPECT_TRUE(dialog.CHK_OtherFormats->isChecked());
  EXPECT_EQ(dialog.TXT_STAMP_LEAD->text(), u"120");

  // Each radio button here belongs to the group of one just seen checked, so the click moves the
  // choice. The check box starts checked, so its click clears it.
  for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{
           dialog.OPT_PopupWaveStart_NO,
           dialog.OPT_PopupWaveStart_Pos[static_cast<int>(PopupPosition::RightUnder)], dialog.OPT_TXT_YES,
           dialog.OPT_GRP_YES, dialog.OPT_VOLUME_USE, dialog.OPT_VOl_Active, dialog.OPT_VOLUME_NO,
           dialog.CHK_OtherFormats})
    QTest::mouseClick(button, Qt::LeftButton);
  dialog.TXT_PopupWaveStart_Sec->setText(QStringLiteral("3"));
  dialog.CMB_FONTNAME->setCurrentIndex(dialog.CMB_FONTNAME->findText(QStringLiteral("IPAMincho")));
  focus(dialog.CMB_FONTSIZE);
  // With the 15 selected, the typed 9 replaces it instead of joining it.
  dialog.CMB_FONTSIZE->lineEdit()->selectAll();
  QTest::keyClicks(dialog.CMB_FONTSIZE, QStringLiteral("9"));
  dialog.TXT_DIR_HISTORY->setText(QStringLiteral("5"));
  dialog.TXT_STAMP_LEAD->setText(QStringLiteral("40"));
  EXPECT_FALSE(options.PopupWaveStart);
  EXPECT_EQ(options.PopupWaveStart_Sec, u"3");
  EXPECT_EQ(options.PopupWaveStart_Pos, PopupPosition::RightUnder);
  EXPECT_TRUE(options.TextAuto);
  EXPECT_TRUE(options.GraphicAuto);
  EXPECT_EQ(options.VolumeUse, VolumeMode::Master);
  EXPECT_TRUE(options.VolumeActivate);
  EXPECT_FALSE(options.VolumeAuto);
  EXPECT_EQ(options.TextFontName, u"IPAMincho");
  EXPECT_EQ(options.TextFontSize, u"9");
  EXPECT_EQ(options.DirHistoryMax, u"5");
  EXPECT_FALSE(options.OtherFormats);
  EXPECT_EQ(options.StampLead, u"40");
  // Nothing is written before OK.
  EXPECT_EQ(fixture.setting(QStringLiteral("StampLead")), u"");
}

TEST(OptionsDialog, TypedKeysFollowTheNumberRules) {
  ProgramFixture fixture;
  Program& program = fixture.start();
  OptionsDialog& dialog = openDialog(program);
  platform::TextBox* seconds = dialog.TXT_PopupWaveStart_Sec;
  focus(seconds);
  // The caret goes behind the 2 the field opens with, so that typed keys are appended.
  seconds->end(false);

  testing::typeText(seconds, QStringLiteral("a"));
  EXPECT_EQ(seconds->text(), u"2");
  EXPECT_EQ(fixture.dialogs().beeps, 1);

  QTest::keyClick(seconds, Qt::Key_Backspace);
  // The field is empty after the Backspace; 0 and then 7 gives 7, without the leading zero.
  testing::typeText(seconds, QStringLiteral("07"));
  EXPECT_EQ(seconds->text(), u"7");
  // The 5 makes 75; the 1 would be a third digit and is refused, which brings the second beep.
  testing::typeText(seconds, QStringLiteral("51"));
  EXPECT_EQ(seconds->text(), u"75");
  EXPECT_EQ(fixture.dialogs().beeps, 2);
  EXPECT_EQ(program.options.PopupWaveStart_Sec, u"75");
}

TEST(OptionsDialog, SpinButtonsStepWithinTwoDigitsAndGiveTheFocusBack) {
  ProgramFixture fixture;
  // The values sit close to the limits, one step below 99 and at 0, so that one click up reaches
  // the top, and a further click up there or a click down at 0 shows that the value holds.
  fixture.writeSettings({QStringLiteral("PopupWaveStart_Sec=98"), QStringLiteral("DirHistoryMax=0")});
  Program& program = fixture.start();
  OptionsDialog& dialog = openDialog(program);

  QTest::mouseClick(dialog.CMD_PopupWaveStart_Sec_SPINUP, Qt::LeftButton);
  EXPECT_EQ(dialog.TXT_PopupWaveStart_Sec->text(), u"99");
  QTest::mouseClick(dialog.CMD_PopupWaveStart_Sec_SPINUP, Qt::LeftButton);
  EXPECT_EQ(dialog.TXT_PopupWaveStart_Sec->text(), u"99");
  EXPECT_TRUE(dialog.TXT_PopupWaveStart_Sec->hasFocus());
  EXPECT_EQ(dialog.TXT_PopupWaveStart_Sec->SelStart(), 2);
  QTest::mouseClick(dialog.CMD_PopupWaveStart_Sec_SPINDOWN, Qt::LeftButton);
  EXPECT_EQ(dialog.TXT_PopupWaveStart_Sec->text(), u"98");

  QTest::mouseClick(dialog.CMD_DIR_HIS_SPINDOWN, Qt::LeftButton);
  EXPECT_EQ(dialog.TXT_DIR_HISTORY->text(), u"0");
  QTest::mouseClick(dialog.CMD_DIR_HIS_SPINUP, Qt::LeftButton);
  EXPECT_EQ(dialog.TXT_DIR_HISTORY->text(), u"1");
  EXPECT_TRUE(dialog.TXT_DIR_HISTORY->hasFocus());
}

TEST(OptionsDialog, LeavingANumberFieldReformatsAndSelectsIt) {
  ProgramFixture fixture;
  Program& program = fixture.start();
  OptionsDialog& dialog = openDialog(program);
  platform::TextBox* history = dialog.TXT_DIR_HISTORY;
  // setText() puts 07 in as it stands, where typed keys would already have given 7. The field
  // needs the focus before it can lose it, as the reformatting happens on leaving.
  history->setText(QStringLiteral("07"));
  focus(history);
  focus(dialog.OPT_TXT_YES);
  EXPECT_EQ(history->text(), u"7");
  EXPECT_EQ(history->SelStart(), 0);
  EXPECT_EQ(history->SelLength(), 1);

  // A sign without digits is no number, so leaving the field clears it instead of making it 0.
  dialog.TXT_PopupWaveStart_Sec->setText(QStringLiteral("-"));
  focus(dialog.TXT_PopupWaveStart_Sec);
  focus(history);
  EXPECT_EQ(dialog.TXT_PopupWaveStart_Sec->text(), u"");
}

TEST(OptionsDialog, EscAndEnterBothPressOk) {
  ProgramFixture fixture;
  Program& program = fixture.start();
  OptionsDialog& dialog = openDialog(program);
  focus(dialog.TXT_PopupWaveStart_Sec);
  dialog.TXT_PopupWaveStart_Sec->selectAll();
  testing::typeText(dialog.TXT_PopupWaveStart_Sec, QStringLiteral("5"));
  // A plain QDialog would reject on Esc; here Esc must save the 5 as CMD_OK does. Dropping the
  // edits is left to the close box.
  QTest::keyClick(dialog.TXT_PopupWaveStart_Sec, Qt::Key_Escape);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(fixture.setting(QStringLiteral("PopupWaveStart_Sec")), u"5");

  // A size typed and confirmed with Enter is saved but not added to the size list.
  openDialog(program);
  // The reference from the first opening is used again, so the test relies on OK hiding the form
  // and the menu item showing the same one.
  focus(dialog.CMB_FONTSIZE);
  dialog.CMB_FONTSIZE->lineEdit()->selectAll();
  QTest::keyClicks(dialog.CMB_FONTSIZE, QStringLiteral("15"));
  QTest::keyClick(dialog.CMB_FONTSIZE, Qt::Key_Return);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(fixture.setting(QStringLiteral("TextFontSize")), u"15");
  // An editable QComboBox by default adds typed text to its list on Enter, which would make 17
  // entries here.
  EXPECT_EQ(dialog.CMB_FONTSIZE->count(), 16);
  EXPECT_EQ(dialog.CMB_FONTSIZE->findText(QStringLiteral("15")), -1);
}

TEST(OptionsDialog, OkRefusesANonNumberWithTheFieldFocusedAndSelected) {
  ProgramFixture fixture;
  Program& program = fixture.start();
  OptionsDialog& dialog = openDialog(program);
  // An empty field counts as a non-number too, so OK must not save it as 0 or keep the old value.
  dialog.TXT_PopupWaveStart_Sec->setText(QString());
  QTest::mouseClick(dialog.CMD_OK, Qt::LeftButton);
  EXPECT_EQ(fixture.dialogs().texts().last(), u"Popup Secant Numetic error (数字を入力して下さい)");
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_TRUE(dialog.TXT_PopupWaveStart_Sec->hasFocus());
  EXPECT_EQ(fixture.setting(QStringLiteral("PopupWaveStart_Sec")), u"");

  dialog.TXT_PopupWaveStart_Sec->setText(QStringLiteral("5"));
  dialog.CMB_FONTSIZE->setCurrentText(QStringLiteral("big"));
  QTest::mouseClick(dialog.CMD_OK, Qt::LeftButton);
  EXPECT_EQ(fixture.dialogs().texts().last(), u"Font Size Numetic error (数字を入力して下さい)");
  EXPECT_TRUE(dialog.CMB_FONTSIZE->hasFocus());
  EXPECT_EQ(dialog.CMB_FONTSIZE->lineEdit()->selectedText(), u"big");
  // The seconds are valid by now yet still unsaved: OK checks the fields before it writes, so one
  // bad field holds back the others.
  EXPECT_EQ(fixture.setting(QStringLiteral("PopupWaveStart_Sec")), u"");

  // 0 passes, since the check asks for a number and not for a usable size.
  dialog.CMB_FONTSIZE->setCurrentText(QStringLiteral("0"));
  QTest::mouseClick(dialog.CMD_OK, Qt::LeftButton);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(fixture.setting(QStringLiteral("TextFontSize")), u"0");
}

TEST(OptionsDialog, ChangingTheVolumeModeAsksForARestartAndEnds) {
  ProgramFixture fixture;
  Program& program = fixture.start();
  OptionsDialog& dialog = openDialog(program);
  QTest::mouseClick(dialog.OPT_VOLUME_WAVE_USE, Qt::LeftButton);
  QTest::mouseClick(dialog.CMD_OK, Qt::LeftButton);
  EXPECT_EQ(fixture.dialogs().texts().last(),
            u"ボリュームオプションを変えた時は、\r\n\r\nsonelkaを一端終了させて起動し直して下さい。");
  EXPECT_TRUE(program.ended());
  // The mode must be in the settings although the program is ending, or the restart would come up
  // in the old one. VolumeMode::Wave is stored as -2.
  EXPECT_EQ(fixture.setting(QStringLiteral("VolumeUse")), u"-2");
}

TEST(OptionsDialog, ModeChangedAndBackNeedsNoRestart) {
  ProgramFixture fixture;
  Program& program = fixture.start();
  OptionsDialog& dialog = openDialog(program);
  // The first line picks Master and the second returns to the mode the program started in, so what
  // counts at OK is the final mode, not that a button moved. If the default mode changes, these
  // lines must follow.
  dialog.OPT_VOLUME_USE->setChecked(true);
  dialog.OPT_VOLUME_NOTUSE->setChecked(true);
  dialog.CMD_OK->click();
  EXPECT_FALSE(program.ended());
  EXPECT_FALSE(dialog.isVisible());
}

TEST(OptionsDialog, CloseBoxUndoesTheEdits) {
  ProgramFixture fixture;
  fixture.writeSettings({QStringLiteral("PopupWaveStart_Sec=7")});
  Program& program = fixture.start();
  OptionsDialog& dialog = openDialog(program);
  dialog.TXT_PopupWaveStart_Sec->setText(QStringLiteral("42"));
  // program.options already holds 42 here, so closing has to put the 7 back. The form is hidden
  // but stays loaded, which keeps the dialog reference valid for the checks.
  dialog.close();
  EXPECT_TRUE(program.IsFormLoaded(QStringLiteral("frmOpt")));
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(program.options.PopupWaveStart_Sec, u"7");
}

TEST(OptionsDialog, FontListIgnoresLetterCase) {
  ProgramFixture fixture;
  // The small letters come before their capitals, so the expected order cannot be a leftover of
  // the input. A plain code-point sort would give A, B, IPAGothic, a, b; ignoring case pairs the
  // letters, with the capital first in each pair.
  fixture.fontFamilies = QStringList{QStringLiteral("b"), QStringLiteral("IPAGothic"), QStringLiteral("a"),
                                     QStringLiteral("B"), QStringLiteral("A")};
  Program& program = fixture.start();
  QComboBox* fonts = program.form<OptionsDialog>().CMB_FONTNAME;
  QStringList shown;
  for (int i = 0; i < fonts->count(); ++i) shown << fonts->itemText(i);
  EXPECT_EQ(shown, (QStringList{QStringLiteral("A"), QStringLiteral("a"), QStringLiteral("B"),
                                QStringLiteral("b"), QStringLiteral("IPAGothic")}));
}

// The captions must be readable whole with the faces that stand for the design's, in a
// window of the design size (5925 x 5250 twips), grown by the other formats' check box:
// its caption is wider than the design and takes a row of its own.
TEST(OptionsDialog, EveryCaptionFitsAndEveryControlIsNamed) {
  ProgramFixture fixture;
  Program& program = fixture.start();
  OptionsDialog& dialog = openDialog(program);
  // At 96 dpi a pixel is 15 twips, so the design is 395 x 350 px and this size is 11 px wider and
  // 17 px taller.
  EXPECT_EQ(dialog.size(), QSize(406, 367));
  EXPECT_EQ(QFontInfo(dialog.font()).family(), u"IPAPGothic");
  for (QWidget* widget : dialog.findChildren<QWidget*>()) {
    // findChildren() also returns inner widgets, such as those of a closed combo list, which are
    // not on view.
    if (!widget->isVisibleTo(&dialog)) continue;
    SCOPED_TRACE(widget->objectName().toStdString() + " " + widget->metaObject()->className());
    // A widget's position is relative to its parent, and controls sit inside frames, so it is
    // mapped to the dialog before the comparison.
    const QRect area(widget->mapTo(&dialog, QPoint(0, 0)), widget->size());
    EXPECT_TRUE(dialog.rect().contains(area));
    if (auto* frame = qobject_cast<QGroupBox*>(widget)) {
      EXPECT_GE(frame->width(), frame->minimumSizeHint().width());
      // The caption sits 6 px in with 2 px of padding each side, which no size hint counts.
      EXPECT_GE(frame->width(), frame->fontMetrics().horizontalAdvance(frame->title()) + 10);
    } else if (qobject_cast<QLabel*>(widget) != nullptr || qobject_cast<QRadioButton*>(widget) != nullptr ||
               qobject_cast<QCheckBox*>(widget) != nullptr) {
      EXPECT_GE(widget->width(), widget->sizeHint().width());
      EXPECT_GE(widget->height(), widget->fontMetrics().height());
    } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
      // The bare text is the measure, as a size hint would add the style's padding. A caption of
      // 40 px needs a button of at least 41.
      EXPECT_GT(button->width(), button->fontMetrics().horizontalAdvance(button->text()));
      EXPECT_GE(button->height(), button->fontMetrics().height());
    }
    // This is a separate if because buttons of each kind were measured above and need a name as
    // well.
    if (qobject_cast<QAbstractButton*>(widget) != nullptr || qobject_cast<QComboBox*>(widget) != nullptr ||
        qobject_cast<platform::TextBox*>(widget) != nullptr) {
      QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
      ASSERT_NE(accessible, nullptr);
      EXPECT_FALSE(accessible->text(QAccessible::Name).isEmpty());
    }
  }
}

// What a screen reader reads of the dialog: each frame by its own caption (Qt gives a
// frame inside a frame the outer caption), the combo boxes by their names, not values.
TEST(OptionsDialog, AScreenReaderReadsEachFrameAndBoxByItsOwnName) {
  ProgramFixture fixture;
  Program& program = fixture.start();
  OptionsDialog& dialog = openDialog(program);
  const auto nameOf = [](QObject* object) {
    return QAccessible::queryAccessibleInterface(object)->text(QAccessible::Name);
  };
  // The frames are reached as the parents of their radio buttons, so a button moved into another
  // container would break these checks.
  EXPECT_EQ(nameOf(dialog.OPT_PopupWaveStart_Pos[0]->parent()), u"表示位置");
  EXPECT_EQ(nameOf(dialog.OPT_PopupWaveStart_YES->parent()), u"表示");
  EXPECT_EQ(nameOf(dialog.CMB_FONTSIZE), u"Font Size");
  EXPECT_EQ(QAccessible::queryAccessibleInterface(dialog.CMB_FONTSIZE)->text(QAccessible::Value), u"14");
  EXPECT_EQ(nameOf(dialog.CMB_FONTNAME), u"Font Name");
  EXPECT_EQ(QAccessible::queryAccessibleInterface(&dialog)->role(), QAccessible::Dialog);
  // What a reader reaches inside the boxes: the open lists and the typed size.
  QList<QWidget*> parts;
  for (QComboBox* box : dialog.findChildren<QComboBox*>()) {
    parts << box->view();
    if (box->isEditable()) parts << box->lineEdit();
  }
  // Two boxes give two lists, and the editable size box adds its line edit, which makes 3. Without
  // the count, the loop below could pass with nothing to check.
  ASSERT_EQ(parts.size(), 3);
  for (QWidget* part : parts) EXPECT_FALSE(nameOf(part).isEmpty()) << part->metaObject()->className();
}

}  // namespace
}  // namespace sonelka

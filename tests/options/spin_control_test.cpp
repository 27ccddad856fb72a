/*
 * Checks the rules for number fields: which characters go in, what Backspace, the spin buttons and
 * leaving the field do to the text, where the caret ends up and when there is a beep. A row of the
 * table sets up a text box, performs one action on it and compares the text, the selection and the
 * beeps. Typed, pasted and input-method text reach the same filter through the box's KeyPress
 * signal, while spinning and leaving call SPIN_CONTROL directly. A last test looks at the box
 * without the filter.
 */
#include "options/spin_control.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QMenu>
#include <QTest>
#include <QWidget>

#include "fakes/scripted_dialogs.h"
#include "platform/toolkit/text_box.h"
#include "support/user_input.h"

namespace sonelka {
namespace {

// Commit stands for text sent by an input method, and Leave for the reformatting done when the
// focus goes.
enum class Do { Type, Backspace, Enter, Paste, MenuPaste, Commit, SpinUp, SpinDown, Leave };

// The starting state, one action and the expected state. A length of 0 means a bare caret at the
// given start, before and after the action.
struct SpinCase {
  const char* name;
  const char16_t* text;
  int selStart, selLength, maxLength;
  Do action;
  const char16_t* input;  // typed, pasted or committed text
  const char16_t* expectedText;
  int expectedStart, expectedLength, expectedBeeps;
};

// Lets GoogleTest print a row by its name instead of its raw bytes.
void PrintTo(const SpinCase& row, std::ostream* out) { *out << row.name; }

// A text box wired to the rules the way the options dialog wires its number fields.
class SpinControlTest : public ::testing::TestWithParam<SpinCase> {
 protected:
  // Declared before "spin", which is built with it and beeps through it.
  testing::ScriptedDialogs dialogs;
  SPIN_CONTROL spin{dialogs};
  // Has to stand before the box. Members are destroyed in reverse order, so the box leaves its
  // parent first; the other way round, the window would delete a child that it did not allocate.
  QWidget window;
  platform::TextBox box{&window};

  void SetUp() override {
    // The key is passed by reference, and the filter's result is written back into it. That is how
    // a key can be refused or exchanged, as when a full-width 7 becomes "7".
    QObject::connect(&box, &platform::TextBox::KeyPress, &box,
                     [this](int& key) { key = spin.FilterNumericKey(box, key); });
  }

  void pasteFromContextMenu(const QString& input) {
    // Filled before the menu opens, because Qt enables the Paste entry according to the
    // clipboard's content.
    QGuiApplication::clipboard()->setText(input);
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(1, 1), box.mapToGlobal(QPoint(1, 1)));
    QCoreApplication::sendEvent(&box, &event);
    // The menu is a popup that does not block, so it is still open when sendEvent() returns and
    // can be found here.
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QAction* paste = nullptr;
    for (QAction* action : menu->actions()) {
      // The entry may carry its shortcut behind the label, so only the beginning is compared. The
      // label is looked up with tr() to match in a translated Qt as well.
      if (action->text().startsWith(QLineEdit::tr("&Paste"))) paste = action;
    }
    ASSERT_NE(paste, nullptr);
    paste->trigger();
    menu->close();
  }

  void run(Do action, const QString& input) {
    switch (action) {
      case Do::Type:
        testing::typeText(&box, input);
        break;
      case Do::Backspace:
        QTest::keyClick(&box, Qt::Key_Backspace);
        break;
      case Do::Enter:
        QTest::keyClick(&box, Qt::Key_Return);
        break;
      case Do::Paste:
        QGuiApplication::clipboard()->setText(input);
        QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
        break;
      case Do::MenuPaste:
        pasteFromContextMenu(input);
        break;
      case Do::Commit: {
        // There is no text being composed, only the finished text that is set in the next line.
        QInputMethodEvent commit(QString(), {});
        commit.setCommitString(input);
        QCoreApplication::sendEvent(&box, &commit);
        break;
      }
      case Do::SpinUp:
        spin.SpinUp(box, 1);
        break;
      case Do::SpinDown:
        spin.SpinDown(box, 1);
        break;
      case Do::Leave:
        spin.NormalizeNumericText(box);
        break;
    }
  }
};

// The text is set before the selection, because setting it moves the caret. The length limit
// applies to typing alone, so a row may start with "1.5" in a box for two characters. Each row
// gets a new fixture, so its beeps count from zero.
TEST_P(SpinControlTest, GivesTheTextCaretSelectionAndBeep) {
  const SpinCase& row = GetParam();
  box.setText(QString::fromUtf16(row.text));
  box.setSel(row.selStart, row.selLength);
  box.setMaxLengthForTyping(row.maxLength);
  run(row.action, QString::fromUtf16(row.input));
  EXPECT_EQ(box.text(), QString::fromUtf16(row.expectedText));
  EXPECT_EQ(box.SelStart(), row.expectedStart);
  EXPECT_EQ(box.SelLength(), row.expectedLength);
  EXPECT_EQ(dialogs.beeps, row.expectedBeeps);
}

// Backspace on the selected "1" of "1,005" leaves ",005", and the separator and zeros go too,
// giving "5". Deleting all of "16" leaves "0", but deleting a single "5" leaves nothing. Typing
// "a-., " beeps five times, while pasting "1a2" stops at the letter with one beep, so the 2 never
// arrives. A zero in front of a number is ignored without a beep. Spinning stops where the number
// would outgrow the box: at 99 for two characters and at 9,999 for five, since the separator takes
// a place.
INSTANTIATE_TEST_SUITE_P(
    Table, SpinControlTest,
    ::testing::Values(
        // Typing into a two-character box.
        SpinCase{"ZeroReplacedByDigit", u"0", 1, 0, 2, Do::Type, u"7", u"7", 1, 0, 0},
        SpinCase{"ZeroOnZeroStaysZero", u"0", 1, 0, 2, Do::Type, u"0", u"0", 1, 0, 0},
        SpinCase{"ZeroIntoEmptyBox", u"", 0, 0, 2, Do::Type, u"0", u"0", 1, 0, 0},
        SpinCase{"ThirdDigitRefused", u"16", 2, 0, 2, Do::Type, u"5", u"16", 2, 0, 1},
        SpinCase{"TypedLengthIsTwo", u"", 0, 0, 2, Do::Type, u"150", u"15", 2, 0, 1},
        SpinCase{"ZeroBeforeNumberIgnoredSilently", u"16", 0, 0, 2, Do::Type, u"0", u"16", 0, 0, 0},
        SpinCase{"DigitReplacesSelection", u"16", 0, 2, 2, Do::Type, u"9", u"9", 1, 0, 0},
        SpinCase{"LettersSignsAndSpaceRefused", u"16", 2, 0, 2, Do::Type, u"a-., ", u"16", 2, 0, 5},
        SpinCase{"EnterTypesNothingSilently", u"16", 2, 0, 2, Do::Enter, u"", u"16", 2, 0, 0},
        SpinCase{"FullWidthDigitTyped", u"0", 1, 0, 2, Do::Type, u"７", u"7", 1, 0, 0},
        // Backspace.
        SpinCase{"BackspaceAtEnd", u"16", 2, 0, 2, Do::Backspace, u"", u"1", 1, 0, 0},
        SpinCase{"BackspaceEmptiesOneDigit", u"5", 1, 0, 2, Do::Backspace, u"", u"", 0, 0, 0},
        SpinCase{"BackspaceOnWholeNumberLeavesZero", u"16", 0, 2, 2, Do::Backspace, u"", u"0", 1, 0, 0},
        SpinCase{"BackspaceDropsZerosUpToTheDigit", u"1,005", 0, 1, 5, Do::Backspace, u"", u"5", 0, 0, 0},
        // A leading minus sign.
        SpinCase{"ZeroAfterLoneMinus", u"-", 1, 0, 5, Do::Type, u"0", u"-0", 2, 0, 0},
        SpinCase{"DigitReplacesZeroAfterMinus", u"-0", 2, 0, 5, Do::Type, u"5", u"-5", 2, 0, 0},
        SpinCase{"ZeroAfterMinusIgnored", u"-5", 1, 0, 5, Do::Type, u"0", u"-5", 1, 0, 0},
        SpinCase{"ZeroOnMinusZeroStays", u"-0", 2, 0, 5, Do::Type, u"0", u"-0", 2, 0, 0},
        SpinCase{"BackspaceAfterMinusDropsZeros", u"-1,005", 1, 1, 6, Do::Backspace, u"", u"-5", 1, 0, 0},
        // Paste and input-method text take the same rule, character by character.
        SpinCase{"FullWidthDigitsFromInputMethod", u"", 0, 0, 2, Do::Commit, u"１６", u"16", 2, 0, 0},
        SpinCase{"InputMethodLetterRefused", u"", 0, 0, 2, Do::Commit, u"あ", u"", 0, 0, 1},
        SpinCase{"PastedLetterStopsThePaste", u"", 0, 0, 2, Do::Paste, u"1a2", u"1", 1, 0, 1},
        SpinCase{"MenuPasteTakesTheSameRule", u"", 0, 0, 2, Do::MenuPaste, u"7x", u"7", 1, 0, 1},
        SpinCase{"PastedNumberTooLong", u"", 0, 0, 2, Do::Paste, u"150", u"15", 2, 0, 1},
        // Spinning.
        SpinCase{"UpToTheLimit", u"98", 0, 0, 2, Do::SpinUp, u"", u"99", 2, 0, 0},
        SpinCase{"UpStaysAtTheLimit", u"99", 0, 0, 2, Do::SpinUp, u"", u"99", 2, 0, 0},
        SpinCase{"UpOnEmptyGivesZero", u"", 0, 0, 2, Do::SpinUp, u"", u"0", 1, 0, 0},
        SpinCase{"UpTrims", u" 7 ", 0, 0, 2, Do::SpinUp, u"", u"8", 1, 0, 0},
        SpinCase{"DownToZero", u"1", 0, 0, 2, Do::SpinDown, u"", u"0", 1, 0, 0},
        SpinCase{"DownStaysAtZero", u"0", 0, 0, 2, Do::SpinDown, u"", u"0", 1, 0, 0},
        SpinCase{"SpinOnWordOnlyTrims", u" ab ", 0, 0, 2, Do::SpinDown, u"", u"ab", 2, 0, 0},
        SpinCase{"UpFormatsWithSeparator", u"9998", 0, 0, 5, Do::SpinUp, u"", u"9,999", 5, 0, 0},
        SpinCase{"UpStopsAtFourDigitsInFive", u"9,999", 0, 0, 5, Do::SpinUp, u"", u"9,999", 5, 0, 0},
        SpinCase{"DigitBeyondFiveRefused", u"9,999", 5, 0, 5, Do::Type, u"1", u"9,999", 5, 0, 1},
        // Leaving the box.
        SpinCase{"LeaveEmptyStaysEmpty", u"", 0, 0, 2, Do::Leave, u"", u"", 0, 0, 0},
        SpinCase{"LeaveLoneMinusEmpties", u"-", 1, 0, 2, Do::Leave, u"", u"", 0, 0, 0},
        SpinCase{"LeaveFractionUnchanged", u"1.5", 0, 0, 2, Do::Leave, u"", u"1.5", 0, 0, 0},
        SpinCase{"LeaveDropsLeadingZero", u"07", 0, 0, 2, Do::Leave, u"", u"7", 1, 0, 0},
        SpinCase{"LeaveGroupsThousands", u"1234", 0, 0, 5, Do::Leave, u"", u"1,234", 5, 0, 0}),
    [](const auto& row) { return std::string(row.param.name); });

// No filter is connected here, so letters are accepted and the length limit is tested alone.
TEST(TextBox, TheProgramSetsAnyLengthTheUserTypesUpToTheLimit) {
  QWidget window;
  platform::TextBox box(&window);
  box.setMaxLengthForTyping(2);
  box.setText(QStringLiteral("1.5"));
  EXPECT_EQ(box.text(), u"1.5");
  // With the caret at the end and nothing selected, the typed "7" would have to lengthen the text,
  // which is already over the limit.
  box.setSel(3, 0);
  testing::typeText(&box, QStringLiteral("7"));
  EXPECT_EQ(box.text(), u"1.5");
  box.setText(QString());
  // Starting from an empty box, the first two letters fit and the third is dropped.
  testing::typeText(&box, QStringLiteral("abc"));
  EXPECT_EQ(box.text(), u"ab");
}

}  // namespace
}  // namespace sonelka

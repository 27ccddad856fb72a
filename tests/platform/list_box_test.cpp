/*
 * Checks ListBox through both its own interface and the Qt selection model behind the view. The
 * small helpers turn a list into plain texts and flags, so each test can compare whole states
 * after a change by program or by mouse. Click signals are counted with QSignalSpy, which sees
 * just what is raised after it is created. The last two tests cover sorting and texts stored in
 * two parts.
 */
#include "platform/toolkit/list_box.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <algorithm>

namespace sonelka::platform {
namespace {

QStringList texts(const ListBox& list) {
  QStringList all;
  for (int i = 0; i < list.count(); ++i) all << list.text(i);
  return all;
}

// What the user sees: the view's own selection, row by row.
QList<bool> shownSelection(const ListBox& list) {
  // Asks the selection model and not selectedFlags(), so comparing the two reveals a list whose
  // flags and view have drifted apart.
  QList<bool> shown;
  for (int i = 0; i < list.count(); ++i)
    shown << list.selectionModel()->isSelected(list.model()->index(i, 0));
  return shown;
}

// Added out of order, the entries end up as a, B, c, d in rows 0 to 3; the tests use these row
// numbers.
struct FourEntries {
  FourEntries() {
    list.addItems({QStringLiteral("d"), QStringLiteral("B"), QStringLiteral("c"), QStringLiteral("a")});
    // Gives the view room for its four rows, so that mouse clicks on them can land.
    list.resize(200, 200);
  }
  ListBox list{ListBox::Order::Sorted};
};

TEST(ListBox, SettingAllFlagsAtOnceRaisesOneClickAndShowsThem) {
  FourEntries four;
  ListBox& list = four.list;
  ASSERT_EQ(texts(list), (QStringList{QStringLiteral("a"), QStringLiteral("B"), QStringLiteral("c"),
                                      QStringLiteral("d")}));
  // Created after the entries were added, so signals from filling the list don't count.
  QSignalSpy clicks(&list, &ListBox::Click);
  const QList<bool> wanted{true, false, true, true};
  list.setSelectedFlags(wanted);
  EXPECT_EQ(clicks.count(), 1);
  EXPECT_EQ(list.selectedFlags(), wanted);
  EXPECT_EQ(list.selectedCount(), 3);
  EXPECT_EQ(shownSelection(list), wanted);

  list.setSelectedFlags(wanted);  // nothing changes, nothing is raised
  list.setSelectedFlags({true});  // not one flag an entry
  // Still the one click from the first call: repeating the same flags and passing a list of the
  // wrong length both change nothing.
  EXPECT_EQ(clicks.count(), 1);
  EXPECT_EQ(list.selectedFlags(), wanted);
}

TEST(ListBox, AUsersCtrlClickAfterABulkChangeTogglesThatEntryOnly) {
  FourEntries four;
  ListBox& list = four.list;
  list.show();
  list.setSelectedFlags({true, true, true, true});
  // Created after the bulk change, whose own Click is therefore not counted.
  QSignalSpy clicks(&list, &ListBox::Click);
  // Row 1 is selected like the others, so the Ctrl click clears it and makes it the current entry.
  QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier, list.entryRect(1).center());
  EXPECT_EQ(clicks.count(), 1);
  EXPECT_EQ(list.selectedFlags(), (QList<bool>{true, false, true, true}));
  EXPECT_EQ(list.selectedCount(), 3);
  EXPECT_EQ(list.listIndex(), 1);

  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.entryRect(3).center());
  EXPECT_EQ(list.selectedFlags(), (QList<bool>{false, false, false, true}));
  // The plain click on row 3 set the anchor, so the Shift click on row 1 selects rows 1 to 3.
  QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ShiftModifier, list.entryRect(1).center());
  EXPECT_EQ(list.selectedFlags(), (QList<bool>{false, true, true, true}));
  EXPECT_EQ(shownSelection(list), list.selectedFlags());
}

TEST(ListBox, OneFlagOrTheCurrentEntryByProgramRaisesClick) {
  FourEntries four;
  ListBox& list = four.list;
  QSignalSpy clicks(&list, &ListBox::Click);
  list.setSelected(2, true);
  list.setSelected(2, true);  // already so
  list.setListIndex(3);
  // Three calls but two clicks: the repeated setSelected raises none.
  EXPECT_EQ(clicks.count(), 2);
  EXPECT_EQ(list.listIndex(), 3);
  EXPECT_EQ(list.selectedFlags(), (QList<bool>{false, false, true, false}));  // current is not selected
  EXPECT_EQ(shownSelection(list), list.selectedFlags());
}

TEST(ListBox, RemovingAndAddingEntriesKeepsEachFlagWithItsEntry) {
  FourEntries four;
  ListBox& list = four.list;
  list.setSelectedFlags({false, false, true, true});
  // Removes the unselected B, so the flags of c and d move up one row. The new b then goes in at
  // row 1, unselected, and pushes them down again.
  list.removeItem(1);
  EXPECT_EQ(texts(list), (QStringList{QStringLiteral("a"), QStringLiteral("c"), QStringLiteral("d")}));
  EXPECT_EQ(list.selectedFlags(), (QList<bool>{false, true, true}));
  EXPECT_EQ(list.addItem(QStringLiteral("b")), 1);
  EXPECT_EQ(list.selectedFlags(), (QList<bool>{false, false, true, true}));
  EXPECT_EQ(list.selectedCount(), 2);
  EXPECT_EQ(shownSelection(list), list.selectedFlags());
  list.clear();
  EXPECT_EQ(list.count(), 0);
  EXPECT_EQ(list.selectedCount(), 0);
}

TEST(ListBox, SortingTextsGivesTheOrderOfSortsBefore) {
  // Case pairs, letters between the cases in ASCII, accents, sharp s, dotted I, Greek
  // sigmas, full-width letters, kana, surrogate pairs (one with case) and a lone surrogate.
  QStringList texts;
  for (const char* text :
       {"b.wav",  "B.wav",  "a_b",      "a[b",        "A.wav",       "a.wav",       "ab",
        "AB",     "Ab",     "",         "Z",          "_",           "école",       "École",
        "ecole",  "straße", "STRASSE",  "strasse",    "İx",          "ix",          "Ix",
        "ıx",     "σς",     "ΣΣ",       "Σσ",         "ａ",          "Ａ",          "b",
        "ア",     "ｱ",      "あ",       "\U0001F3B5", "\U00010400x", "\U00010428x", "\U00010428X",
        "\uFFFD", "\uE000", "Track 10", "track 9",    "Track 9"}) {
    texts << QString::fromUtf8(text);
  }
  // A lone surrogate has no valid UTF-8 form, so it can't come from the literals above.
  texts << QString(QChar(0xD800)) + QStringLiteral("x");
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    // Each round presents the texts in another order. Entries that compare equal must keep their
    // input order, as std::stable_sort does, so a sort that isn't stable would show up here.
    std::rotate(texts.begin(), texts.begin() + 7, texts.end());
    QStringList expected = texts;
    std::stable_sort(expected.begin(), expected.end(), ListBox::sortsBefore);
    QStringList fast;
    // sortedOrder returns positions in the input, not texts.
    for (const qsizetype index : ListBox::sortedOrder(texts)) fast << texts[index];
    EXPECT_EQ(fast, expected);
  }
}

TEST(ListBox, TextsHeldInTwoPartsReadAsOne) {
  ListBox paths(ListBox::Order::AsAdded);
  const QString folder = QStringLiteral("/music/");
  // The first entry is split into folder and file name; the second has an empty first part and its
  // whole path in the other.
  paths.addItems(QList<ListText>{{folder, QStringLiteral("b.wav")}, {{}, QStringLiteral("/else/a.wav")}});
  paths.addItems(QStringList{QStringLiteral("/z.wav")});
  EXPECT_EQ(texts(paths), (QStringList{QStringLiteral("/music/b.wav"), QStringLiteral("/else/a.wav"),
                                       QStringLiteral("/z.wav")}));
  // The model must join the parts as well, since the view takes its text from there.
  EXPECT_EQ(paths.model()->data(paths.model()->index(0, 0)).toString(), QStringLiteral("/music/b.wav"));
}

}  // namespace
}  // namespace sonelka::platform

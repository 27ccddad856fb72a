/*
 * Shows and edits the current track's companion text in one edit box. The document object holds
 * the file side and reports loaded or rewritten text by signals, which this window puts into the
 * box; each change in the box goes back to it through text1_Change. The follower works out the
 * timing edits and line times, and the window checks and passes them on. Keys reach text1_KeyDown
 * through eventFilter before the box sees them, and Form_Load must measure the frame before
 * Form_Resize can size the box properly.
 */
#include "companion/text_window.h"

#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextDocument>
#include <algorithm>

#include "companion/companion_place.h"
#include "companion/timed_line_follower.h"
#include "platform/files/file_system.h"
#include "platform/files/native_path.h"
#include "platform/files/numeric_text.h"
#include "platform/toolkit/design_font.h"
#include "platform/toolkit/lit_text_edit.h"
#include "platform/toolkit/position_bar.h"
#include "platform/toolkit/screen_metrics.h"
#include "program/drop_route.h"
#include "program/program.h"
#include "program/setting_keys.h"

namespace sonelka {

namespace {

constexpr long long kLargestPointSize = 1638;  // what a font size can still hold
constexpr long long kMostStampLeadMs = 9999;
// What Ctrl+Shift+Left/Right move a timed text's timing by.
constexpr qint64 kNudgeMs = 100;

}  // namespace

TextWindow::TextWindow(Program& program) : Form(program.forms(), kFormName()), program_(program) {
  setStyleSheet(QStringLiteral("#Txtlist { background-color: #C0C0C0; }"));
  text1 = new platform::LitTextEdit(this);
  text1->setObjectName(QStringLiteral("text1"));
  text1->setAccessibleName(QStringLiteral("曲のテキスト"));
  text1->setLineWrapMode(QPlainTextEdit::NoWrap);
  // A followed timed text scrolls often.
  platform::givePositionBar(*text1);
  text1->verticalScrollBar()->setAccessibleName(QStringLiteral("テキストの縦スクロール"));
  text1->horizontalScrollBar()->setAccessibleName(QStringLiteral("テキストの横スクロール"));
  text1->setFont(platform::designFont(QStringLiteral("ＭＳ 明朝"), 14.25));
  text1->installEventFilter(this);
  resize(480, 360);
  text1->setGeometry(0, 0, width(), height());
  RouteDropsToIntake(program, *this);
  RouteDropsToIntake(program, *text1);
  // From here on a change of text calls text1_Change, which uses document_, so nothing may alter
  // the text before document_ is created below.
  connect(text1, &QPlainTextEdit::textChanged, this, &TextWindow::text1_Change);
  text1->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(text1, &QPlainTextEdit::customContextMenuRequested, this, &TextWindow::text1_ContextMenu);
  document_ = new CompanionDocument(program, this);
  connect(document_, &CompanionDocument::textLoaded, this, &TextWindow::document_TextLoaded);
  connect(document_, &CompanionDocument::textRewritten, this, &TextWindow::document_TextRewritten);
  connect(document_, &CompanionDocument::captionChanged, this, &TextWindow::setWindowTitle);
  follower_ = new TimedLineFollower(*text1, program.transport(), this);
}

// Starts from the font in use, so a blank name keeps the family, and a size that is no number, not
// positive or too large keeps the size.
void TextWindow::Options_TextFontChanged() {
  const Options& options = program_.options;
  const QString name = options.TextFontName;
  const QString sizeText = options.TextFontSize;
  QFont font = text1->font();
  if (!name.trimmed().isEmpty()) font.setFamily(name.trimmed());
  const std::optional<long long> size = platform::toWholeNumber(sizeText);
  if (size && *size > 0 && *size <= kLargestPointSize) font.setPointSize(static_cast<int>(*size));
  text1->setFont(font);
}

QString TextWindow::text() const {
  // The raw text keeps no-break spaces, which toPlainText would turn into ordinary ones. Each
  // separator is replaced by one character, so positions in the result match those in the box.
  QString raw = text1->document()->toRawText();
  // Blocks are kept apart by paragraph separators, Shift+Enter makes a line separator.
  raw.replace(QChar::ParagraphSeparator, u'\n');
  raw.replace(QChar::LineSeparator, u'\n');
  return raw;
}

void TextWindow::document_TextLoaded(const QString& text) {
  // The saved selection belongs to the old text, so the next Ctrl+A must select and not restore.
  selectAllOn_ = false;
  text1->setPlainText(text);
  follower_->followOpenTrack();
}

void TextWindow::document_TextRewritten(const QString& text) {
  // setPlainText puts the caret at the start, so its position is carried over by hand; a selection
  // is not.
  const int caret = text1->textCursor().position();
  text1->setPlainText(text);
  QTextCursor cursor = text1->textCursor();
  // characterCount includes the closing paragraph separator: "abc" counts 4, and 3 is the last
  // position a caret can take.
  cursor.setPosition(std::min(caret, text1->document()->characterCount() - 1));
  text1->setTextCursor(cursor);
}

void TextWindow::Form_Load() {
  // Taken while the box still has the size the constructor gave it, before the saved place can
  // change the window.
  frameWidth_ = Width() - platform::pixelsToTwipsX(text1->width());
  frameHeight_ = Height() - platform::pixelsToTwipsY(text1->height());
  loadCompanionPlace(program_, *this, keys::kTxtList, program_.CurrentTextPath);
  recordPlacement();
  connect(&program_.optionSignals(), &OptionSignals::textFontChanged, this,
          &TextWindow::Options_TextFontChanged);
  // The signal tells of later changes only, so the present options are applied once here.
  Options_TextFontChanged();
  if (program_.CurrentTextPath.isEmpty()) {
    showNoText(QString());
    return;
  }
  if (!platform::isFile(program_.CurrentTextPath)) {
    showNoText(platform::displayPath(program_.CurrentTextPath));
    return;
  }
  LoadCompanionText();
  recordPlacement();
}

void TextWindow::ConfirmSaveText() {
  // A text window that is not visible asks nothing.
  if (program_.IsFormVisible(keys::kTxtList)) document_->ConfirmSaveText();
}

// The caller owns the menu; text1_ContextMenu has it deleted when it closes.
QMenu* TextWindow::createContextMenu() {
  QMenu* menu = text1->createStandardContextMenu();
  menu->addSeparator();
  QMenu* reopen = menu->addMenu(QStringLiteral("文字コードを指定して開き直す"));
  // Only a file that was read can be read again.
  reopen->setEnabled(document_->canReopen());
  // Matched to kAskableEncodings by index, so both lists must keep the same order and length.
  const QString labels[] = {QStringLiteral("UTF-8"),   QStringLiteral("Shift_JIS (CP932)"),
                            QStringLiteral("EUC-JP"),  QStringLiteral("ISO-2022-JP"),
                            QStringLiteral("GB18030"), QStringLiteral("Big5"),
                            QStringLiteral("EUC-KR"),  QStringLiteral("UTF-16")};
  for (size_t i = 0; i < std::size(platform::kAskableEncodings); ++i) {
    const platform::TextEncoding encoding = platform::kAskableEncodings[i];
    QAction* action = reopen->addAction(labels[i]);
    action->setCheckable(true);
    // Compared by family name, so encodings of the same family tick the same entry.
    action->setChecked(platform::encodingFamilyName(encoding) ==
                       platform::encodingFamilyName(document_->encoding()));
    connect(action, &QAction::triggered, this, [this, encoding] { mnuReopenIn_Click(encoding); });
  }
  return menu;
}

void TextWindow::text1_ContextMenu(const QPoint& at) {
  QMenu* menu = createContextMenu();
  menu->setAttribute(Qt::WA_DeleteOnClose);
  // popup returns at once, which is why the menu has to delete itself. The position comes in the
  // viewport's coordinates, not the box's.
  menu->popup(text1->viewport()->mapToGlobal(at));
}

void TextWindow::text1_Change() {
  // The box says "changed" also for an input method's composition, which lives outside
  // the text until it is committed, and for changes of format: the document weighs the
  // words only.
  document_->wordsChanged(text());
}

// True means the key is used up and the box does not get it. The keypad flag is masked out so that
// keypad keys count as well, and the Ctrl+Shift pair is tested first because the check for Ctrl
// alone would turn it away.
bool TextWindow::text1_KeyDown(int key, Qt::KeyboardModifiers modifiers) {
  if ((modifiers & ~Qt::KeypadModifier) == (Qt::ControlModifier | Qt::ShiftModifier) &&
      (key == Qt::Key_Left || key == Qt::Key_Right)) {
    // The argument says how much earlier: Left passes 100, Right passes -100, which is later.
    nudgeTiming(key == Qt::Key_Left ? kNudgeMs : -kNudgeMs);
    return true;  // the box's own would select a word
  }
  if ((modifiers & ~Qt::KeypadModifier) != Qt::ControlModifier) return false;
  if (key == Qt::Key_S) {
    document_->saveOnRequest();
    return false;
  }
  if (key == Qt::Key_A) {
    toggleSelectAll();
    return true;  // the box's own select-all would undo the toggle
  }
  if (key == Qt::Key_T) {
    stampCaretLine();
    return true;
  }
  if (key == Qt::Key_G) {
    playFromCaretLine();
    return true;
  }
  return false;
}

void TextWindow::stampCaretLine() {
  // A lead that is no number counts as 0; -5 also becomes 0 and 12000 becomes 9999.
  const std::optional<long long> lead = platform::toWholeNumber(program_.options.StampLead);
  // Never a stamp after the moment heard, nor further before it than the box can show.
  const qint64 leadMs = std::clamp<long long>(lead.value_or(0), 0, kMostStampLeadMs);
  applyTimingEdit(follower_->caretLineStamp(leadMs), &TimedLineFollower::stamp,
                  QStringLiteral("時刻を入れると"), QStringLiteral("入れられません。"));
}

void TextWindow::nudgeTiming(qint64 earlierMs) {
  applyTimingEdit(follower_->timingNudge(earlierMs), &TimedLineFollower::nudge,
                  QStringLiteral("時刻をずらすと"), QStringLiteral("ずらせません。"));
}

// Tries the edit on a copy of the text first, and lets the follower change the box only if the
// result fits the limit. The member pointer chooses between stamp and nudge, and the two strings
// word the message for a refusal. No edit to make gives a beep.
void TextWindow::applyTimingEdit(const std::optional<TimedLineFollower::TimingEdit>& edit,
                                 void (TimedLineFollower::*apply)(const TimedLineFollower::TimingEdit&),
                                 const QString& doing, const QString& refused) {
  if (!edit) {
    program_.dialogs().beep();
    return;
  }
  QString edited = text();
  // The edit's positions hold for this copy because text() keeps the length of the box's text.
  edited.replace(edit->from, edit->length, edit->text);
  if (document_->fitsTheLimit(edited, doing, refused)) (follower_->*apply)(*edit);
}

void TextWindow::playFromCaretLine() {
  // A line for which the follower has no time gives a beep, and playing goes on as it was.
  const std::optional<qint64> at = follower_->caretLineTime();
  if (!at) {
    program_.dialogs().beep();
    return;
  }
  emit program_.companionSignals().playFromRequested(*at);
}

void TextWindow::toggleSelectAll() {
  QTextCursor cursor = text1->textCursor();
  if (selectAllOn_) {
    // The text may have become shorter since the selection was saved, so both ends are held within
    // it.
    const int last = text1->document()->characterCount() - 1;
    cursor.setPosition(std::min(savedAnchor_, last));
    cursor.setPosition(std::min(savedPosition_, last), QTextCursor::KeepAnchor);
    selectAllOn_ = false;
  } else {
    // Anchor and position are kept apart so that a selection made backwards comes back with its
    // caret at the same end.
    savedAnchor_ = cursor.anchor();
    savedPosition_ = cursor.position();
    cursor.select(QTextCursor::Document);
    selectAllOn_ = true;
  }
  text1->setTextCursor(cursor);
}

bool TextWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == text1 && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (text1_KeyDown(key->key(), key->modifiers())) return true;
  }
  return Form::eventFilter(watched, event);
}

void TextWindow::Form_Resize() {
  const double boxWidth = Width() - frameWidth_;
  const double boxHeight = Height() - frameHeight_;
  // Width and height are set one by one, so an extent too small for one leaves the box's old size
  // on that axis and still adjusts the other. At 15 twips a pixel the height stops following at 20
  // pixels.
  if (boxWidth > 0) text1->resize(platform::twipsToPixelsX(boxWidth), text1->height());
  if (boxHeight > 300) text1->resize(text1->width(), platform::twipsToPixelsY(boxHeight));
}

void TextWindow::Form_Activate() {
  // An activation that arrives while the window is hidden must not make it the last companion
  // window.
  if (!isVisible()) return;
  program_.LastCompanionWindow = kFormName();
  emit program_.companionSignals().textWindowInFront(true);
}

void TextWindow::Form_Unload(bool& cancel) {
  // The place is saved before the user is asked about unsaved text, so it is kept whatever the
  // answer.
  saveCompanionPlace(program_, keys::kTxtList, recordedPlacement(), program_.CurrentTextPath);
  ConfirmSaveText();
  emit program_.companionSignals().textWindowInFront(false);
  cancel = true;
}

}  // namespace sonelka

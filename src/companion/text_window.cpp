#include "companion/text_window.h"

#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextDocument>
#include <algorithm>
#include <utility>

#include "companion/companion_place.h"
#include "companion/text_encoding_memory.h"
#include "companion/text_recovery.h"
#include "companion/timed_line_follower.h"
#include "platform/files/file_system.h"
#include "platform/files/native_path.h"
#include "platform/files/numeric_text.h"
#include "platform/files/user_file.h"
#include "platform/toolkit/design_font.h"
#include "platform/toolkit/position_bar.h"
#include "platform/toolkit/screen_metrics.h"
#include "playlist/drop_intake.h"  // upward: a file dropped here goes to the playlist's intake
#include "program/program.h"
#include "program/setting_keys.h"
#include "program/track_formats.h"

namespace sonelka {

namespace {

constexpr long long kLargestPointSize = 1638;  // what a font size can still hold
constexpr long long kMostStampLeadMs = 9999;
// What Ctrl+Shift+Left/Right move a timed text's timing by.
constexpr qint64 kNudgeMs = 100;
// Characters of the shortest track extension with its dot.
constexpr int kExtensionLength = 4;

bool onlySpaces(const QString& text) {
  return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c == u' '; });
}

}  // namespace

TextWindow::TextWindow(Program& program) : Form(program.forms(), kFormName()), program_(program) {
  setStyleSheet(QStringLiteral("#Txtlist { background-color: #C0C0C0; }"));
  text1 = new QPlainTextEdit(this);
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
  connect(text1, &QPlainTextEdit::textChanged, this, &TextWindow::text1_Change);
  text1->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(text1, &QPlainTextEdit::customContextMenuRequested, this, &TextWindow::text1_ContextMenu);
  follower_ = new TimedLineFollower(*text1, program.transport(), this);
}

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
  QString raw = text1->document()->toRawText();
  // Blocks are kept apart by paragraph separators, Shift+Enter makes a line separator.
  raw.replace(QChar::ParagraphSeparator, u'\n');
  raw.replace(QChar::LineSeparator, u'\n');
  return raw;
}

void TextWindow::putText(const QString& text) { text1->setPlainText(text); }

void TextWindow::startNewFile() {
  saved_ = CompanionText();
  fileIdentity_ = {};
  unreadable_ = false;
}

void TextWindow::Form_Load() {
  frameWidth_ = Width() - platform::pixelsToTwipsX(text1->width());
  frameHeight_ = Height() - platform::pixelsToTwipsY(text1->height());
  loadCompanionPlace(program_, *this, keys::kTxtList, program_.CurrentTextPath);
  recordPlacement();
  connect(&program_.optionSignals(), &OptionSignals::textFontChanged, this,
          &TextWindow::Options_TextFontChanged);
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

void TextWindow::showNoText(const QString& caption) {
  putText(QString());
  setWindowTitle(caption);
  program_.TextModified = false;
  startNewFile();
  follower_->followOpenTrack();
}

void TextWindow::LoadCompanionText() {
  loadCompanionTextIn(RememberedTextEncoding(program_, program_.CurrentTextPath));
}

void TextWindow::loadCompanionTextIn(std::optional<platform::TextEncoding> asked) {
  const QString name = platform::displayPath(platform::fileNamePart(program_.CurrentTextPath));
  const std::optional<platform::FileHead> file =
      platform::readUserFileHead(program_.CurrentTextPath, kCompanionTextHeadBytes);
  if (!file) {
    program_.TextTooLarge = false;
    showNoText(name + QStringLiteral("（読み込めません）"));
    unreadable_ = true;
    return;
  }
  const CompanionText loaded = companionTextFromFile(file->bytes, file->size, asked);
  setWindowTitle(name);
  program_.TextTooLarge = loaded.tooLarge;
  unreadable_ = false;
  selectAllOn_ = false;
  putText(loaded.text);
  saved_ = loaded;
  saved_.text = text();
  fileIdentity_ = file->identity;
  ClearModifiedMarker();
  program_.TextModified = false;
  follower_->followOpenTrack();
}

bool TextWindow::SaveCompanionText() {
  platform::Dialogs& dialogs = program_.dialogs();
  const QString& path = program_.CurrentTextPath;
  const QString shownPath = platform::displayPath(path);
  if (path.isEmpty()) {
    dialogs.messageBox(
        QStringLiteral("曲が読み込まれていないため、このテキストを保存するファイルがありません。"),
        platform::MsgButtons::Ok, platform::MsgIcon::Warning);
    return false;
  }
  if (unreadable_) {
    dialogs.messageBox(
        QStringLiteral("「") + shownPath + QStringLiteral("」は読み込めなかったため、上書きしません。"),
        platform::MsgButtons::Ok, platform::MsgIcon::Warning);
    return false;
  }
  const std::optional<SaveForm> form = formToSave(text());
  if (!form) return false;
  const QString failure = platform::replaceUserFile(path, form->bytes, fileIdentity_);
  if (!failure.isEmpty()) {
    dialogs.messageBox(
        QStringLiteral("「") + shownPath + QStringLiteral("」を保存できませんでした。\n") + failure,
        platform::MsgButtons::Ok, platform::MsgIcon::Warning);
    return false;
  }
  if (form->encoding != saved_.encoding && !form->userAsked) {
    dialogs.messageBox(QStringLiteral("「") + platform::fileNamePart(shownPath) + QStringLiteral("」には ") +
                           platform::encodingName(saved_.encoding) +
                           QStringLiteral(" で書けない文字があるため、UTF-8 で保存しました。"),
                       platform::MsgButtons::Ok, platform::MsgIcon::Information);
  }
  // A text read in an encoding the user asked for is read in the one it now has.
  if (form->encoding != saved_.encoding && RememberedTextEncoding(program_, path))
    RememberTextEncoding(program_, path, form->encoding);
  saved_.encoding = form->encoding;
  saved_.text = text();
  saved_.unchangedBytes = form->bytes;
  ClearModifiedMarker();
  return true;
}

std::optional<TextWindow::SaveForm> TextWindow::formToSave(const QString& content) {
  bool lossless = true;
  QByteArray bytes = bytesToSave(saved_, content, saved_.encoding, &lossless);
  if (lossless || saved_.encoding == platform::TextEncoding::Utf8 ||
      saved_.encoding == platform::TextEncoding::Utf8WithBom) {
    return SaveForm{bytes, saved_.encoding, false};
  }
  const bool ask = platform::holdsKeptBytes(content);
  if (ask) {
    // Bytes of another encoding cannot stand in a UTF-8 file; they go only on the user's word.
    const QString name = platform::displayPath(platform::fileNamePart(program_.CurrentTextPath));
    const QString question = QStringLiteral("「") + name + QStringLiteral("」には ") +
                             platform::encodingName(saved_.encoding) +
                             QStringLiteral(
                                 " で書けない文字があるため UTF-8 で保存しますが、読み取れなかったバイトは"
                                 " UTF-8 では残せません。それらを除いて保存しますか");
    if (program_.dialogs().messageBox(question, platform::MsgButtons::YesNo, platform::MsgIcon::Warning) !=
        platform::MsgAnswer::Yes) {
      return std::nullopt;
    }
    const int caret = text1->textCursor().position();
    putText(platform::withoutKeptBytes(content));
    QTextCursor cursor = text1->textCursor();
    cursor.setPosition(std::min(caret, text1->document()->characterCount() - 1));
    text1->setTextCursor(cursor);
  }
  return SaveForm{bytesToSave(saved_, text(), platform::TextEncoding::Utf8), platform::TextEncoding::Utf8,
                  ask};
}

QByteArray TextWindow::bytesASaveWrites(const QString& content) const {
  bool lossless = true;
  const QByteArray bytes = bytesToSave(saved_, content, saved_.encoding, &lossless);
  return lossless ? bytes : bytesToSave(saved_, content, platform::TextEncoding::Utf8);
}

void TextWindow::ConfirmSaveText() {
  // One question, one answer: what would ask while it is up waits (AfterSaveQuestion).
  if (program_.SaveQuestionOpen) return;
  if (!program_.IsFormVisible(keys::kTxtList) || !program_.TextModified) return;
  program_.SaveQuestionOpen = true;
  bool saved = false;
  if (program_.TextTooLarge) {
    const QString name = platform::displayPath(platform::fileNamePart(program_.CurrentTextPath));
    if (!program_.Unattended)
      program_.dialogs().messageBox(QStringLiteral("「") + name + QStringLiteral("」は ") +
                                        QString::number(kCompanionTextLimit) +
                                        QStringLiteral(" バイトを超えるため、変更を保存できません。"),
                                    platform::MsgButtons::Ok, platform::MsgIcon::Warning);
  } else {
    // A failed save asks again, so the words are only dropped on the user's own No.
    while (!program_.Unattended &&
           program_.dialogs().messageBox(QStringLiteral("保存しますか"), platform::MsgButtons::YesNo) ==
               platform::MsgAnswer::Yes) {
      if (SaveCompanionText()) {
        saved = true;
        program_.dialogs().messageBox(QStringLiteral("保存しました"));
        break;
      }
    }
  }
  // Nobody can answer once the desktop ends the program, also when it does so while a
  // box is up: keep the words, and tell the user next time.
  if (program_.Unattended && !saved) KeepRecoveryCopy(program_, bytesASaveWrites(text()));
  program_.TextModified = false;
  program_.SaveQuestionOpen = false;
  emit program_.companionSignals().saveQuestionAnswered();
}

QMenu* TextWindow::createContextMenu() {
  QMenu* menu = text1->createStandardContextMenu();
  menu->addSeparator();
  QMenu* reopen = menu->addMenu(QStringLiteral("文字コードを指定して開き直す"));
  // Only a file that was read can be read again.
  reopen->setEnabled(!program_.CurrentTextPath.isEmpty() && fileIdentity_.exists && !unreadable_);
  const QString labels[] = {QStringLiteral("UTF-8"),   QStringLiteral("Shift_JIS (CP932)"),
                            QStringLiteral("EUC-JP"),  QStringLiteral("ISO-2022-JP"),
                            QStringLiteral("GB18030"), QStringLiteral("Big5"),
                            QStringLiteral("EUC-KR"),  QStringLiteral("UTF-16")};
  for (size_t i = 0; i < std::size(platform::kAskableEncodings); ++i) {
    const platform::TextEncoding encoding = platform::kAskableEncodings[i];
    QAction* action = reopen->addAction(labels[i]);
    action->setCheckable(true);
    action->setChecked(platform::encodingFamilyName(encoding) ==
                       platform::encodingFamilyName(saved_.encoding));
    connect(action, &QAction::triggered, this, [this, encoding] { mnuReopenIn_Click(encoding); });
  }
  return menu;
}

void TextWindow::text1_ContextMenu(const QPoint& at) {
  QMenu* menu = createContextMenu();
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(text1->viewport()->mapToGlobal(at));
}

void TextWindow::mnuReopenIn_Click(platform::TextEncoding encoding) {
  if (program_.TextModified &&
      program_.dialogs().messageBox(
          QStringLiteral("変更を破棄して、") + platform::encodingFamilyName(encoding) +
              QStringLiteral(" で開き直しますか"),
          platform::MsgButtons::YesNo, platform::MsgIcon::Question) != platform::MsgAnswer::Yes) {
    return;
  }
  RememberTextEncoding(program_, program_.CurrentTextPath, encoding);
  loadCompanionTextIn(encoding);
}

void TextWindow::SetModifiedMarker() { setWindowTitle(withModifiedMarker(windowTitle())); }

void TextWindow::ClearModifiedMarker() { setWindowTitle(withoutModifiedMarker(windowTitle())); }

void TextWindow::text1_Change() {
  // The box says "changed" also for an input method's composition, which lives outside
  // the text until it is committed, and for changes of format: only the words count.
  QString words = text();
  if (words == wordsAtLastChange_) return;
  wordsAtLastChange_ = std::move(words);
  // Back to exactly the file's text (undone, say): nothing is left to save.
  if (wordsAtLastChange_ == saved_.text) {
    program_.TextModified = false;
    ClearModifiedMarker();
    return;
  }
  program_.TextModified = true;
  const QString& track = program_.CurrentWavePath;
  if (program_.CurrentTextPath.isEmpty() && track.size() >= kExtensionLength && !onlySpaces(text())) {
    program_.TextTooLarge = false;
    program_.CurrentTextPath = trackBasePath(track) + QStringLiteral(".TXT");
    startNewFile();
  }
  SetModifiedMarker();
}

bool TextWindow::text1_KeyDown(int key, Qt::KeyboardModifiers modifiers) {
  if ((modifiers & ~Qt::KeypadModifier) == (Qt::ControlModifier | Qt::ShiftModifier) &&
      (key == Qt::Key_Left || key == Qt::Key_Right)) {
    nudgeTiming(key == Qt::Key_Left ? kNudgeMs : -kNudgeMs);
    return true;  // the box's own would select a word
  }
  if ((modifiers & ~Qt::KeypadModifier) != Qt::ControlModifier) return false;
  if (key == Qt::Key_S) {
    if (!program_.TextTooLarge && SaveCompanionText()) program_.TextModified = false;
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

void TextWindow::applyTimingEdit(const std::optional<TimedLineFollower::TimingEdit>& edit,
                                 void (TimedLineFollower::*apply)(const TimedLineFollower::TimingEdit&),
                                 const QString& doing, const QString& refused) {
  if (!edit) {
    program_.dialogs().beep();
    return;
  }
  if (fitsTheLimit(*edit, doing, refused)) (follower_->*apply)(*edit);
}

bool TextWindow::fitsTheLimit(const TimedLineFollower::TimingEdit& edit, const QString& doing,
                              const QString& refused) {
  QString edited = text();
  edited.replace(edit.from, edit.length, edit.text);
  // The next load would cut what passes the limit.
  if (bytesASaveWrites(edited).size() <= kCompanionTextLimit) return true;
  program_.dialogs().messageBox(doing + QStringLiteral("「") +
                                    platform::displayPath(platform::fileNamePart(program_.CurrentTextPath)) +
                                    QStringLiteral("」が ") + QString::number(kCompanionTextLimit) +
                                    QStringLiteral(" バイトを超えるため、") + refused,
                                platform::MsgButtons::Ok, platform::MsgIcon::Warning);
  return false;
}

void TextWindow::playFromCaretLine() {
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
    const int last = text1->document()->characterCount() - 1;
    cursor.setPosition(std::min(savedAnchor_, last));
    cursor.setPosition(std::min(savedPosition_, last), QTextCursor::KeepAnchor);
    selectAllOn_ = false;
  } else {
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
  if (boxWidth > 0) text1->resize(platform::twipsToPixelsX(boxWidth), text1->height());
  if (boxHeight > 300) text1->resize(text1->width(), platform::twipsToPixelsY(boxHeight));
}

void TextWindow::Form_Activate() {
  if (!isVisible()) return;
  program_.LastCompanionWindow = kFormName();
  emit program_.companionSignals().textWindowInFront(true);
}

void TextWindow::Form_Unload(bool& cancel) {
  saveCompanionPlace(program_, keys::kTxtList, recordedPlacement(), program_.CurrentTextPath);
  ConfirmSaveText();
  emit program_.companionSignals().textWindowInFront(false);
  cancel = true;
}

}  // namespace sonelka

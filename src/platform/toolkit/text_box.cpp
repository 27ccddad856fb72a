/*
 * Passes what the user enters through enterCharacter(), which raises KeyPress and acts on the code
 * the handler leaves. The event handlers catch typing, input-method commits and pastes before
 * QLineEdit can insert them, and enterText() splits longer text into characters. Other keys and
 * events keep QLineEdit's own handling.
 */
#include "platform/toolkit/text_box.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <algorithm>

namespace sonelka::platform {

TextBox::TextBox(QWidget* parent) : QLineEdit(parent) {
  // A drop would bypass KeyPress.
  setAcceptDrops(false);
}

// selectionStart() is -1 without a selection, so the caret's place is given instead.
int TextBox::SelStart() const { return hasSelectedText() ? selectionStart() : cursorPosition(); }

int TextBox::SelLength() const { return hasSelectedText() ? selectionLength() : 0; }

void TextBox::setSel(int start, int length) {
  const auto size = static_cast<int>(text().size());
  // start is clamped first so that size - start cannot be negative. In a text of 5, setSel(3, 10)
  // selects the last 2 characters.
  start = std::clamp(start, 0, size);
  length = std::clamp(length, 0, size - start);
  if (length == 0) {
    setCursorPosition(start);
  } else {
    setSelection(start, length);
  }
}

void TextBox::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Paste)) {
    pasteFromClipboard();
    return;
  }
  switch (event->key()) {
    case Qt::Key_Backspace:
      enterCharacter(kBackspace);
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      enterCharacter(kEnter);
      // The line edit passes Enter on, so the window's default button still gets it.
      QLineEdit::keyPressEvent(event);
      return;
    default:
      break;
  }
  const QString text = event->text();
  if (!text.isEmpty() && text.front().isPrint()) {
    // Printable text never reaches the line edit directly; with a command modifier it
    // is a shortcut for the window, not a character.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
      event->ignore();
    } else {
      enterText(text);
    }
    return;
  }
  // Keys with no text or only a control character, such as the arrows, end up here.
  QLineEdit::keyPressEvent(event);
}

void TextBox::inputMethodEvent(QInputMethodEvent* event) {
  if (event->commitString().isEmpty()) {
    QLineEdit::inputMethodEvent(event);
    return;
  }
  // The unfinished composition is taken out first, so that the committed characters go into the
  // plain text. What is still being composed is put back afterwards, without the commit string.
  QInputMethodEvent clearPreedit;
  QLineEdit::inputMethodEvent(&clearPreedit);
  enterText(event->commitString());
  QInputMethodEvent preedit(event->preeditString(), event->attributes());
  QLineEdit::inputMethodEvent(&preedit);
}

void TextBox::mouseReleaseEvent(QMouseEvent* event) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (event->button() == Qt::MiddleButton && clipboard->supportsSelection()) {
    // With nothing selected, the text is inserted and replaces no marked characters.
    deselect();
    enterText(clipboard->text(QClipboard::Selection));
    return;
  }
  QLineEdit::mouseReleaseEvent(event);
}

void TextBox::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = createStandardContextMenu();
  // The standard menu's Paste is known only by its caption (translated the same way).
  for (QAction* action : menu->actions()) {
    if (!action->text().startsWith(QLineEdit::tr("&Paste"))) continue;
    // If the line edit's own paste stayed connected, the text would go in a second time, without
    // KeyPress.
    action->disconnect(this);
    connect(action, &QAction::triggered, this, &TextBox::pasteFromClipboard);
  }
  // popup() returns at once, so the menu has to delete itself when it closes.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(event->globalPos());
}

void TextBox::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason) {
    emit LostFocus();
  }
}

void TextBox::pasteFromClipboard() { enterText(QGuiApplication::clipboard()->text()); }

void TextBox::enterText(const QString& text) {
  // Split by code point, so that a surrogate pair raises one KeyPress with its full code.
  for (const char32_t character : text.toUcs4()) {
    if (!enterCharacter(character)) return;
  }
}

bool TextBox::enterCharacter(char32_t character) {
  int key = static_cast<int>(character);
  // The handler changes key through the reference, so it must be connected directly and have
  // finished when emit returns.
  emit KeyPress(key);
  if (key == 0) return false;
  if (key == kBackspace) {
    backspace();
    return true;
  }
  if (key == kEnter) return true;  // a single line takes no line break
  const auto code = static_cast<char32_t>(key);
  // Line feed and tab are not printable, so a paste stops there: "ab", line feed, "cd" enters only
  // "ab".
  if (!QChar::isPrint(code)) return false;
  const QString entered = QString::fromUcs4(&code, 1);
  // The selection is subtracted because insert() replaces it: with a limit of 10, a full text with
  // 3 selected comes to 10 - 3 + 1 = 8 and fits. Lengths are in UTF-16 units, so a surrogate pair
  // counts as 2.
  if (maxLength_ > 0 && text().size() - SelLength() + entered.size() > maxLength_) return false;
  insert(entered);
  return true;
}

}  // namespace sonelka::platform

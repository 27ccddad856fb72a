#include "companion/text_window.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "app/program.h"
#include "platform/numeric_text.h"

namespace sonelka {

namespace {
constexpr long long kLargestPointSize = 1638;  // what a font size can still hold
}

TextWindow::TextWindow(Program& program) : Form(program.forms(), kFormName()), program_(program) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  text1 = new QPlainTextEdit(this);
  text1->setObjectName(QStringLiteral("text1"));
  layout->addWidget(text1);
  resize(480, 360);
}

void TextWindow::applyTextFont(const QString& name, const QString& sizeText) {
  QFont font = text1->font();
  if (!name.trimmed().isEmpty()) font.setFamily(name.trimmed());
  const std::optional<long long> size = platform::toWholeNumber(sizeText);
  if (size && *size > 0 && *size <= kLargestPointSize) font.setPointSize(static_cast<int>(*size));
  text1->setFont(font);
}

void TextWindow::Form_Unload(bool& cancel) { cancel = true; }

}  // namespace sonelka

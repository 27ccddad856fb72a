/*
 * Builds a small modal window of three centred labels over one button, and fills it in two steps.
 * The constructor makes the widgets with provisional texts; Form_Load then replaces the window
 * title, program title and version with the running program's own facts and fixes the size to suit
 * them. The description is final from the start. Clicking the button unloads the window.
 */
#include "options/version_window.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/files/program_facts.h"
#include "platform/toolkit/design_font.h"
#include "platform/toolkit/screen_metrics.h"
#include "program/program.h"

namespace sonelka {

namespace {

// In twips, 1440 to the inch: at 96 dpi, 5730 by 2400 is 382 by 160 pixels. Form_Load takes the
// larger value in each direction, so a size hint of 400 by 150 would give 400 by 160.
constexpr double kDesignWidth = 5730;
constexpr double kDesignHeight = 2400;

// The label belongs to its parent, which deletes it; the window's pointers own nothing.
QLabel* centredLabel(const QString& name, const QString& text, const QFont& font, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setAlignment(Qt::AlignCenter);
  label->setFont(font);
  return label;
}

}  // namespace

VersionWindow::VersionWindow(Program& program)
    : Form(program.forms(), kFormName(),
           Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setWindowTitle(QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報"));
  const QFont gothic = platform::designFont(QStringLiteral("ＭＳ Ｐゴシック"), 12);
  lblTitle = centredLabel(QStringLiteral("lblTitle"), QStringLiteral("ｱﾌﾟﾘｹｰｼｮﾝ ﾀｲﾄﾙ"),
                          platform::designFont(QStringLiteral("ＭＳ 明朝"), 15.75), this);
  lblVersion = centredLabel(QStringLiteral("lblVersion"), QStringLiteral("ﾊﾞｰｼﾞｮﾝ"), gothic, this);
  lblDescription =
      centredLabel(QStringLiteral("lblDescription"),
                   QStringLiteral("テキスト・画像\u3000連携表示\u3000ＷＡＶＥプレーヤー"), gothic, this);
  cmdOK = new QPushButton(QStringLiteral("OK"), this);
  cmdOK->setObjectName(QStringLiteral("cmdOK"));

  auto* page = new QVBoxLayout(this);
  page->addWidget(lblTitle);
  page->addWidget(lblVersion);
  page->addWidget(lblDescription);
  page->addWidget(cmdOK, 0, Qt::AlignHCenter);

  // One button serves as both default and cancel button, so accepting and dismissing take the same
  // path.
  setDefaultButton(cmdOK);
  setCancelButton(cmdOK);
  connect(cmdOK, &QPushButton::clicked, this, &VersionWindow::cmdOK_Click);
}

void VersionWindow::Form_Load() {
  const platform::ProgramVersion version = platform::programVersion();
  setWindowTitle(platform::programTitle() + QStringLiteral("のﾊﾞｰｼﾞｮﾝ情報"));
  lblVersion->setText(
      QStringLiteral("ﾊﾞｰｼﾞｮﾝ %1.%2.%3").arg(version.major).arg(version.minor).arg(version.revision));
  // The last text to change: the size hint taken next has to measure the final texts, not the
  // provisional ones.
  lblTitle->setText(platform::programTitle());
  // The design size, or more where the installed fonts need it.
  setFixedSize(sizeHint().expandedTo(
      QSize(platform::twipsToPixelsX(kDesignWidth), platform::twipsToPixelsY(kDesignHeight))));
}

void VersionWindow::cmdOK_Click() { unload(); }

}  // namespace sonelka

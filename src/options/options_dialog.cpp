#include "options/options_dialog.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/program.h"
#include "options/option_store.h"
#include "platform/numeric_text.h"
#include "platform/program_facts.h"
#include "playback/player_window.h"

namespace sonelka {

namespace {

const QString kDefaultFontName = QStringLiteral("ＭＳ 明朝");
const QStringList kFontSizes = {
    QStringLiteral("8"),  QStringLiteral("9"),  QStringLiteral("10"), QStringLiteral("11"),
    QStringLiteral("12"), QStringLiteral("14"), QStringLiteral("16"), QStringLiteral("18"),
    QStringLiteral("20"), QStringLiteral("22"), QStringLiteral("24"), QStringLiteral("26"),
    QStringLiteral("28"), QStringLiteral("36"), QStringLiteral("48"), QStringLiteral("72")};
constexpr int kDefaultFontSizeIndex = 5;  // "14"

QRadioButton* radio(const QString& name, const QString& caption, QWidget* parent) {
  auto* button = new QRadioButton(caption, parent);
  button->setObjectName(name);
  return button;
}

QGroupBox* yesNoFrame(const QString& name, const QString& caption, QRadioButton*& yes,
                      const QString& yesName, QRadioButton*& no, const QString& noName,
                      QWidget* parent) {
  auto* frame = new QGroupBox(caption, parent);
  frame->setObjectName(name);
  auto* row = new QHBoxLayout(frame);
  yes = radio(yesName, QStringLiteral("する"), frame);
  no = radio(noName, QStringLiteral("しない"), frame);
  row->addWidget(yes);
  row->addWidget(no);
  return frame;
}

QLineEdit* numberBox(const QString& name, const QString& text, QWidget* parent) {
  auto* box = new QLineEdit(text, parent);
  box->setObjectName(name);
  box->setAlignment(Qt::AlignRight);
  box->setFont(QFont(QStringLiteral("ＭＳ ゴシック"), 12));
  box->setFixedWidth(48);
  return box;
}

}  // namespace

const std::array<QString, 9>& OptionsDialog::popupPositionNames() {
  static const std::array<QString, 9> names = {
      QStringLiteral("OPT_PopupWaveStart_Pos_LeftTop"),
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

OptionsDialog::OptionsDialog(Program& program)
    : Form(program.forms(), kFormName(),
           Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      program_(program) {
  setWindowTitle(QStringLiteral("Option"));
  buildLayout();
}

void OptionsDialog::buildLayout() {
  auto* page = new QVBoxLayout(this);

  auto* popupFrame = new QGroupBox(QStringLiteral("演奏時に曲名を画面最前面に表示"), this);
  popupFrame->setObjectName(QStringLiteral("FRM_PopupWaveStart"));
  auto* popupRow = new QHBoxLayout(popupFrame);
  auto* popupColumn = new QVBoxLayout;
  popupColumn->addWidget(yesNoFrame(QStringLiteral("PopupWaveStart_YesNo"), QStringLiteral("表示"),
                                    OPT_PopupWaveStart_YES, QStringLiteral("OPT_PopupWaveStart_YES"),
                                    OPT_PopupWaveStart_NO, QStringLiteral("OPT_PopupWaveStart_NO"),
                                    popupFrame));
  auto* secondsRow = new QHBoxLayout;
  auto* secondsLabel = new QLabel(QStringLiteral("表示秒数"), popupFrame);
  secondsLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  TXT_PopupWaveStart_Sec = numberBox(QStringLiteral("TXT_PopupWaveStart_Sec"), QStringLiteral("2"), popupFrame);
  secondsRow->addWidget(secondsLabel);
  secondsRow->addWidget(TXT_PopupWaveStart_Sec);
  popupColumn->addLayout(secondsRow);
  popupRow->addLayout(popupColumn);

  auto* positionFrame = new QGroupBox(QStringLiteral("表示位置"), popupFrame);
  positionFrame->setObjectName(QStringLiteral("FRM_PopupWaveStart_POS"));
  auto* grid = new QGridLayout(positionFrame);
  const QString captions[9] = {QStringLiteral("左上"), QStringLiteral("上"),   QStringLiteral("右上"),
                               QStringLiteral("左"),   QStringLiteral("中央"), QStringLiteral("右"),
                               QStringLiteral("左下"), QStringLiteral("下"),   QStringLiteral("右下")};
  for (int i = 0; i < 9; ++i) {
    OPT_PopupWaveStart_Pos[i] = radio(popupPositionNames()[i], captions[i], positionFrame);
    grid->addWidget(OPT_PopupWaveStart_Pos[i], i / 3, i % 3);
  }
  popupRow->addWidget(positionFrame);
  page->addWidget(popupFrame);

  auto* textFrame = yesNoFrame(QStringLiteral("DRM_TXT"),
                               QStringLiteral("演奏と開始時にテキストファィルを最前面に表示"), OPT_TXT_YES,
                               QStringLiteral("OPT_TXT_YES"), OPT_TXT_NO, QStringLiteral("OPT_TXT_NO"), this);
  auto* fontRow = static_cast<QHBoxLayout*>(textFrame->layout());
  CMB_FONTNAME = new QComboBox(textFrame);
  CMB_FONTNAME->setObjectName(QStringLiteral("CMB_FONTNAME"));
  CMB_FONTSIZE = new QComboBox(textFrame);
  CMB_FONTSIZE->setObjectName(QStringLiteral("CMB_FONTSIZE"));
  CMB_FONTSIZE->setEditable(true);
  fontRow->addWidget(new QLabel(QStringLiteral("Font Name"), textFrame));
  fontRow->addWidget(CMB_FONTNAME, 1);
  fontRow->addWidget(new QLabel(QStringLiteral("Font Size"), textFrame));
  fontRow->addWidget(CMB_FONTSIZE);
  page->addWidget(textFrame);

  page->addWidget(yesNoFrame(QStringLiteral("FRM_GRP"), QStringLiteral("演奏と開始時に画像ファィルを最前面に表示"),
                             OPT_GRP_YES, QStringLiteral("OPT_GRP_YES"), OPT_GRP_NO,
                             QStringLiteral("OPT_GRP_NO"), this));

  auto* volumeFrame = new QGroupBox(QStringLiteral("ボリュームコントロール制御"), this);
  volumeFrame->setObjectName(QStringLiteral("FRM_VOLUME_CONTROL"));
  auto* volumeRow = new QHBoxLayout(volumeFrame);
  OPT_VOLUME_USE = radio(QStringLiteral("OPT_VOLUME_USE"), QStringLiteral("する (ﾏｽﾀｰ/主ﾎﾞﾘｭｰﾑ)"), volumeFrame);
  OPT_VOLUME_WAVE_USE = radio(QStringLiteral("OPT_VOLUME_WAVE_USE"), QStringLiteral("する (WAVEﾎﾞﾘｭｰﾑ)"), volumeFrame);
  OPT_VOLUME_NOTUSE = radio(QStringLiteral("OPT_VOLUME_NOTUSE"), QStringLiteral("しない"), volumeFrame);
  volumeRow->addWidget(OPT_VOLUME_USE);
  volumeRow->addWidget(OPT_VOLUME_WAVE_USE);
  volumeRow->addWidget(OPT_VOLUME_NOTUSE);
  page->addWidget(volumeFrame);

  page->addWidget(yesNoFrame(QStringLiteral("FRM_VOL_Active"), QStringLiteral("ボリュームコントロールを常に手前に表示"),
                             OPT_VOl_Active, QStringLiteral("OPT_VOl_Active"), OPT_VOl_DeActive,
                             QStringLiteral("OPT_VOl_DeActive"), this));
  page->addWidget(yesNoFrame(QStringLiteral("FRM_VOLUME"), QStringLiteral("起動時にボリュームコントロールを表示"),
                             OPT_VOLUME_YES, QStringLiteral("OPT_VOLUME_YES"), OPT_VOLUME_NO,
                             QStringLiteral("OPT_VOLUME_NO"), this));

  auto* bottomRow = new QHBoxLayout;
  auto* historyFrame = new QGroupBox(QStringLiteral("フォルダ履歴"), this);
  historyFrame->setObjectName(QStringLiteral("FRM_DIR_HISTORY"));
  auto* historyRow = new QHBoxLayout(historyFrame);
  TXT_DIR_HISTORY = numberBox(QStringLiteral("TXT_DIR_HISTORY"), QStringLiteral("64"), historyFrame);
  historyRow->addWidget(TXT_DIR_HISTORY);
  bottomRow->addWidget(historyFrame);
  bottomRow->addStretch();
  CMD_OK = new QPushButton(QStringLiteral("OK"), this);
  CMD_OK->setObjectName(QStringLiteral("CMD_OK"));
  CMD_CAN = new QPushButton(QStringLiteral("Cancel"), this);
  CMD_CAN->setObjectName(QStringLiteral("CMD_CAN"));
  bottomRow->addWidget(CMD_OK);
  bottomRow->addWidget(CMD_CAN);
  page->addLayout(bottomRow);

  // Design values.
  OPT_PopupWaveStart_NO->setChecked(true);
  OPT_PopupWaveStart_Pos[static_cast<int>(PopupPosition::CenterTop)]->setChecked(true);
  OPT_TXT_YES->setChecked(true);
  OPT_GRP_YES->setChecked(true);
  OPT_VOLUME_NOTUSE->setChecked(true);
  OPT_VOl_Active->setChecked(true);
  OPT_VOLUME_NO->setChecked(true);

  connect(CMD_OK, &QPushButton::clicked, this, &OptionsDialog::CMD_OK_Click);
  connect(CMD_CAN, &QPushButton::clicked, this, &OptionsDialog::CMD_CAN_Click);
}

void OptionsDialog::Form_Load() {
  OPT_TXT_YES->setChecked(true);
  OPT_GRP_YES->setChecked(true);

  QStringList families = program_.services().fontFamilies.value_or(QFontDatabase::families());
  std::sort(families.begin(), families.end());
  CMB_FONTNAME->clear();
  CMB_FONTNAME->addItems(families);
  CMB_FONTNAME->setCurrentIndex(static_cast<int>(families.indexOf(kDefaultFontName)));

  CMB_FONTSIZE->clear();
  CMB_FONTSIZE->addItems(kFontSizes);
  CMB_FONTSIZE->setCurrentIndex(kDefaultFontSizeIndex);

  TXT_DIR_HISTORY->setText(QStringLiteral("16"));
  if (program_.settingsFileExists()) {
    LoadOptions(program_);
  } else {
    Save_Option(program_);
  }
  InitialVolumeUse = selectedVolumeMode(program_);
}

void OptionsDialog::Form_Unload(bool& cancel) {
  LoadOptions(program_);
  cancel = true;
}

void OptionsDialog::keyPressEvent(QKeyEvent* event) {
  // OK is both the default and the cancel button: Enter and Esc both press it.
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
      CMD_OK_Click();
      return;
    default:
      Form::keyPressEvent(event);
  }
}

void OptionsDialog::CMD_OK_Click() {
  const auto refuse = [this](QWidget* field, QLineEdit* edit, const QString& message) {
    field->setFocus();
    edit->setSelection(0, static_cast<int>(edit->text().size()));
    program_.dialogs().messageBox(message);
  };
  if (!platform::isNumeric(TXT_PopupWaveStart_Sec->text())) {
    refuse(TXT_PopupWaveStart_Sec, TXT_PopupWaveStart_Sec,
           QStringLiteral("Popup Secant Numetic error (数字を入力して下さい)"));
    return;
  }
  if (!platform::isNumeric(CMB_FONTSIZE->currentText())) {
    refuse(CMB_FONTSIZE, CMB_FONTSIZE->lineEdit(),
           QStringLiteral("Font Size Numetic error (数字を入力して下さい)"));
    return;
  }
  Save_Option(program_);
  if (selectedVolumeMode(program_) != InitialVolumeUse) {
    program_.dialogs().messageBox(QStringLiteral("ボリュームオプションを変えた時は、\r\n\r\n") +
                                  platform::programFileName() +
                                  QStringLiteral("を一端終了させて起動し直して下さい。"));
    program_.form<PlayerWindow>().unload();
    return;
  }
  hide();
}

void OptionsDialog::CMD_CAN_Click() {
  LoadOptions(program_);
  hide();
}

}  // namespace sonelka

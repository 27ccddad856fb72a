/*
 * Builds the options window in code and keeps its controls and the program's live options in step.
 * The constructor lays out the frames, then wires the signals; from then on an edit goes straight
 * into program_.options unless filling_ says the controls are being loaded. Form_Load fills the
 * font lists and reads or creates the settings file, and a show of the hidden window copies the
 * options back into the controls. OK checks two fields, saves and tells listeners what changed,
 * while Cancel and unloading read the settings file again to drop unsaved edits. The small helpers
 * at the top create named widgets but leave their number and spin button fonts for the first show.
 */
#include "options/options_dialog.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/files/numeric_text.h"
#include "platform/files/program_facts.h"
#include "platform/toolkit/design_font.h"
#include "platform/toolkit/screen_metrics.h"
#include "platform/toolkit/text_box.h"
#include "program/options.h"
#include "program/program.h"
#include "program/setting_keys.h"

namespace sonelka {

namespace {

// Kept as text because fillControls looks for the stored size with findText, and because the size
// option itself is a string.
const QStringList kFontSizes = {
    QStringLiteral("8"),  QStringLiteral("9"),  QStringLiteral("10"), QStringLiteral("11"),
    QStringLiteral("12"), QStringLiteral("14"), QStringLiteral("16"), QStringLiteral("18"),
    QStringLiteral("20"), QStringLiteral("22"), QStringLiteral("24"), QStringLiteral("26"),
    QStringLiteral("28"), QStringLiteral("36"), QStringLiteral("48"), QStringLiteral("72")};
constexpr int kStampLeadStep = 10;  // ms a spin button moves the stamping lead
// A frame caption's inset and padding as the style sheet sets them, and a margin after it.
constexpr int kCaptionRoom = 16;
// Both design sizes are in twips, 1440 to the inch. At 96 dpi that is 15 to a pixel, so the design
// is 395 by 350 pixels. The larger of design and layout hint wins in each direction: a hint of 420
// by 340 gives a window of 420 by 350.
constexpr double kDesignWidth = 5925;
constexpr double kDesignHeight = 5250;

// The parent decides which buttons exclude each other: Qt unchecks the other radio buttons with
// the same parent. So each independent choice needs a frame of its own, and the buttons of one
// choice must share one.
QRadioButton* radio(const QString& name, const QString& caption, QWidget* parent) {
  auto* button = new QRadioButton(caption, parent);
  button->setObjectName(name);
  return button;
}

QGroupBox* frame(const QString& name, const QString& caption, QWidget* parent) {
  auto* box = new QGroupBox(caption, parent);
  box->setObjectName(name);
  // Qt names a frame inside a frame by the outer caption.
  box->setAccessibleName(caption);
  return box;
}

// Frames are packed tightly to keep the dialog near its design size.
template <class Layout>
Layout* tightLayout(QWidget* frame) {
  // Passing the frame to the constructor installs the layout on it, so callers can reach it later
  // through frame->layout(). The top margin of 6 leaves room beside the caption, the bottom one is
  // only 1.
  auto* layout = new Layout(frame);
  layout->setContentsMargins(6, 6, 6, 1);
  layout->setSpacing(0);
  return layout;
}

// A frame whose first row is the する / しない pair of a yes/no option.
QGroupBox* yesNoFrame(const QString& name, const QString& caption, QRadioButton*& yes, const QString& yesName,
                      QRadioButton*& no, const QString& noName, QWidget* parent) {
  // The pair gets this box as parent, so its two buttons exclude each other and no others. yes and
  // no are set before the return; followEdits and fillControls use those pointers later. The
  // column layout stays open for further rows, as the font row of the text frame shows.
  QGroupBox* box = frame(name, caption, parent);
  auto* column = tightLayout<QVBoxLayout>(box);
  auto* row = new QHBoxLayout;
  yes = radio(yesName, QStringLiteral("する"), box);
  no = radio(noName, QStringLiteral("しない"), box);
  row->addWidget(yes);
  row->addWidget(no);
  row->addStretch();
  column->addLayout(row);
  return box;
}

// maxLength counts characters, so the default of 2 allows numbers up to 99. The font and width are
// not set here but in fitNumberBox, since measuring would load the font.
platform::TextBox* numberBox(const QString& name, const QString& text, const QString& accessibleName,
                             QWidget* parent, int maxLength = 2) {
  auto* box = new platform::TextBox(parent);
  box->setObjectName(name);
  box->setAccessibleName(accessibleName);
  box->setText(text);
  box->setMaxLengthForTyping(maxLength);
  box->setAlignment(Qt::AlignRight);
  box->setInputMethodHints(Qt::ImhDigitsOnly);
  return box;
}

QPushButton* spinButton(const QString& name, const QString& caption, const QString& accessibleName,
                        QWidget* parent) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(name);
  // The caption is only an arrow, so the accessible name has to say which number the button moves
  // and in which direction.
  button->setAccessibleName(accessibleName);
  return button;
}

void fitNumberBox(platform::TextBox* box) {
  box->setFont(platform::designFont(QStringLiteral("ＭＳ ゴシック"), 12));
  // The box is one digit wider than its longest number, plus 8 pixels for border and padding: a
  // limit of 2 measures three zeros, a limit of 5 measures six. The font must be set first, as the
  // metrics come from it.
  box->setFixedWidth(box->fontMetrics().horizontalAdvance(QString(box->MaxLength() + 1, u'0')) + 8);
}

void fitSpinButton(QPushButton* button) {
  button->setFont(platform::designFont(QStringLiteral("ＭＳ Ｐゴシック"), 8.25));
  const QFontMetrics metrics = button->fontMetrics();
  // Two of these are stacked beside one number box, so they are cut to their arrow: its width plus
  // 8 pixels and the line height plus 2. Without the fixed size a push button would take its
  // style's larger default.
  button->setFixedSize(metrics.horizontalAdvance(button->text()) + 8, metrics.height() + 2);
}

// A number box with its ▲ above its ▼ to the right.
QHBoxLayout* spinField(platform::TextBox* box, QPushButton* up, QPushButton* down) {
  // Only arranges the widgets. They already have their frame as parent, and the returned row gets
  // its owner when the caller adds it to the frame's layout.
  auto* row = new QHBoxLayout;
  row->setSpacing(1);
  auto* buttons = new QVBoxLayout;
  buttons->setSpacing(0);
  buttons->addWidget(up);
  buttons->addWidget(down);
  row->addWidget(box);
  row->addLayout(buttons);
  return row;
}

// The object names of a frame holding one number field with its spin buttons.
struct NumberFrameNames {
  QString frame;
  QString caption;
  QString box;
  // Text the box starts with; fillControls replaces it with the option's value.
  QString text;
  int maxLength;
  QString up;
  QString down;
};

// A frame of its own for a number field; spoken is the field's accessible name.
QGroupBox* numberFrame(const NumberFrameNames& names, const QString& spoken, platform::TextBox*& box,
                       QPushButton*& up, QPushButton*& down, QWidget* parent) {
  // Creates the three widgets with the frame as parent and hands them back through the reference
  // parameters. The spoken name serves the box as it is and the buttons with a suffix, so the
  // three stay tied together for a screen reader.
  QGroupBox* holder = frame(names.frame, names.caption, parent);
  auto* row = tightLayout<QHBoxLayout>(holder);
  box = numberBox(names.box, names.text, spoken, holder, names.maxLength);
  up = spinButton(names.up, QStringLiteral("▲"), spoken + QStringLiteral("を増やす"), holder);
  down = spinButton(names.down, QStringLiteral("▼"), spoken + QStringLiteral("を減らす"), holder);
  row->addLayout(spinField(box, up, down));
  row->addStretch();
  return holder;
}

}  // namespace

// The program is held by reference and must outlive the dialog. Building comes before connecting,
// because connectEvents uses the widget pointers that buildLayout sets, and CMD_OK must exist
// before it is made the default button.
OptionsDialog::OptionsDialog(Program& program)
    : Form(program.forms(), kFormName(),
           Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      program_(program),
      spin_(program.dialogs()) {
  setWindowTitle(QStringLiteral("Option"));
  setFont(platform::designFont(QStringLiteral("ＭＳ Ｐゴシック"), 9));
  // Seven frames fit the design's height only with their captions on their top lines.
  setStyleSheet(
      QStringLiteral("QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin-top: 6px; }"
                     "QGroupBox::title { subcontrol-origin: margin; left: 6px; padding: 0 2px; }"));
  buildLayout();
  connectEvents();
  // Whoever wants the dialog emits the signal; show() then arrives in setVisible, which does the
  // fitting and filling.
  connect(&program.optionSignals(), &OptionSignals::dialogAsked, this, [this] { show(); });
  // OK is both the default and the cancel button; no key presses Cancel.
  setDefaultButton(CMD_OK);
  setCancelButton(CMD_OK);
}

void OptionsDialog::setVisible(bool visible) {
  // Fitting runs once and before the base class shows the window, so the window first appears at
  // its final size.
  if (visible && !fitted_) fitToFaces();
  // Only a change from hidden to visible refills the controls and sets the owner window again. A
  // show request while the dialog is already open leaves both alone.
  if (visible && !isVisible()) {
    fillControls();
    // The player's window name is its settings prefix.
    becomeDialogOf(program_.forms().find(keys::kPlayerPrefix));
  }
  Form::setVisible(visible);
}

// Setting and measuring the faces loads them; the start-up builds this dialog hidden, so
// that waits until it is first shown.
void OptionsDialog::fitToFaces() {
  fitted_ = true;
  // The number boxes and spin buttons get their fonts and fixed sizes first, then the frames their
  // minimum widths. sizeHint() below adds all of these up, so a later change here would not be in
  // the window's fixed size.
  for (platform::TextBox* box : {TXT_PopupWaveStart_Sec, TXT_DIR_HISTORY, TXT_STAMP_LEAD}) fitNumberBox(box);
  for (QPushButton* button :
       {CMD_PopupWaveStart_Sec_SPINUP, CMD_PopupWaveStart_Sec_SPINDOWN, CMD_DIR_HIS_SPINUP,
        CMD_DIR_HIS_SPINDOWN, CMD_STAMP_LEAD_SPINUP, CMD_STAMP_LEAD_SPINDOWN})
    fitSpinButton(button);
  // A styled frame's size leaves its caption out: make room for it, left inset and all.
  for (QGroupBox* holder : findChildren<QGroupBox*>())
    holder->setMinimumWidth(holder->fontMetrics().horizontalAdvance(holder->title()) + kCaptionRoom);
  // The design size, or more where the installed fonts need it.
  setFixedSize(sizeHint().expandedTo(
      QSize(platform::twipsToPixelsX(kDesignWidth), platform::twipsToPixelsY(kDesignHeight))));
}

void OptionsDialog::buildLayout() {
  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(6, 2, 6, 4);
  page->setSpacing(2);

  // The popup frame holds two choices side by side, yes or no and the position. Each sits in an
  // inner frame, so choosing a position does not uncheck the yes/no pair.
  QGroupBox* popupFrame =
      frame(QStringLiteral("FRM_PopupWaveStart"), QStringLiteral("演奏時に曲名を画面最前面に表示"), this);
  auto* popupRow = tightLayout<QHBoxLayout>(popupFrame);
  auto* popupColumn = new QVBoxLayout;
  popupColumn->addWidget(yesNoFrame(QStringLiteral("PopupWaveStart_YesNo"), QStringLiteral("表示"),
                                    OPT_PopupWaveStart_YES, QStringLiteral("OPT_PopupWaveStart_YES"),
                                    OPT_PopupWaveStart_NO, QStringLiteral("OPT_PopupWaveStart_NO"),
                                    popupFrame));
  auto* secondsRow = new QHBoxLayout;
  auto* secondsLabel = new QLabel(QStringLiteral("表示秒数"), popupFrame);
  secondsLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  TXT_PopupWaveStart_Sec = numberBox(QStringLiteral("TXT_PopupWaveStart_Sec"), QStringLiteral("2"),
                                     QStringLiteral("表示秒数"), popupFrame);
  secondsLabel->setBuddy(TXT_PopupWaveStart_Sec);
  CMD_PopupWaveStart_Sec_SPINUP =
      spinButton(QStringLiteral("CMD_PopupWaveStart_Sec_SPINUP"), QStringLiteral("▲"),
                 QStringLiteral("表示秒数を増やす"), popupFrame);
  CMD_PopupWaveStart_Sec_SPINDOWN =
      spinButton(QStringLiteral("CMD_PopupWaveStart_Sec_SPINDOWN"), QStringLiteral("▼"),
                 QStringLiteral("表示秒数を減らす"), popupFrame);
  secondsRow->addWidget(secondsLabel, 1);
  secondsRow->addLayout(
      spinField(TXT_PopupWaveStart_Sec, CMD_PopupWaveStart_Sec_SPINUP, CMD_PopupWaveStart_Sec_SPINDOWN));
  popupColumn->addLayout(secondsRow);
  popupColumn->addStretch();
  popupRow->addLayout(popupColumn);

  QGroupBox* positionFrame =
      frame(QStringLiteral("FRM_PopupWaveStart_POS"), QStringLiteral("表示位置"), popupFrame);
  auto* grid = tightLayout<QGridLayout>(positionFrame);
  const QString captions[9] = {QStringLiteral("左上"), QStringLiteral("上"),   QStringLiteral("右上"),
                               QStringLiteral("左"),   QStringLiteral("中央"), QStringLiteral("右"),
                               QStringLiteral("左下"), QStringLiteral("下"),   QStringLiteral("右下")};
  // The index does three jobs: it picks the name and caption, it gives the grid cell, and it is
  // the PopupPosition value that followEdits and fillControls cast to and from. Index 5 lands in
  // row 1, column 2, the right edge of the middle row. Reordering one list without the others
  // would store a wrong position.
  for (int i = 0; i < 9; ++i) {
    OPT_PopupWaveStart_Pos[i] = radio(popupPositionNames()[i], captions[i], positionFrame);
    grid->addWidget(OPT_PopupWaveStart_Pos[i], i / 3, i % 3);
  }
  popupRow->addWidget(positionFrame, 1);
  page->addWidget(popupFrame);

  QGroupBox* textFrame =
      yesNoFrame(QStringLiteral("DRM_TXT"), QStringLiteral("演奏と開始時にテキストファィルを最前面に表示"),
                 OPT_TXT_YES, QStringLiteral("OPT_TXT_YES"), OPT_TXT_NO, QStringLiteral("OPT_TXT_NO"), this);
  CMB_FONTNAME = new QComboBox(textFrame);
  CMB_FONTNAME->setObjectName(QStringLiteral("CMB_FONTNAME"));
  CMB_FONTNAME->setAccessibleName(QStringLiteral("Font Name"));
  CMB_FONTNAME->view()->setAccessibleName(QStringLiteral("フォントの一覧"));
  // Long family names must not widen the dialog; the list shows them whole.
  CMB_FONTNAME->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  CMB_FONTNAME->setMinimumContentsLength(10);
  CMB_FONTSIZE = new QComboBox(textFrame);
  CMB_FONTSIZE->setObjectName(QStringLiteral("CMB_FONTSIZE"));
  CMB_FONTSIZE->setAccessibleName(QStringLiteral("Font Size"));
  // Editable so that sizes outside the list can be typed. This also creates the line edit, which
  // is null before, so the call must precede the uses of lineEdit().
  CMB_FONTSIZE->setEditable(true);
  CMB_FONTSIZE->lineEdit()->setAccessibleName(QStringLiteral("フォントサイズ"));
  CMB_FONTSIZE->view()->setAccessibleName(QStringLiteral("フォントサイズの一覧"));
  // A typed size is the option's text, not a new entry: the list keeps its sixteen sizes.
  CMB_FONTSIZE->setInsertPolicy(QComboBox::NoInsert);
  CMB_FONTSIZE->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  CMB_FONTSIZE->setMinimumContentsLength(3);
  auto* fontNameLabel = new QLabel(QStringLiteral("Font Name"), textFrame);
  fontNameLabel->setBuddy(CMB_FONTNAME);
  auto* fontSizeLabel = new QLabel(QStringLiteral("Font Size"), textFrame);
  fontSizeLabel->setBuddy(CMB_FONTSIZE);
  auto* fontRow = new QHBoxLayout;
  fontRow->addWidget(fontNameLabel);
  fontRow->addWidget(CMB_FONTNAME, 1);
  fontRow->addWidget(fontSizeLabel);
  fontRow->addWidget(CMB_FONTSIZE);
  // The cast relies on yesNoFrame having installed a QVBoxLayout on the frame. If that helper
  // changes its layout type, this line must change with it.
  static_cast<QVBoxLayout*>(textFrame->layout())->addLayout(fontRow);
  page->addWidget(textFrame);

  page->addWidget(yesNoFrame(QStringLiteral("FRM_GRP"),
                             QStringLiteral("演奏と開始時に画像ファィルを最前面に表示"), OPT_GRP_YES,
                             QStringLiteral("OPT_GRP_YES"), OPT_GRP_NO, QStringLiteral("OPT_GRP_NO"), this));

  QGroupBox* volumeFrame =
      frame(QStringLiteral("FRM_VOLUME_CONTROL"), QStringLiteral("ボリュームコントロール制御"), this);
  // The three buttons share this frame as parent, so picking one volume mode clears the other two.
  auto* volumeRow = tightLayout<QHBoxLayout>(volumeFrame);
  OPT_VOLUME_USE =
      radio(QStringLiteral("OPT_VOLUME_USE"), QStringLiteral("する (ﾏｽﾀｰ/主ﾎﾞﾘｭｰﾑ)"), volumeFrame);
  OPT_VOLUME_WAVE_USE =
      radio(QStringLiteral("OPT_VOLUME_WAVE_USE"), QStringLiteral("する (WAVEﾎﾞﾘｭｰﾑ)"), volumeFrame);
  OPT_VOLUME_NOTUSE = radio(QStringLiteral("OPT_VOLUME_NOTUSE"), QStringLiteral("しない"), volumeFrame);
  volumeRow->addWidget(OPT_VOLUME_USE);
  volumeRow->addWidget(OPT_VOLUME_WAVE_USE);
  volumeRow->addWidget(OPT_VOLUME_NOTUSE);
  volumeRow->addStretch();
  page->addWidget(volumeFrame);

  page->addWidget(yesNoFrame(QStringLiteral("FRM_VOL_Active"),
                             QStringLiteral("ボリュームコントロールを常に手前に表示"), OPT_VOl_Active,
                             QStringLiteral("OPT_VOl_Active"), OPT_VOl_DeActive,
                             QStringLiteral("OPT_VOl_DeActive"), this));
  page->addWidget(yesNoFrame(
      QStringLiteral("FRM_VOLUME"), QStringLiteral("起動時にボリュームコントロールを表示"), OPT_VOLUME_YES,
      QStringLiteral("OPT_VOLUME_YES"), OPT_VOLUME_NO, QStringLiteral("OPT_VOLUME_NO"), this));

  // A single check box instead of a yes/no pair; followEdits can treat it the same way because
  // both are QAbstractButton.
  CHK_OtherFormats =
      new QCheckBox(QStringLiteral("WAVE 以外の音声ファイルも再生する（FLAC・Ogg Vorbis・Opus・MP3）"), this);
  CHK_OtherFormats->setObjectName(QStringLiteral("CHK_OtherFormats"));
  page->addWidget(CHK_OtherFormats);

  auto* bottomRow = new QHBoxLayout;
  bottomRow->addWidget(numberFrame(
      {QStringLiteral("FRM_DIR_HISTORY"), QStringLiteral("フォルダ履歴"), QStringLiteral("TXT_DIR_HISTORY"),
       QStringLiteral("64"), 2, QStringLiteral("CMD_DIR_HIS_SPINUP"), QStringLiteral("CMD_DIR_HIS_SPINDOWN")},
      QStringLiteral("フォルダ履歴"), TXT_DIR_HISTORY, CMD_DIR_HIS_SPINUP, CMD_DIR_HIS_SPINDOWN, this));
  bottomRow->addWidget(
      numberFrame({QStringLiteral("FRM_STAMP_LEAD"), QStringLiteral("打刻を早める (ミリ秒)"),
                   QStringLiteral("TXT_STAMP_LEAD"), QStringLiteral("0"), 5,
                   QStringLiteral("CMD_STAMP_LEAD_SPINUP"), QStringLiteral("CMD_STAMP_LEAD_SPINDOWN")},
                  QStringLiteral("打刻を早めるミリ秒"), TXT_STAMP_LEAD, CMD_STAMP_LEAD_SPINUP,
                  CMD_STAMP_LEAD_SPINDOWN, this));
  bottomRow->addStretch();
  CMD_OK = new QPushButton(QStringLiteral("OK"), this);
  CMD_OK->setObjectName(QStringLiteral("CMD_OK"));
  CMD_CAN = new QPushButton(QStringLiteral("Cancel"), this);
  CMD_CAN->setObjectName(QStringLiteral("CMD_CAN"));
  // Aligned to the bottom because the frames in this row are taller than a button; without it the
  // buttons would be centred beside them.
  bottomRow->addWidget(CMD_OK, 0, Qt::AlignBottom);
  bottomRow->addWidget(CMD_CAN, 0, Qt::AlignBottom);
  page->addLayout(bottomRow);

  // Design values.
  OPT_PopupWaveStart_NO->setChecked(true);
  // These first choices do not reach the options, as nothing is connected until connectEvents
  // runs. They last until fillControls sets the buttons from program_.options.
  OPT_PopupWaveStart_Pos[static_cast<int>(PopupPosition::CenterTop)]->setChecked(true);
  OPT_TXT_YES->setChecked(true);
  OPT_GRP_YES->setChecked(true);
  OPT_VOLUME_NOTUSE->setChecked(true);
  OPT_VOl_Active->setChecked(true);
  OPT_VOLUME_NO->setChecked(true);
}

void OptionsDialog::connectEvents() {
  connect(CMD_OK, &QPushButton::clicked, this, &OptionsDialog::CMD_OK_Click);
  connect(CMD_CAN, &QPushButton::clicked, this, &OptionsDialog::CMD_CAN_Click);
  connect(CMD_PopupWaveStart_Sec_SPINUP, &QPushButton::clicked, this,
          &OptionsDialog::CMD_PopupWaveStart_Sec_SPINUP_Click);
  connect(CMD_PopupWaveStart_Sec_SPINDOWN, &QPushButton::clicked, this,
          &OptionsDialog::CMD_PopupWaveStart_Sec_SPINDOWN_Click);
  connect(CMD_DIR_HIS_SPINUP, &QPushButton::clicked, this, &OptionsDialog::CMD_DIR_HIS_SPINUP_Click);
  connect(CMD_DIR_HIS_SPINDOWN, &QPushButton::clicked, this, &OptionsDialog::CMD_DIR_HIS_SPINDOWN_Click);
  connect(CMD_STAMP_LEAD_SPINUP, &QPushButton::clicked, this, &OptionsDialog::CMD_STAMP_LEAD_SPINUP_Click);
  connect(CMD_STAMP_LEAD_SPINDOWN, &QPushButton::clicked, this,
          &OptionsDialog::CMD_STAMP_LEAD_SPINDOWN_Click);
  // KeyPress passes the key code by reference and the slot writes the filtered code back. The
  // connection therefore has to stay direct: a queued slot would answer too late.
  connect(TXT_STAMP_LEAD, &platform::TextBox::KeyPress, this, &OptionsDialog::TXT_STAMP_LEAD_KeyPress);
  connect(TXT_STAMP_LEAD, &platform::TextBox::LostFocus, this, &OptionsDialog::TXT_STAMP_LEAD_LostFocus);
  connect(TXT_PopupWaveStart_Sec, &platform::TextBox::KeyPress, this,
          &OptionsDialog::TXT_PopupWaveStart_Sec_KeyPress);
  connect(TXT_DIR_HISTORY, &platform::TextBox::KeyPress, this, &OptionsDialog::TXT_DIR_HISTORY_KeyPress);
  connect(TXT_PopupWaveStart_Sec, &platform::TextBox::LostFocus, this,
          &OptionsDialog::TXT_PopupWaveStart_Sec_LostFocus);
  connect(TXT_DIR_HISTORY, &platform::TextBox::LostFocus, this, &OptionsDialog::TXT_DIR_HISTORY_LostFocus);

  // Connected last and still before Form_Load, so changes to the lists there already pass through
  // these handlers.
  followEdits();
}

// Every edit is in force at once: each control puts its value into its option.
void OptionsDialog::followEdits() {
  // Following the yes button alone is enough. Choosing no unchecks yes, which emits toggled(false)
  // and stores false. The option is a pointer to member, so one lambda serves all the yes/no
  // options.
  const auto yesNo = [this](QAbstractButton* yes, bool Options::*option) {
    connect(yes, &QAbstractButton::toggled, this, [this, option](bool checked) {
      if (!filling_) program_.options.*option = checked;
    });
  };
  yesNo(OPT_PopupWaveStart_YES, &Options::PopupWaveStart);
  yesNo(OPT_TXT_YES, &Options::TextAuto);
  yesNo(OPT_GRP_YES, &Options::GraphicAuto);
  yesNo(OPT_VOl_Active, &Options::VolumeActivate);
  yesNo(OPT_VOLUME_YES, &Options::VolumeAuto);
  yesNo(CHK_OtherFormats, &Options::OtherFormats);
  // Takes line edits and combo boxes alike, given the signal to follow. textChanged also fires for
  // text set by code, so a value written by the spin buttons reaches the option as typing does.
  // Text is stored as it stands, even half typed or empty; the numeric check waits for OK.
  const auto text = [this](auto* control, auto changed, QString Options::*option) {
    connect(control, changed, this, [this, option](const QString& value) {
      if (!filling_) program_.options.*option = value;
    });
  };
  text(TXT_PopupWaveStart_Sec, &QLineEdit::textChanged, &Options::PopupWaveStart_Sec);
  text(TXT_DIR_HISTORY, &QLineEdit::textChanged, &Options::DirHistoryMax);
  text(TXT_STAMP_LEAD, &QLineEdit::textChanged, &Options::StampLead);
  text(CMB_FONTNAME, &QComboBox::currentTextChanged, &Options::TextFontName);
  text(CMB_FONTSIZE, &QComboBox::currentTextChanged, &Options::TextFontSize);
  for (size_t i = 0; i < OPT_PopupWaveStart_Pos.size(); ++i) {
    // Moving the choice toggles two buttons, the one left and the one picked. Only the checked one
    // may write, or the old position could overwrite the new one.
    connect(OPT_PopupWaveStart_Pos[i], &QAbstractButton::toggled, this, [this, i](bool checked) {
      if (checked && !filling_) program_.options.PopupWaveStart_Pos = static_cast<PopupPosition>(i);
    });
  }
  for (const VolumeMode mode : {VolumeMode::None, VolumeMode::Master, VolumeMode::Wave}) {
    // Goes through volumeButton so that mode and button are paired in one place for both
    // directions, here and in fillControls.
    connect(volumeButton(mode), &QAbstractButton::toggled, this, [this, mode](bool checked) {
      if (checked && !filling_) program_.options.VolumeUse = mode;
    });
  }
}

// Master and Wave have their own buttons; any other value falls to the "not used" button, so the
// result is never a missing case.
QRadioButton* OptionsDialog::volumeButton(VolumeMode mode) const {
  if (mode == VolumeMode::Master) return OPT_VOLUME_USE;
  return mode == VolumeMode::Wave ? OPT_VOLUME_WAVE_USE : OPT_VOLUME_NOTUSE;
}

// Copies the options into the controls. Setting a control emits the same signals as a user's edit,
// so filling_ stays true throughout and keeps the handlers from writing back into the options
// being read here through a reference.
void OptionsDialog::fillControls() {
  const Options& o = program_.options;
  filling_ = true;
  (o.PopupWaveStart ? OPT_PopupWaveStart_YES : OPT_PopupWaveStart_NO)->setChecked(true);
  TXT_PopupWaveStart_Sec->setText(o.PopupWaveStart_Sec);
  // The value indexes the nine buttons directly and so must lie between 0 and 8.
  OPT_PopupWaveStart_Pos[static_cast<int>(o.PopupWaveStart_Pos)]->setChecked(true);
  (o.TextAuto ? OPT_TXT_YES : OPT_TXT_NO)->setChecked(true);
  (o.GraphicAuto ? OPT_GRP_YES : OPT_GRP_NO)->setChecked(true);
  volumeButton(o.VolumeUse)->setChecked(true);
  (o.VolumeActivate ? OPT_VOl_Active : OPT_VOl_DeActive)->setChecked(true);
  (o.VolumeAuto ? OPT_VOLUME_YES : OPT_VOLUME_NO)->setChecked(true);
  // findText gives -1 for a family that is not in the list, and the box then shows no choice. The
  // option keeps its stored name, because the change signal is ignored while filling.
  CMB_FONTNAME->setCurrentIndex(CMB_FONTNAME->findText(o.TextFontName));
  // A listed size is selected in the list too.
  const int listedSize = CMB_FONTSIZE->findText(o.TextFontSize);
  if (listedSize >= 0) {
    CMB_FONTSIZE->setCurrentIndex(listedSize);
  } else {
    // Puts an unlisted size, say 13, into the edit field without adding it to the list.
    CMB_FONTSIZE->setCurrentText(o.TextFontSize);
  }
  TXT_DIR_HISTORY->setText(o.DirHistoryMax);
  CHK_OtherFormats->setChecked(o.OtherFormats);
  TXT_STAMP_LEAD->setText(o.StampLead);
  // Must be reached on every way through: left true, it would make the dialog ignore all later
  // edits.
  filling_ = false;
}

// Sets up lists, options and controls in that order. The initial options are in place before the
// settings file is read; with no file yet, they are saved to create one. The controls are filled
// last, from whichever values resulted.
void OptionsDialog::Form_Load() {
  const QStringList families = offeredFontFamilies(program_);
  CMB_FONTNAME->clear();
  CMB_FONTNAME->addItems(families);
  CMB_FONTSIZE->clear();
  CMB_FONTSIZE->addItems(kFontSizes);
  // After the lists: filling them selects their first entries.
  program_.options = initialOptions(families);
  if (program_.settingsFileExists()) {
    LoadOptions(program_);
  } else {
    Save_Option(program_);
  }
  fillControls();
  // Remembers the volume mode the program started with. CMD_OK_Click compares against it to decide
  // whether a restart is needed.
  InitialVolumeUse = static_cast<int>(program_.options.VolumeUse);
}

// Unloading drops unsaved edits as Cancel does, then sets cancel to ask that the form be kept: the
// dialog is built once and its controls are used again at the next show.
void OptionsDialog::Form_Unload(bool& cancel) {
  reloadOptions();
  cancel = true;
}

// Edits are already in program_.options, so undoing them means reading the saved values back.
// Loading must come first, as fillControls copies from the options.
void OptionsDialog::reloadOptions() {
  LoadOptions(program_);
  fillControls();
}

void OptionsDialog::CMD_OK_Click() {
  // Focus and selection are set before the message, so once it is closed the user can type over
  // the bad value. The field and its edit are separate parameters because the size box is a combo
  // box with the line edit inside it.
  const auto refuse = [this](QWidget* field, QLineEdit* edit, const QString& message) {
    field->setFocus();
    edit->setSelection(0, static_cast<int>(edit->text().size()));
    program_.dialogs().messageBox(message);
  };
  // Both checks come before any signal or save, so a refused value leaves the settings file as it
  // was and the dialog open.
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
  // Emitted before the save, so its listeners run while the settings file still holds the earlier
  // values.
  emit program_.optionSignals().volumeOptionsConfirmed();
  // The old value has to come from the file. program_.options already carries the edit, so
  // comparing it before and after the save would show no change. With false stored and the box
  // ticked, the file reads false here and true after the save, and the signal goes out.
  const bool otherFormatsBefore = storedOtherFormats(program_);
  Save_Option(program_);
  if (storedOtherFormats(program_) != otherFormatsBefore) emit program_.optionSignals().otherFormatsChanged();
  // The comparison is with the mode at load, not at the last OK. Starting from None, choosing
  // Master brings the message at each OK until None is chosen again; then the dialog simply hides.
  if (static_cast<int>(program_.options.VolumeUse) != InitialVolumeUse) {
    program_.dialogs().messageBox(QStringLiteral("ボリュームオプションを変えた時は、\r\n\r\n") +
                                  platform::programFileName() +
                                  QStringLiteral("を一端終了させて起動し直して下さい。"));
    // Leaves without calling hide(); what follows a changed mode is up to the receivers of this
    // signal.
    emit program_.optionSignals().volumeModeChanged();
    return;
  }
  hide();
}

// Restores the saved values before hiding, since the edits have been in force from the moment they
// were made.
void OptionsDialog::CMD_CAN_Click() {
  reloadOptions();
  hide();
}

// The spin handlers differ only in box and step: 1 for the seconds and the folder history,
// kStampLeadStep for the stamping lead.
void OptionsDialog::CMD_PopupWaveStart_Sec_SPINUP_Click() { spin_.SpinUp(*TXT_PopupWaveStart_Sec, 1); }
void OptionsDialog::CMD_PopupWaveStart_Sec_SPINDOWN_Click() { spin_.SpinDown(*TXT_PopupWaveStart_Sec, 1); }
void OptionsDialog::CMD_DIR_HIS_SPINUP_Click() { spin_.SpinUp(*TXT_DIR_HISTORY, 1); }
void OptionsDialog::CMD_DIR_HIS_SPINDOWN_Click() { spin_.SpinDown(*TXT_DIR_HISTORY, 1); }
void OptionsDialog::CMD_STAMP_LEAD_SPINUP_Click() { spin_.SpinUp(*TXT_STAMP_LEAD, kStampLeadStep); }
void OptionsDialog::CMD_STAMP_LEAD_SPINDOWN_Click() { spin_.SpinDown(*TXT_STAMP_LEAD, kStampLeadStep); }

// The filter sees the box as well as the key, and its result replaces the key code for the text
// box that emitted the signal.
void OptionsDialog::TXT_PopupWaveStart_Sec_KeyPress(int& KeyAscii) {
  KeyAscii = spin_.FilterNumericKey(*TXT_PopupWaveStart_Sec, KeyAscii);
}

void OptionsDialog::TXT_DIR_HISTORY_KeyPress(int& KeyAscii) {
  KeyAscii = spin_.FilterNumericKey(*TXT_DIR_HISTORY, KeyAscii);
}

void OptionsDialog::TXT_STAMP_LEAD_KeyPress(int& KeyAscii) {
  KeyAscii = spin_.FilterNumericKey(*TXT_STAMP_LEAD, KeyAscii);
}

void OptionsDialog::TXT_PopupWaveStart_Sec_LostFocus() { leaveNumberBox(*TXT_PopupWaveStart_Sec); }
void OptionsDialog::TXT_DIR_HISTORY_LostFocus() { leaveNumberBox(*TXT_DIR_HISTORY); }
void OptionsDialog::TXT_STAMP_LEAD_LostFocus() { leaveNumberBox(*TXT_STAMP_LEAD); }

// Normalizing comes first because it may change the text, and the selection is measured from the
// text that results. All of it ends up selected.
void OptionsDialog::leaveNumberBox(platform::TextBox& box) {
  spin_.NormalizeNumericText(box);
  box.setSel(0, static_cast<int>(box.text().size()));
}

}  // namespace sonelka

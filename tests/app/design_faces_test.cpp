// Every window draws with the installed faces that stand for the ones it was drawn for.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QLabel>
#include <QPlainTextEdit>

#include "companion/now_playing_popup.h"
#include "companion/text_window.h"
#include "options/options_dialog.h"
#include "options/version_window.h"
#include "platform/toolkit/drive_list.h"
#include "platform/toolkit/folder_list.h"
#include "platform/toolkit/list_box.h"
#include "playback/player_window.h"
#include "playlist/folder_chooser.h"
#include "playlist/playlist_window.h"
#include "support/program_fixture.h"

namespace sonelka {
namespace {

using namespace Qt::StringLiterals;

// Goes by the family QFontInfo reports, which is the face actually chosen and not the one asked
// for. A face that is not installed therefore fails here even when the widget requests it
// correctly.
TEST(DesignFaces, EveryWindowDrawsWithTheStandInOfItsDesignFace) {
  testing::ProgramFixture fixture;
  Program& program = fixture.start();
  program.form<OptionsDialog>().show();  // it takes its number boxes' face when first shown
  // The names differ by little: IPAPMincho and IPAMincho are separate families, as are IPAPGothic
  // and IPAGothic, and the comparison is exact. The "options" row looks at the dialog itself, the
  // "seconds box" row at one of its children with a face of its own.
  const struct {
    const char* name;
    QWidget* widget;
    QString face;
  } cases[] = {
      {"playlist", program.form<PlaylistWindow>().LST_DspFileName, u"IPAPMincho"_s},
      {"popup", program.form<NowPlayingPopup>().LBL_MSG, u"IPAPMincho"_s},
      {"text", program.form<TextWindow>().text1, u"IPAMincho"_s},
      {"time label", program.form<PlayerWindow>().lblWaveSec, u"IPAPGothic"_s},
      {"drives", program.form<FolderChooser>().Drive1, u"IPAPGothic"_s},
      {"folders", program.form<FolderChooser>().Dir1, u"IPAPGothic"_s},
      {"options", &program.form<OptionsDialog>(), u"IPAPGothic"_s},
      {"seconds box", program.form<OptionsDialog>().TXT_PopupWaveStart_Sec, u"IPAGothic"_s},
      {"version title", program.form<VersionWindow>().lblTitle, u"IPAMincho"_s},
      {"version text", program.form<VersionWindow>().lblVersion, u"IPAPGothic"_s},
  };
  for (const auto& row : cases) {
    // Names the row in a failure message, as the check below is the same line for all of them.
    SCOPED_TRACE(row.name);
    EXPECT_EQ(QFontInfo(row.widget->font()).family(), row.face);
  }
}

}  // namespace
}  // namespace sonelka

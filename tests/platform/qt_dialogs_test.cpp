#include "platform/toolkit/qt_dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <functional>

using namespace Qt::StringLiterals;

namespace sonelka::platform {
namespace {

// A real box that comes up when none should is answered at once (Yes, OK), so the test
// fails instead of waiting for a user.
void answerAnyBoxThatComesUp(bool& cameUp) {
  QTimer::singleShot(0, [&cameUp] {
    auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    cameUp = box != nullptr;
    if (box != nullptr) box->accept();
  });
}

TEST(QtDialogsTest, TheDesktopClosesTheOpenBoxWithItsDefaultAndNoneOpensAfter) {
  const struct {
    const char* name;
    // What the box gave, as text.
    std::function<QString(Dialogs&)> ask;
    QString expected;
  } cases[] = {
      {"question",
       [](Dialogs& d) {
         return d.messageBox(u"保存しますか"_s, MsgButtons::YesNo) == MsgAnswer::No ? u"No"_s : u"Yes"_s;
       },
       u"No"_s},
      {"message",
       [](Dialogs& d) { return d.messageBox(u"保存しました"_s) == MsgAnswer::Ok ? u"OK"_s : u"?"_s; },
       u"OK"_s},
      {"input box", [](Dialogs& d) { return d.inputBox(u"番号"_s, {}, u"1"_s); }, QString()},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    QtDialogs dialogs;
    bool openWhenClosed = false;
    QTimer::singleShot(0, [&] {
      openWhenClosed = dialogs.boxOpen();
      dialogs.closeForDesktop();
    });
    EXPECT_EQ(row.ask(dialogs), row.expected);
    EXPECT_TRUE(openWhenClosed);
    EXPECT_FALSE(dialogs.boxOpen());

    bool cameUp = false;
    answerAnyBoxThatComesUp(cameUp);
    EXPECT_EQ(row.ask(dialogs), row.expected);
    QCoreApplication::processEvents();
    EXPECT_FALSE(cameUp) << "a box asked for later gives its default without coming up";
  }
}

}  // namespace
}  // namespace sonelka::platform

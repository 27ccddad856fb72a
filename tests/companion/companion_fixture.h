#pragma once
// A started program whose playlist shows a folder of tracks with companion files beside
// them. Entry 0 is loaded at start-up, as a user's last track would be.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMap>
#include <QPlainTextEdit>
#include <QTest>

#include "companion/picture_window.h"
#include "companion/text_window.h"
#include "platform/toolkit/list_box.h"
#include "playback/player_window.h"
#include "playlist/playlist_window.h"
#include "support/program_fixture.h"
#include "support/pump.h"

namespace sonelka::testing {

struct CompanionFolder {
  // files: name -> content; names ending in ".wav" become tracks.
  explicit CompanionFolder(const QMap<QString, QByteArray>& files, const QStringList& extraSettings = {}) {
    folder = fixture.files.makeFolder(QStringLiteral("music"));
    for (auto file = files.cbegin(); file != files.cend(); ++file) write(file.key(), file.value());
    fixture.writeSettings(QStringList{QStringLiteral("Directry=") + folder} + extraSettings);
  }
  // Starts the program and waits until the picture it loaded is on show.
  Program& start() {
    fixture.start();
    waitForPicture();
    return program();
  }

  Program& program() { return fixture.program(); }
  TextWindow& text() { return program().form<TextWindow>(); }
  PictureWindow& picture() { return program().form<PictureWindow>(); }
  PlayerWindow& player() { return program().form<PlayerWindow>(); }
  platform::ListBox& names() { return *program().form<PlaylistWindow>().LST_DspFileName; }
  ScriptedDialogs& dialogs() { return fixture.dialogs(); }

  QString path(const QString& name) const { return folder + u'/' + name; }
  QString write(const QString& name, const QByteArray& bytes) {
    return fixture.files.write(QStringLiteral("music/") + name, bytes);
  }
  QByteArray read(const QString& name) const { return readAll(path(name)); }

  // Makes an entry current and loads it, as a click on it does (the old text's save
  // question comes first); waits until its picture is on show.
  void play(int index) {
    names().setListIndex(index);
    waitForPicture();
  }
  // The picture window, when loaded, holds what the last load asked for (the picture is
  // read off the UI thread).
  void waitForPicture() {
    PictureWindow* window = program().loadedForm<PictureWindow>();
    EXPECT_TRUE(pumpUntil([window] { return window == nullptr || !window->readingPicture(); }, 20000));
  }
  // Types each character as a key of its own (QTest's own typing knows ASCII only).
  void type(const QString& characters) {
    for (const QChar c : characters) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(text().text1, &press);
      QApplication::sendEvent(text().text1, &release);
    }
  }
  void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
    QTest::keyClick(text().text1, key, modifiers);
  }
  // Puts the caret at the end of the text, where the user goes on typing.
  void caretToEnd() { text().text1->moveCursor(QTextCursor::End); }

  ProgramFixture fixture;
  QString folder;
};

}  // namespace sonelka::testing

// sonelka_play_file FILE [SECONDS]: plays FILE (WAVE, or one of the other formats)
// through the real transport, to its end or for SECONDS, on the sound server libpulse finds. Exit status 0
// when it played, 1 when it could not open the file (the transport's error number is printed).
#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

#include "platform/audio/pulse_transport.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FILE [SECONDS]\n", argv[0]);
    return 2;
  }
  sonelka::platform::PulseTransport transport;
  transport.setOtherFormats(true);
  transport.setFileName(QString::fromLocal8Bit(argv[1]));
  if (const int error = transport.open(); error != 0) {
    std::fprintf(stderr, "open failed: %d\n", error);
    return 1;
  }
  QObject::connect(&transport, &sonelka::platform::Transport::completion, &app, [](int code) {
    if (code == sonelka::platform::completion_code::kSuccessful) {
      // Let the queued tail reach the speaker before leaving.
      QTimer::singleShot(300, qApp, &QCoreApplication::quit);
    }
  });
  if (argc > 2) QTimer::singleShot(std::atoi(argv[2]) * 1000, &app, &QCoreApplication::quit);
  transport.play();
  return app.exec();
}

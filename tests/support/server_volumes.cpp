/*
 * Runs pactl against the test server and picks volumes and sink names out of the text it prints.
 * Both volume readers end in channelValues, which takes the raw numbers from one line. The sink of
 * a stream takes two listings, joined on the sink's index.
 */
#include "support/server_volumes.h"

#include <QRegularExpression>

namespace sonelka::testing {
namespace {

// "Volume: front-left: 32768 /  50% / -18.06 dB,   front-right: ..." on one line.
QList<long> channelValues(const QString& volumeLine) {
  // Takes digits between a colon and a slash: "front-left: 32768 /  50%" gives 32768. The
  // percentage and the dB figure have no colon before them, and "Volume:" is followed by a channel
  // name, so none of these match.
  static const QRegularExpression value(QStringLiteral(R"(:\s*(\d+)\s*/)"));
  QList<long> values;
  for (const QRegularExpressionMatch& match : value.globalMatch(volumeLine))
    values << match.captured(1).toLong();
  return values;
}

QString fieldLine(const QString& listing, const QString& field) {
  for (const QString& line : listing.split(u'\n')) {
    // The field has to open the trimmed line, so "Base Volume:" is not taken for "Volume:". The
    // first such line wins.
    if (line.trimmed().startsWith(field)) return line;
  }
  return {};
}

}  // namespace

QList<long> sinkVolumes(const PulseServer& server, const char* sink) {
  return channelValues(server.pactl({QStringLiteral("get-sink-volume"), QString::fromLatin1(sink)}));
}

QList<long> sinkInputVolumes(const PulseServer& server) {
  const QString listing = server.pactl({QStringLiteral("list"), QStringLiteral("sink-inputs")});
  return channelValues(fieldLine(listing, QStringLiteral("Volume:")));
}

QString sinkInputSink(const PulseServer& server) {
  const QString listing =
      server.pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sink-inputs")});
  // With no stream, value(0) is an empty string that splits into one field, which the size check
  // below turns into an empty result.
  const QStringList fields = listing.split(u'\n', Qt::SkipEmptyParts).value(0).split(u'\t');
  if (fields.size() < 2) return {};
  const QString sinks =
      server.pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")});
  for (const QString& line : sinks.split(u'\n', Qt::SkipEmptyParts)) {
    const QStringList sink = line.split(u'\t');
    // Column 1 of the stream's row is a sink index; it is looked up in column 0 of the sinks,
    // whose column 1 is the name.
    if (sink.size() >= 2 && sink[0] == fields[1]) return sink[1];
  }
  return {};
}

void setSinkVolumes(const PulseServer& server, const char* sink, const QStringList& volumes) {
  server.pactl(QStringList{QStringLiteral("set-sink-volume"), QString::fromLatin1(sink)} + volumes);
}

void resetSinks(const PulseServer& server) {
  for (const char* sink : {PulseServer::kSinkA, PulseServer::kSinkB})
    setSinkVolumes(server, sink, {QStringLiteral("100%")});
  server.pactl({QStringLiteral("set-default-sink"), QString::fromLatin1(PulseServer::kSinkA)});
}

}  // namespace sonelka::testing

#pragma once
// Volumes as pactl reports them on the test server: the raw channel values (65536 is
// 100 %), in channel order.

#include <QList>
#include <QString>

#include "support/pulse_server.h"

namespace sonelka::testing {

constexpr long kServerFullVolume = 65536;  // 100 %

QList<long> sinkVolumes(const PulseServer& server, const char* sink);
// Of the only playback stream on the server (empty when there is none).
QList<long> sinkInputVolumes(const PulseServer& server);
// The sink the only playback stream plays to ("" when there is none).
QString sinkInputSink(const PulseServer& server);
void setSinkVolumes(const PulseServer& server, const char* sink, const QStringList& volumes);
// Both null sinks at 100 %, sonelka_a the default: how each volume test finds the server.
void resetSinks(const PulseServer& server);

}  // namespace sonelka::testing

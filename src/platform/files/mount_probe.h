#pragma once
// Asking whether a mount can be read without hanging on it. A dead network share or a
// stick pulled mid-way can block stat() or opendir() for minutes; the question is asked
// on a thread of its own and given up after a limit.

#include <QString>
#include <chrono>
#include <functional>

namespace sonelka::platform {

inline constexpr std::chrono::milliseconds kMountAnswerLimit{3000};

// A drive that cannot be read is the "device unavailable" run-time error: its number,
// one space and its description.
inline QString deviceUnavailableMessage() { return QStringLiteral("68 デバイスが使用できません。"); }

// Runs probe on a thread of its own and waits for it at most limit. A probe that has not
// answered by then counts as failed and is left to finish alone; it must hold nothing
// the caller owns.
bool succeedsWithin(std::function<bool()> probe, std::chrono::milliseconds limit);

// Whether folder is a folder whose entries can be listed, asked within limit.
bool folderReadableWithin(const QString& folder, std::chrono::milliseconds limit = kMountAnswerLimit);

}  // namespace sonelka::platform

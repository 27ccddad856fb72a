#pragma once
// The encoding the user asked a companion text to be read in, remembered for that file
// beside the volume memory: "encoding.ini" in the mirror folder of the text's folder,
// section "encoding", the file's name as the key, the encoding's name as the value.
// A name the INI form cannot hold as a key is not remembered.

#include <QString>
#include <optional>

#include "platform/files/text_codec.h"

namespace sonelka {

class Program;

std::optional<platform::TextEncoding> RememberedTextEncoding(Program& program, const QString& textPath);
void RememberTextEncoding(Program& program, const QString& textPath, platform::TextEncoding encoding);

inline const QString kTextEncodingFileName = QStringLiteral("encoding.ini");
inline const QString kTextEncodingSection = QStringLiteral("encoding");

}  // namespace sonelka

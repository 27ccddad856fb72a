/*
 * Keeps the encoding chosen for a text in an INI file in the mirror of that text's folder. Reading
 * and writing both go through placeOf, so they agree on file and key; only writing makes the
 * folder.
 */
#include "companion/text_encoding_memory.h"

#include "platform/files/file_system.h"
#include "program/list_cache.h"
#include "program/program.h"
#include "program/settings.h"
#include "volume/volume_memory.h"

namespace sonelka {

namespace {

struct Place {
  QString key;   // the file's name (keys are compared without regard to case)
  QString file;  // the memory file in its folder's mirror folder
  QString mirrorFolder;
};

std::optional<Place> placeOf(Program& program, const QString& textPath) {
  const QString name = platform::fileNamePart(textPath);
  if (!trackNameHoldableAsKey(name)) return std::nullopt;
  // Cutting off just the name leaves the folder with its closing slash.
  const QString folder = textPath.chopped(platform::fileNamePart(textPath).size());
  const QString mirror = platform::withTrailingSlash(CacheMirrorPath(program, folder));
  return Place{name, mirror + kTextEncodingFileName, mirror};
}

}  // namespace

std::optional<platform::TextEncoding> RememberedTextEncoding(Program& program, const QString& textPath) {
  const std::optional<Place> place = placeOf(program, textPath);
  // No memory file yet simply means nothing is remembered.
  if (!place || !platform::isFile(place->file)) return std::nullopt;
  return platform::askableEncodingNamed(ReadSetting(kTextEncodingSection, place->key, place->file));
}

void RememberTextEncoding(Program& program, const QString& textPath, platform::TextEncoding encoding) {
  const std::optional<Place> place = placeOf(program, textPath);
  // The slash added by placeOf is taken off again for the folder call. If the folder cannot be
  // made, the choice is dropped without a message.
  if (!place || !EnsureFolderPath(program, place->mirrorFolder.chopped(1))) return;
  WriteSetting(program.dialogs(), kTextEncodingSection, place->key, platform::encodingFamilyName(encoding),
               place->file);
}

}  // namespace sonelka

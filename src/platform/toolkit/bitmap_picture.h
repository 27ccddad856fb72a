#pragma once
// Windows bitmaps whose info header Qt's reader refuses: the 52-byte (V2) and 56-byte
// (V3) headers, which carry the colour bit masks (V3 an alpha mask as well) in the header.

#include "platform/toolkit/picture_file.h"

namespace sonelka::platform {

// The file (from "BM" on) has a V2 or V3 info header.
bool isMaskedBitmap(QByteArrayView file);

// The picture of such a file: 16 or 32 bits a pixel with bit masks, or 16, 24 or 32 bits
// without (BI_RGB); rows bottom-up or top-down. Palettes and run-length compression are
// Unsupported; every size and offset is checked against the file's bytes.
PictureRead readMaskedBitmap(QByteArrayView file);

}  // namespace sonelka::platform

// Turns the bytes of a theme picture into a skin bitmap: PNG first, then the
// system's picture loader for anything else it understands.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/handle.h"

namespace skin {

// Decodes size bytes at data into a new 32-bit premultiplied bitmap owned by
// the caller. A PNG that fails (or bytes that are not PNG) go to the system
// picture loader; pictures from there are opaque except where the picture
// itself is transparent (alpha 0 and colour 0 there), and with
// premultiplyPicture their colours are premultiplied once more (every
// caller passes false). Empty when neither path understands the bytes.
core::CScopedBitmap DecodeImage(const uint8_t* data, size_t size, bool premultiplyPicture);

// The system picture loader alone (the fallback of DecodeImage). Empty when
// it fails.
core::CScopedBitmap DecodePicture(const uint8_t* data, size_t size, bool premultiplyPicture);

}  // namespace skin

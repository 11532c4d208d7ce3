// The BMP image decoder: uncompressed 1, 4, 8, 16 (5-5-5), 24 and 32-bit files and
// run-length-coded 8-bit files, always decoded to 8-bit RGB rows, top row first. Every offset,
// palette index and run is checked against the data, so damaged files never read outside it, and
// an image above the size image_size_allowed takes is refused from its header.
#pragma once

#include "display/image_codec.h"

extern const ImageDecoder bmpDecoder;

#pragma once

#include "dsp.h"

#include <string>

namespace soundgen {

// Encodes audio as Ogg Vorbis at 44100 Hz into `path`. The stream's serial number is
// fixed by the caller, so the same samples always give the same bytes, and the last
// page's granule position is the exact frame count, so a decoder returns exactly as
// many frames as were written (loops stay seamless). Throws on a write failure.
void write_ogg_vorbis(const std::string& path, const Audio& audio, float quality, int serial_number,
                      const std::string& title);

} // namespace soundgen

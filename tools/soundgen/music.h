#pragma once

#include "dsp.h"

namespace soundgen {

// The four music tracks, stereo, each one seamless loop.
Audio lobby_music();         // menus and shop: calm and warm, electric piano and vibraphone
Audio trelkpop_music();      // upbeat workshop pop with marimba and plucked strings
Audio talttapop_music();     // bouncy funk: clav, slap bass, square lead
Audio lightsaberpop_music(); // space pop: saw arpeggios, wide pads, echoing bells

} // namespace soundgen

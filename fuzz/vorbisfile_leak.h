#pragma once

// vorbisfile 1.3.7 loses a few bytes (its list of stream serial numbers) when a chained
// stream turns out damaged while it is being opened; ov_open_callbacks has already cleared
// the stream by then, so nothing the game does can free them. Leaks whose allocation runs
// through vorbisfile are left to it; every other leak still fails the harness, and the
// game's own opening and closing of streams is checked by the audio tests' leak checker.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libvorbisfile.so\n";
}

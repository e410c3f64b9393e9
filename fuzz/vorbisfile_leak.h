#pragma once

// vorbisfile 1.3.7 loses memory when a later link of a chained stream turns out damaged
// while the stream is being opened: the link's list of serial numbers, and its
// vorbis_info and vorbis_comment with the codebooks libvorbis unpacked into them. By then
// ov_open_callbacks has cleared the stream, so nothing the game does can free them. Leaks
// allocated inside the Ogg and Vorbis libraries are left to them (their stacks end there,
// as the libraries keep no frame pointers); every other leak still fails the harness, and
// the game's own opening and closing of streams is checked by the audio tests' leak checker.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libvorbisfile.so\n"
           "leak:libvorbis.so\n"
           "leak:libogg.so\n";
}

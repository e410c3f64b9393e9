// The high-score list the server sends: read as the high-score screen reads it, and written
// back the way the server writes its list, which must read back to the same entries.
#include "fuzz_support.h"
#include "online/highscore_protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    HighscoreList list = parse_highscores(as_text(data, size));
    FUZZ_EXPECT(list.entries.size() <= size_t(highscore_list_size));
    FUZZ_EXPECT(list.error.empty() || list.error.find("line") != std::string::npos);

    // The server's form of the list: one line per entry, a blank after the score, and line
    // breaks inside a name turned into blanks. It reads back with that blank leading the name.
    HighscoreList again = parse_highscores(format_highscores(list.entries));
    FUZZ_EXPECT(again.error.empty());
    FUZZ_EXPECT(again.entries.size() == list.entries.size());
    for (size_t i = 0; i < list.entries.size(); ++i) {
        std::string name = " " + list.entries[i].name;
        for (char& c : name)
            if (c == '\n' || c == '\r')
                c = ' ';
        FUZZ_EXPECT(again.entries[i].score == list.entries[i].score);
        FUZZ_EXPECT(again.entries[i].name == name);
    }
    return 0;
}

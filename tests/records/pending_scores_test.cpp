// Scores waiting for the network, kept in the player's database beside the records: byte
// for byte, oldest first, until they are sent or refused; and a database that cannot keep
// them says why.
#include "records/pending_scores.h"
#include "records/records.h"
#include "support/captured_output.h"
#include "support/temp_dir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {
WaitingScoreRow row(std::string name, int32_t score, std::string replay, int64_t kept_at) {
    return {0, std::move(name), score, std::move(replay), kept_at, 1, "Can not to connect"};
}
} // namespace

TEST(PendingScores, KeptScoresComeBackAsTheyWereOldestFirstUntilForgotten) {
    TempDir dir;
    const std::string path = dir.file("karvelon/records.sqlite");
    const std::string replay("KVREPLAY\0\xff\x01 bytes", 17);
    EXPECT_EQ(keep_waiting_score(row("later", 20, "r2", 2000), path), "");
    EXPECT_EQ(keep_waiting_score(row("J\xf6rg & co", 4200, replay, 1000), path), "");
    EXPECT_EQ(keep_waiting_score(row("same second", 30, "r3", 2000), path), "");

    std::string error;
    std::optional<std::vector<WaitingScoreRow>> rows = waiting_score_rows(error, path);
    ASSERT_TRUE(rows) << error;
    ASSERT_EQ(rows->size(), 3u);
    EXPECT_EQ((*rows)[0].name, "J\xf6rg & co");
    EXPECT_EQ((*rows)[0].score, 4200);
    EXPECT_EQ((*rows)[0].replay, replay);
    EXPECT_EQ((*rows)[0].kept_at, 1000);
    EXPECT_EQ((*rows)[0].last_reason, "Can not to connect");
    EXPECT_EQ((*rows)[1].name, "later");
    EXPECT_EQ((*rows)[2].name, "same second");

    // A try that found no server again is counted; one that was sent or refused goes.
    EXPECT_EQ(note_waiting_score_try((*rows)[1].id, "HTTP connection terminated early", path), "");
    EXPECT_EQ(forget_waiting_score((*rows)[0].id, path), "");
    rows = waiting_score_rows(error, path);
    ASSERT_TRUE(rows) << error;
    ASSERT_EQ(rows->size(), 2u);
    EXPECT_EQ((*rows)[0].tries, 2);
    EXPECT_EQ((*rows)[0].last_reason, "HTTP connection terminated early");
    EXPECT_EQ((*rows)[1].tries, 1);

    // The records share the file and are none the worse for it.
    EXPECT_NE(record_game_start(5, path), 0);
    EXPECT_EQ(waiting_score_rows(error, path)->size(), 2u);
}

TEST(PendingScores, ADatabaseThatCannotKeepThemSaysWhy) {
    TempDir dir;
    const std::string path = dir.file("karvelon/records.sqlite");
    std::filesystem::create_directories(dir.file("karvelon"));
    std::ofstream(path) << "this is no database, but it is long enough to look like a header";

    CapturedOutput err(CapturedOutput::standard_error);
    EXPECT_EQ(keep_waiting_score(row("Ann", 10, "r", 1), path), "file is not a database");
    std::string error;
    EXPECT_FALSE(waiting_score_rows(error, path));
    EXPECT_EQ(error, "file is not a database");
    EXPECT_EQ(forget_waiting_score(1, path), "file is not a database");
    const std::string warnings = err.stop();
    EXPECT_NE(warnings.find("WARNING: records " + path + ": file is not a database"),
              std::string::npos)
        << warnings;
}

// Tests of the files a story reads: only regular files are opened, and none is waited for.
#include "core/files.h"

#include <sys/stat.h>

#include <filesystem>

#include "tests/core/machine_test.h"

namespace {

class StoryFiles : public MachineTest {};

// A FIFO with no writer would hold open() for ever; it is refused at once, as every file that
// is not regular is.
TEST_F(StoryFiles, OnlyRegularFilesAreOpened) {
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
    std::filesystem::create_directories(dir.file("folder"));
    struct Case {
        std::string path;
        std::string reason;
    };
    const Case cases[] = {
        {dir.file("fifo"), "Not a regular file"},
        {dir.file("folder"), "Is a directory"},
        {"/dev/null", "Not a regular file"},
        {dir.file("missing"), "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string reason;
        EXPECT_EQ(open_regular_file(c.path, &reason), nullptr);
        EXPECT_EQ(reason, c.reason);
        EXPECT_EQ(try_start_story(c.path), RunEnd::fatal);
        EXPECT_EQ(last_fatal(), "Cannot open story file");
    }
    StoryBuilder story(5);
    FILE* file = open_regular_file(story.save(dir));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(std::fgetc(file), 5) << "read from the start, in blocking mode";
    std::fclose(file);
}

}  // namespace

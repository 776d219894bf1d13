// long_line_test.cpp: a batch input line longer than the story's buffer is cut to the buffer
// and still ends where it ends, and a huge one is read in bounded memory.
#include <sys/resource.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/ui/temp_folder.h"

namespace {

class LongLine : public ::testing::Test {
protected:
    // Plays Lantern with the input; the story's output.
    std::string Play(const std::string& input) {
        std::ofstream(folder.path / "input", std::ios::binary) << input;
        std::string command = std::string(TELLMOOR_EXECUTABLE) + " " TELLMOOR_STORIES "/lantern.z5 < " +
                              (folder.path / "input").string() + " > " + (folder.path / "out").string();
        int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        std::ifstream in(folder.path / "out", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    TempFolder folder;
};

TEST_F(LongLine, IsCutToTheBufferAndTheNextLineIsReadAsItsOwn) {
    std::string out = Play(std::string(300, 'x') + "\nlook\n");
    // Lantern reads 120 characters: 79 on the prompt's row and 41 on the next.
    EXPECT_NE(out.find(">" + std::string(79, 'x') + "\n" + std::string(41, 'x') + "\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\n>look\n"), std::string::npos) << out;
}

TEST_F(LongLine, OfTenMegabytesTakesBoundedMemory) {
    std::string out = Play(std::string(10'000'000, 'a') + "\nlook\n");
    EXPECT_NE(out.find("\n>look\n"), std::string::npos);
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TELLMOOR_UNDER_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || defined(TELLMOOR_UNDER_SANITIZER)
    GTEST_SKIP() << "a sanitizer's own memory says nothing of the program's";
#endif
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    EXPECT_LT(usage.ru_maxrss, 50 * 1024) << "kilobytes at most, of the largest child so far";
}

}  // namespace

// signal_test.cpp: the exit signals in the batch front end, sent to the tellmoor command: each
// ends a story that computes and never reads again, or one that waits for a line, with
// 128 + the signal's number, the story's output written and its transcript and recording whole.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/ui/temp_folder.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Seconds of processor time that a process has used.
double processor_seconds(pid_t pid) {
    std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
    size_t name_end = stat.rfind(')');
    if (name_end == std::string::npos) return 0;
    std::istringstream fields(stat.substr(name_end + 2));
    std::string skipped;
    for (int field = 3; field < 14; ++field) fields >> skipped;  // state .. cmajflt
    long user = 0, system = 0;
    fields >> user >> system;
    return double(user + system) / double(sysconf(_SC_CLK_TCK));
}

// Polls until the condition holds; false when it has not after a long while (a hang).
template <class Condition>
bool wait_until(Condition condition) {
    for (int i = 0; i < 600; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

struct SignalCase {
    int signal;
    bool busy;  // computing when the signal comes; else waiting for a line
};

void PrintTo(const SignalCase& c, std::ostream* out) {
    *out << sigabbrev_np(c.signal) << (c.busy ? " while computing" : " while reading");
}

std::string case_name(const ::testing::TestParamInfo<SignalCase>& info) {
    return std::string(sigabbrev_np(info.param.signal)) + (info.param.busy ? "WhileComputing" : "WhileReading");
}

}  // namespace

class ExitSignal : public ::testing::TestWithParam<SignalCase> {
protected:
    // Starts tellmoor on the fixture that computes for ever once it has read a line, with the
    // transcript and recording in the test's folder; the input comes from `input`.
    pid_t Start(const fs::path& input) {
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 0, input.c_str(), O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&files, 1, (dir / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&files, 2, (dir / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::string story = TELLMOOR_FIXTURES "/signal/busy.z5";
        char* arguments[] = {const_cast<char*>(TELLMOOR_EXECUTABLE), const_cast<char*>("--batch"),
                             story.data(), nullptr};
        pid_t pid = -1;
        EXPECT_EQ(posix_spawn(&pid, TELLMOOR_EXECUTABLE, &files, nullptr, arguments, environ), 0);
        posix_spawn_file_actions_destroy(&files);
        return pid;
    }

    // The exit status, or -1 when the program did not exit by itself (it is then killed).
    static int StatusOf(pid_t pid) {
        int status = 0;
        if (!wait_until([&] { return waitpid(pid, &status, WNOHANG) == pid; })) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string FileAnswers() const {
        return (dir / "game.scr").string() + "\n" + (dir / "game.rec").string() + "\n";
    }

    TempFolder folder;
    const fs::path& dir = folder.path;
};

TEST_P(ExitSignal, EndsTheStoryWithItsOutputAndFilesWhole) {
    const SignalCase& sent = GetParam();
    int status;
    if (sent.busy) {
        std::ofstream(dir / "input") << FileAnswers() << "hello\n";
        pid_t pid = Start(dir / "input");
        ASSERT_GT(pid, 0);
        // A tenth of a second would do for all that comes before the loop.
        bool computing = wait_until([&] { return processor_seconds(pid) >= 0.5; });
        kill(pid, sent.signal);
        status = StatusOf(pid);
        ASSERT_TRUE(computing);
    } else {
        // A pipe that stays open: the read waits, and the prompt is written before it.
        ASSERT_EQ(mkfifo((dir / "input").c_str(), 0600), 0);
        int writer = open((dir / "input").c_str(), O_RDWR);
        ASSERT_GE(writer, 0);
        std::string answers = FileAnswers();
        ASSERT_EQ(write(writer, answers.data(), answers.size()), ssize_t(answers.size()));
        pid_t pid = Start(dir / "input");
        ASSERT_GT(pid, 0);
        bool prompted = wait_until([&] { return read_file(dir / "out").ends_with("Type a line.\n>"); });
        kill(pid, sent.signal);
        status = StatusOf(pid);
        close(writer);
        ASSERT_TRUE(prompted) << read_file(dir / "out");
    }
    EXPECT_EQ(status, 128 + sent.signal);
    std::string shown = sent.busy ? "Type a line.\n>hello\nComputing.\n" : "Type a line.\n>";
    EXPECT_NE(read_file(dir / "out").find(shown), std::string::npos) << read_file(dir / "out");
    EXPECT_EQ(read_file(dir / "game.scr"), shown);
    EXPECT_EQ(read_file(dir / "game.rec"), sent.busy ? "hello\n" : "");
    EXPECT_EQ(read_file(dir / "err"), "");
}

INSTANTIATE_TEST_SUITE_P(EachSignal, ExitSignal,
                         ::testing::Values(SignalCase{SIGINT, true}, SignalCase{SIGHUP, true},
                                           SignalCase{SIGTERM, true}, SignalCase{SIGINT, false},
                                           SignalCase{SIGHUP, false}, SignalCase{SIGTERM, false}),
                         case_name);

// fuzz_position.cpp: arbitrary bytes taken up as the kept position of a story that has just
// started, as when the program opens it again. A file that cannot be used must be set aside,
// the machine left as the restart made it; one that is taken must run on.
//
// Input: a byte that picks the story, then the position file. With TELLMOOR_FUZZ_MAKE_SEEDS
// set to a folder, the target writes a seed there for every story instead: the position kept
// at the read where a look and an inventory have run out.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "core/arithmetic.h"
#include "core/machine.h"
#include "core/windows.h"
#include "fuzz/fuzz_support.h"
#include "host/autosave.h"
#include "host/host_view.h"
#include "platform/headless/headless_backend.h"
#include "tests/core/fake_host.h"

namespace fs = std::filesystem;

// The host layer's settings, which the fake host leaves to its users: positions kept.
HostSettings host_settings;

constexpr long seed_budget = 3000;
constexpr long after_resume_budget = 5000;

namespace {

// A screen that takes its part when it is of an even size, so that both ways on are tried:
// the view's own checks of its part are not fuzzed here.
class FuzzView final : public HostView {
public:
    void PrepareGrid() override {}
    void ReleaseGrid() override {}
    int GetColumns() const override { return fake.columns; }
    int GetRows() const override { return fake.rows; }
    void ClearScreen() override {}
    void EraseArea(int, int, int, int) override {}
    void ScrollArea(int, int, int, int, int) override {}
    void GetCursor(int& row, int& column) const override { row = column = 0; }
    void SetCursor(int, int, bool) override {}
    void SetCaretVisible(bool) override {}
    void PutChar(int, bool) override {}
    void PutString(const char*) override {}
    void SetStyle(int) override {}
    void SetColours(int, int) override {}
    int ReadKey(int) override { return 0; }
    int ReadLine(char*, int, int) override { return 0; }
    void KeepForNextRead(int) override {}
    void ShowPendingOutput() override {}
    void RegainFocus() override {}
    void ResizeGrid(int) override {}
    void KeepScreen(std::vector<uint8_t>& out) override { out.insert(out.end(), {0, 80, 0, 25}); }
    bool PutBackScreen(const uint8_t*, size_t size, int) override { return size % 2 == 0; }
    bool InputClosed() const override { return false; }
    void TypeAgain(const char* text) override { typed = text; }

    std::string typed;
};

class FuzzFrame final : public HostFrame {
public:
    void UpdateMenu() override {}
    void SetTitle(const char* title) override { m_title = title; }
    const std::string& Title() const override { return m_title; }
    void ResetDocument() override {}
    void BringToForeground() override {}

private:
    std::string m_title = "Tellmoor";
};

FuzzView view;
FuzzFrame frame;
platform::HeadlessBackend backend{80, 25, 1, 1};

struct Snapshot {
    std::vector<zbyte> memory;
    std::vector<zword> live_stack;
    uint32_t pc, sp, fp;
    int window;
    unsigned seed;
    bool operator==(const Snapshot&) const = default;
};

Snapshot snapshot() {
    return {std::vector<zbyte>(story_image, story_image + header.dynamic_size),
            std::vector<zword>(machine.stack() + machine.sp, machine.stack() + stack_size),
            machine.pc, machine.sp, machine.fp, current_window, random_state().seed};
}

bool start(const FuzzStory& chosen) {
    return start_with_budget(write_fuzz_file(chosen.name, chosen.bytes.data(), chosen.bytes.size()));
}

void resume_and_go_on(const uint8_t* data, size_t size) {
    std::string path = autosave_path();
    fs::create_directories(autosave_folder());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    Snapshot before = snapshot();
    script_commands();
    instruction_budget = after_resume_budget;
    try {
        autosave_resume(view, frame);
    } catch (const FatalError&) {
        return;
    } catch (const InputExhausted&) {
        return;
    }
    if (fs::exists(path + ".set-aside")) {
        if (snapshot() == before) return;
        std::fprintf(stderr, "a position set aside changed the machine\n");
        std::abort();
    }
    continue_with_budget(after_resume_budget);
}

void make_seeds(const char* folder) {
    for (size_t i = 0; i < fuzz_stories().size(); ++i) {
        if (start(fuzz_stories()[i])) {
            fake.at_wait = [](const char* line) { autosave_at_wait(view, frame, line); };
            fake.type_line("look");
            fake.type_line("inventory");
            continue_with_budget(seed_budget);
            std::ifstream kept(autosave_path(), std::ios::binary);
            std::vector<char> seed{char(i)};
            seed.insert(seed.end(), std::istreambuf_iterator<char>(kept), std::istreambuf_iterator<char>());
            if (seed.size() > 1)
                std::ofstream(std::string(folder) + "/" + fuzz_stories()[i].name + ".position", std::ios::binary)
                    .write(seed.data(), std::streamsize(seed.size()));
        }
        end_story();
        clear_fuzz_folder();
    }
}

// Positions under the fuzz folder. Its first use makes it the working directory: not before
// libFuzzer has found its folders, which may be named relative to the one it started in.
bool keep_positions_in_fuzz_folder() {
    setenv("XDG_STATE_HOME", (fuzz_folder() + "/state").c_str(), 1);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::set_backend(&backend);
    host_settings.resume = true;
    if (const char* folder = std::getenv("TELLMOOR_FUZZ_MAKE_SEEDS")) {
        keep_positions_in_fuzz_folder();
        make_seeds(folder);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = keep_positions_in_fuzz_folder();
    if (size < 1 || !ready) return 0;
    if (start(pick_story(data[0]))) resume_and_go_on(data + 1, size - 1);
    end_story();
    clear_fuzz_folder();
    backend.message_boxes.clear();
    return 0;
}

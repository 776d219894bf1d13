// app_fixture.h: the application on the headless backend as the interactive front ends run
// it, with its settings file in a temporary folder and stories played on the interpreter
// thread while the test thread plays the user-interface thread.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "core/machine.h"
#include "host/host_view.h"
#include "host/user_options.h"
#include "platform/headless/headless_backend.h"
#include "platform/profile_store.h"
#include "resources/resources.h"
#include "tests/ui/temp_folder.h"
#include "ui/VorlixCE.h"

class AppTest : public ::testing::Test {
protected:
    static constexpr const char* lantern = TELLMOOR_STORIES "/lantern.z5";

    void SetUp() override {
        reset_user_options();
        saved_more_prompts = host_settings.more_prompts;
        host_settings.more_prompts = false;
        platform::set_backend(&backend);
        app = std::make_unique<CVorlixCEApp>();
    }

    void TearDown() override {
        if (app->Document().ThreadRunning()) {
            app->View().CloseInput();
            EXPECT_TRUE(backend.PumpUntil([&] { return !app->Document().ThreadRunning(); }));
        }
        // The thread's last message and its end.
        backend.PumpUntil([&] { return backend.ended_threads == started_threads; });
        app.reset();
        platform::set_backend(nullptr);
        host_settings.more_prompts = saved_more_prompts;
        reset_user_options();
        // The header outlives the story's image; line reads of other tests look at it.
        header = StoryHeader{};
    }

    std::string SettingsPath() const { return (folder.path / "Vorlix" / "Tellmoor.ini").string(); }
    void WriteSettings(const std::string& text) {
        std::filesystem::create_directories(folder.path / "Vorlix");
        std::ofstream(SettingsPath(), std::ios::binary) << text;
    }
    std::string ReadSettings() const {
        std::ifstream in(SettingsPath(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // InitInstance on the settings file as it stands.
    bool Start(const std::string& story = "") {
        store = std::make_unique<platform::ProfileStore>(SettingsPath());
        bool started = app->InitInstance(store.get(), story);
        if (app->Document().ThreadRunning()) ++started_threads;
        return started;
    }
    // Opens a story through "Open Story File".
    void Open(const std::string& path) {
        backend.file_answers.push_back(path);
        bool running = app->Document().ThreadRunning();
        backend.Command(resources::command_open);
        if (!running && app->Document().ThreadRunning()) ++started_threads;
    }
    // Ctrl and a letter, through the accelerator table.
    void Ctrl(char letter) {
        for (const resources::Accelerator& accelerator : resources::accelerators)
            if (accelerator.letter == letter) backend.Command(accelerator.command);
    }

    // Waits until the story waits for input with nothing queued.
    bool WaitForInput() {
        return backend.PumpUntil([&] {
            return (app->View().IsBlockedForInput() && app->View().HasGrid()) ||
                   !app->Document().ThreadRunning();
        }) && app->Document().ThreadRunning();
    }
    // Types a line and waits until the story asks for the next input.
    bool Play(const std::string& line) {
        backend.Type(line + "\r");
        return WaitForInput();
    }
    bool WaitForEnd() {
        return backend.PumpUntil([&] { return backend.ended_threads == started_threads; });
    }

    // The grid's rows, trailing blanks removed.
    std::string Screen() {
        std::string text;
        for (const std::u16string& cells : app->View().GridText()) {
            std::string row(cells.begin(), cells.end());
            text += row.erase(row.find_last_not_of(' ') + 1) + "\n";
        }
        return text;
    }

    // The texts of the bar's popup, "-" for a separator.
    std::vector<std::string> PopupTexts(size_t popup) const {
        std::vector<std::string> texts;
        for (const platform::MenuItem& item : backend.command_bar.popups.at(popup).items)
            texts.push_back(item.command ? item.text : "-");
        return texts;
    }

    platform::HeadlessBackend backend{80, 25, 8, 16};
    std::unique_ptr<CVorlixCEApp> app;
    std::unique_ptr<platform::ProfileStore> store;
    TempFolder folder;
    int started_threads = 0;
    bool saved_more_prompts = true;
};

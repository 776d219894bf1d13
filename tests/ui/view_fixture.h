// view_fixture.h: the application on the headless backend, with a helper that runs reads on
// an interpreter thread of its own while the test thread plays the user-interface thread.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "host/user_options.h"
#include "platform/headless/headless_backend.h"
#include "ui/VorlixCE.h"

class ViewTest : public ::testing::Test {
protected:
    static constexpr int columns = 20;
    static constexpr int rows = 6;

    ViewTest() : ViewTest(columns, rows, 1, 1) {}
    // A device of other cells than the default one-unit cells.
    ViewTest(int device_columns, int device_rows, int cell_width, int cell_height)
        : backend(device_columns, device_rows, cell_width, cell_height) {}

    void SetUp() override {
        user_options.use_styles = 0;
        user_options.base_style = 0;
        user_options.use_colours = 1;
        user_options.ascii_substitutes = 1;
        user_options.font_height = 0;
        platform::set_backend(&backend);
        app = std::make_unique<CVorlixCEApp>();
        view().PrepareGrid();
    }

    void TearDown() override {
        if (reader.joinable()) {
            view().CloseInput();
            backend.PumpUntil([&] { return reader_done.load(); });
            reader.join();
        }
        view().ReleaseGrid();
        app.reset();
        platform::set_backend(nullptr);
    }

    CVorlixCEView& view() { return app->View(); }

    // The characters of a grid row, trailing blanks removed.
    std::string Row(int row) {
        std::string text;
        for (int c = 0; c < view().GetColumns(); ++c) text += char(view().CellChar(row, c));
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    }

    // Starts a read on the interpreter thread and waits until it waits for input.
    void StartRead(std::function<int()> read) {
        reader_done = false;
        reader = std::thread([this, read] {
            try {
                result = read();
            } catch (const InterpreterThreadEnd&) {
                result = -2;
            }
            reader_done = true;
        });
        WaitUntilBlocked();
    }
    void StartLine(int max, const char* preload = "") {
        std::snprintf(line, sizeof line, "%s", preload);
        StartRead([this, max] { return view().ReadLine(line, max, 0); });
    }
    void WaitUntilBlocked() {
        ASSERT_TRUE(backend.PumpUntil([&] { return view().IsBlockedForInput() || reader_done; }));
    }
    // Types the text, waits until the editor has taken it all.
    void Type(const std::string& text) {
        backend.Type(text);
        WaitUntilBlocked();
    }
    int FinishRead() {
        EXPECT_TRUE(backend.PumpUntil([&] { return reader_done.load(); }));
        reader.join();
        return result;
    }

    platform::HeadlessBackend backend;
    std::unique_ptr<CVorlixCEApp> app;
    std::thread reader;
    std::atomic<bool> reader_done{true};
    int result = 0;
    char line[256] = {};
};

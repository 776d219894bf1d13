// backend_test.cpp: the terminal backend on a pseudo-terminal: the keys, Alt and Ctrl letters,
// clicks, signals, resizes, sent messages, timers and dialogs, as the view and the main frame
// receive them. The keys typed end with Ctrl+Q, whose command ends the loop: everything typed
// before it has been handled by then.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>
#include <tuple>

#include "platform/term/terminal_backend.h"
#include "resources/resources.h"
#include "tests/terminal/rendition.h"
#include "tests/ui/temp_folder.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// A terminal of the given size whose other end is the test: what is typed goes in, what the
// program draws is kept.
class PseudoTerminal {
public:
    PseudoTerminal(int columns, int rows) {
        m_master = posix_openpt(O_RDWR | O_NOCTTY);
        EXPECT_GE(m_master, 0);
        grantpt(m_master);
        unlockpt(m_master);
        Resize(columns, rows);
        int slave = open(ptsname(m_master), O_RDWR | O_NOCTTY);
        EXPECT_GE(slave, 0);
        in = fdopen(slave, "r");
        out = fdopen(dup(slave), "w");
        m_drain = std::thread([this] {
            char bytes[4096];
            for (ssize_t length; (length = read(m_master, bytes, sizeof bytes)) > 0;) {
                std::lock_guard lock(m_mutex);
                m_output.append(bytes, size_t(length));
                m_drawn.notify_all();
            }
        });
    }
    ~PseudoTerminal() {
        std::fclose(in);
        std::fclose(out);  // with the last end of the terminal closed, the reads end
        m_drain.join();
        close(m_master);
    }
    void Type(const std::string& bytes) { EXPECT_EQ(write(m_master, bytes.data(), bytes.size()), ssize_t(bytes.size())); }
    // Waits until the program has drawn the text (in one piece, as curses draws a run of
    // cells of one look); false after a minute.
    bool WaitForOutput(const std::string& text) {
        std::unique_lock lock(m_mutex);
        return m_drawn.wait_for(lock, std::chrono::seconds(60), [&] { return m_output.find(text) != std::string::npos; });
    }
    std::string Output() {
        std::lock_guard lock(m_mutex);
        return m_output;
    }
    void Resize(int columns, int rows) {
        winsize size{};
        size.ws_col = (unsigned short)columns;
        size.ws_row = (unsigned short)rows;
        ioctl(m_master, TIOCSWINSZ, &size);
    }

    std::FILE* in = nullptr;
    std::FILE* out = nullptr;

private:
    int m_master = -1;
    std::mutex m_mutex;
    std::condition_variable m_drawn;
    std::string m_output;
    std::thread m_drain;
};

using Message = std::tuple<unsigned, intptr_t, intptr_t>;

struct FakeView : ViewWindow {
    intptr_t OnMessage(unsigned message, intptr_t wparam, intptr_t lparam) override {
        if (message == WM_TIMER) {
            ++timer_ticks;
            if (on_timer) on_timer();
        } else if (message == WM_PASTE) {
            pasted.push_back(*reinterpret_cast<const std::string*>(lparam));
        } else {
            messages.emplace_back(message, wparam, lparam);
        }
        return 1;
    }
    void OnDraw(DeviceContext& dc) override {
        if (draw) draw(dc);
        else dc.TextOut(0, 0, u"view\x18text", 9);
    }

    std::vector<Message> messages;
    std::vector<std::string> pasted;
    int timer_ticks = 0;
    std::function<void()> on_timer;
    std::function<void(DeviceContext&)> draw;
};

// Records the commands; Ctrl+Q's command ends the loop, and others may do more.
struct FakeFrame : CommandTarget {
    explicit FakeFrame(TerminalBackend& backend) : backend(backend) {}
    void OnCommand(int command) override {
        commands.push_back(command);
        if (command == resources::command_exit) backend.Quit();
        if (auto found = actions.find(command); found != actions.end()) found->second();
    }
    bool IsChecked(int) override { return false; }

    TerminalBackend& backend;
    std::vector<int> commands;
    std::map<int, std::function<void()>> actions;
};

class TerminalBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TERM", "xterm-256color", 1);
        std::string error;
        ASSERT_TRUE(backend.Start(error)) << error;
        backend.AttachView(&view);
        backend.AttachFrame(&frame);
        backend.SetCommandBar(resources::command_bar(resources::story_menu));
    }
    void TearDown() override { backend.Stop(); }

    // Runs the loop until it is ended, or for at most a minute, which fails the test.
    void Run() {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        std::thread guard([&] {
            std::unique_lock lock(mutex);
            if (!done.wait_for(lock, std::chrono::seconds(60), [&] { return finished; })) {
                ADD_FAILURE() << "the loop did not end";
                backend.Quit();
            }
        });
        backend.Run();
        {
            std::lock_guard lock(mutex);
            finished = true;
        }
        done.notify_all();
        guard.join();
    }
    // Ends the loop through a sent message, once what is already pending has been handled.
    void RunUntilSentQuit() {
        std::thread sender([&] { backend.Send([&] { backend.Quit(); }); });
        Run();
        sender.join();
    }
    std::vector<Message> Messages(unsigned kind) const {
        std::vector<Message> chosen;
        for (const Message& message : view.messages)
            if (std::get<0>(message) == kind) chosen.push_back(message);
        return chosen;
    }

    PseudoTerminal terminal{80, 25};
    TerminalBackend backend{terminal.in, terminal.out};
    FakeView view;
    FakeFrame frame{backend};
};

Message character(int code) { return {WM_CHAR, code, 0}; }
Message key_down(int key) { return {WM_KEYDOWN, key, 0}; }

}  // namespace

TEST_F(TerminalBackendTest, TheClientAreaIsTheTerminalAboveTheBarInPixelsOfCells) {
    Rect client = backend.ClientRect();
    EXPECT_EQ(client.Width(), 8 * 80);
    EXPECT_EQ(client.Height(), 16 * 24);
    std::unique_ptr<DeviceContext> dc = backend.GetDC();
    EXPECT_EQ(dc->TextExtent(u"WWWWWWWWWW", 10).width, 80);
    EXPECT_EQ(dc->TextExtent(u"W", 1).height, 16);
}

TEST_F(TerminalBackendTest, KeysReachTheViewAsCharactersAndVirtualKeys) {
    terminal.Type("ab ~\r\x7f\x08\t");
    terminal.Type("\033OA\033OB\033OD\033OC\033[A\033[B\033[D\033[C");  // both forms of the arrows
    terminal.Type("\033OH\033OF\033[1~\033[4~\033[3~\033[2~\033[5~\033[6~");
    terminal.Type("\xC3\xA9\033[99;9~\x02");  // UTF-8 e-acute; an unknown key: nothing; Ctrl+B
    terminal.Type("\x11");
    Run();
    EXPECT_EQ(view.messages,
              (std::vector<Message>{character('a'), character('b'), character(' '), character('~'), character(13),
                                    character(8), character(8), character(9), key_down(0x26), key_down(0x28),
                                    key_down(0x25), key_down(0x27), key_down(0x26), key_down(0x28), key_down(0x25),
                                    key_down(0x27), key_down(0x24), key_down(0x23), key_down(0x24), key_down(0x23),
                                    key_down(0x2E), key_down(0x2D), key_down(0x21), key_down(0x22), character(0xE9),
                                    character(2)}));
    EXPECT_EQ(frame.commands, std::vector<int>{resources::command_exit});
}

TEST_F(TerminalBackendTest, ModifiedKeysFunctionKeysAndTheKeypadReachTheViewAsVirtualKeys) {
    terminal.Type("\033[1;5D\033[1;5C\033[5;2~\033[6;2~\033[1;2A\033[3;5~");  // as the description names them
    terminal.Type("\033OP\033OQ\033[15~\033[24~\033[1;2P\033[23;5~");           // F1, F2, F5, F12, Shift+F1, Ctrl+F11
    terminal.Type("\033Op\033Oy");  // the keypad's 0 and 9 in its application mode
    terminal.Type("\x11");
    Run();
    auto key = [](int virtual_key, intptr_t modifiers = 0) { return Message{WM_KEYDOWN, virtual_key, modifiers}; };
    EXPECT_EQ(view.messages,
              (std::vector<Message>{key(0x25, key_ctrl), key(0x27, key_ctrl), key(0x21, key_shift), key(0x22, key_shift),
                                    key(0x26, key_shift), key(0x2E, key_ctrl), key(vk_f1), key(vk_f1 + 1),
                                    key(vk_f1 + 4), key(vk_f1 + 11), key(vk_f1, key_shift), key(vk_f1 + 10, key_ctrl),
                                    key(vk_numpad0), key(vk_numpad0 + 9)}));
}

TEST_F(TerminalBackendTest, APasteIsTextForTheViewNeverKeysOrShortcuts) {
    terminal.Type("\033[200~take l\xC3\xA4mp\x11\x0f\r\033OP\033[1;5D\033f");
    terminal.Type("\033[201~");
    terminal.Type("\033[200~\033[201~x");  // an empty paste gives nothing
    terminal.Type("\x11");
    Run();
    EXPECT_EQ(view.pasted, std::vector<std::string>{"take l\xC3\xA4mp\x11\x0f\r\033OP\033[1;5D\033f"});
    EXPECT_EQ(view.messages, std::vector<Message>{character('x')});
    EXPECT_EQ(frame.commands, std::vector<int>{resources::command_exit});
}

TEST_F(TerminalBackendTest, CtrlLettersAreTheAcceleratorsOrGoToTheViewAndNeverSignals) {
    terminal.Type("\x03\x1a\x13\x0e\x0f\x18\x16\x01\x11");
    Run();
    EXPECT_EQ(frame.commands, (std::vector<int>{resources::command_copy, resources::command_undo_edit,
                                                resources::command_save, resources::command_new, resources::command_open,
                                                resources::command_cut, resources::command_paste, resources::command_exit}));
    EXPECT_EQ(view.messages, std::vector<Message>{character(1)});  // Ctrl+A, for the line editor
}

TEST_F(TerminalBackendTest, AltLettersOpenAPopupOrAreTheViewsHotKeys) {
    terminal.Type("\033h\033U");  // no popup begins with them
    terminal.Type("\033f\r");     // File, and its first item
    terminal.Type("\033M\033");   // Macro, closed again by Escape
    terminal.Type("\x11");
    Run();
    EXPECT_EQ(view.messages, (std::vector<Message>{{WM_SYSCHAR, 'h', 0}, {WM_SYSCHAR, 'u', 0}}));
    EXPECT_EQ(frame.commands, (std::vector<int>{resources::command_close, resources::command_exit}));
}

TEST_F(TerminalBackendTest, F10TakesTheBarWhoseButtonsArePressedByEnter) {
    terminal.Type("\033[21~\033OC\033OC\033OC\r");  // F10, Right past Macro and Options to Look, Enter
    terminal.Type("\033[21~\033OD\033OB\033OA\r");  // F10, Left round to Open, Down presses it: Up and Enter go to the view
    terminal.Type("\x11");
    Run();
    EXPECT_EQ(frame.commands,
              (std::vector<int>{resources::command_look, resources::command_open_object, resources::command_exit}));
    EXPECT_EQ(view.messages, (std::vector<Message>{key_down(0x26), character(13)}));
}

TEST_F(TerminalBackendTest, ClicksGoToTheViewInPixelsOrToTheBar) {
    // Typed together, as a script types them: each report counts, none is merged with the next.
    terminal.Type("\033[<0;11;3M\033[<0;11;3m");  // column 10, row 2
    terminal.Type("\033[<0;1;1M\033[<0;1;1m");    // the first cell
    terminal.Type("\033[<0;25;25M\033[<0;25;25m");  // [Look]
    terminal.Type("\033[<0;71;25M\033[<0;71;25m");  // nothing there on the bar
    terminal.Type("\033[<2;5;5M\033[<64;5;5M\033[<65;5;5M");  // the right button: nothing; the wheel
    terminal.Type("\033[<0;3;25M\033[<35;3;10M\033[<0;3;25m");  // File opens, the pointer moves
    terminal.Type("\033[<0;60;2M\033[<0;60;2m");    // a click elsewhere only closes it
    terminal.Type("\033[M 5&\033[M#5&");             // the older kind of report: column 20, row 5
    terminal.Type("z\x11");
    Run();
    EXPECT_EQ(view.messages, (std::vector<Message>{{WM_LBUTTONDOWN, 84, 40}, {WM_LBUTTONDOWN, 4, 8},
                                                   {WM_MOUSEWHEEL, 3, 0}, {WM_MOUSEWHEEL, -3, 0},
                                                   {WM_LBUTTONDOWN, 164, 88}, character('z')}));
    EXPECT_EQ(frame.commands, (std::vector<int>{resources::command_look, resources::command_exit}));
}

TEST_F(TerminalBackendTest, AClickOnAnItemOfAnOpenPopupChoosesIt) {
    terminal.Type("\033[<0;3;25M\033[<0;3;25m");  // File: its twelve items end right above the bar
    terminal.Type("\033[<0;5;23M\033[<0;5;23m");  // the last of them
    terminal.Type("\033[<0;9;25M\033[<0;9;25m\033[<0;10;21M\033[<0;10;21m");  // Macro, a press on its border
    terminal.Type("\x1b\x11");  // Escape closes it: the view gets nothing
    Run();
    EXPECT_EQ(frame.commands, (std::vector<int>{resources::command_show_compass, resources::command_exit}));
    EXPECT_TRUE(view.messages.empty());
}

TEST_F(TerminalBackendTest, TerminationAndHangUpEndTheStoryThroughTheFrameOnce) {
    std::raise(SIGTERM);
    std::raise(SIGHUP);
    std::raise(SIGINT);
    Run();
    EXPECT_EQ(frame.commands, std::vector<int>{resources::command_exit});
}

TEST_F(TerminalBackendTest, AResizeTellsTheViewUnlessTheTerminalIsTooSmall) {
    terminal.Resize(100, 30);
    std::raise(SIGWINCH);
    terminal.Type("\x11");
    Run();
    EXPECT_EQ(Messages(WM_SIZE), (std::vector<Message>{{WM_SIZE, 800, 464}}));

    terminal.Resize(15, 4);
    std::raise(SIGWINCH);
    RunUntilSentQuit();
    EXPECT_EQ(Messages(WM_SIZE).size(), 1u);
    EXPECT_EQ(backend.ClientRect().Width(), 8 * 15);
    EXPECT_EQ(backend.ClientRect().Height(), 16 * 3);

    terminal.Resize(300, 300);  // the story's header holds bytes
    std::raise(SIGWINCH);
    RunUntilSentQuit();
    EXPECT_EQ(Messages(WM_SIZE).back(), (Message{WM_SIZE, 8 * 255, 16 * 255}));
}

TEST_F(TerminalBackendTest, SentMessagesRunOnTheLoopsThreadAndTimersFire) {
    std::thread::id ran_on;
    // The timer is set by the sent message, so that the loop runs until both have been seen.
    std::thread other([&] {
        backend.Send([&] {
            ran_on = std::this_thread::get_id();
            backend.SetTimer(view, 7, 1);
        });
    });
    view.on_timer = [&] {
        backend.KillTimer(view, 7);
        backend.Quit();
    };
    Run();
    other.join();
    EXPECT_EQ(ran_on, std::this_thread::get_id());
    EXPECT_EQ(view.timer_ticks, 1);
}

TEST_F(TerminalBackendTest, ADialogTakesTheKeysUntilItEnds) {
    struct Handler : DialogHandler {
        std::string name;
        void OnButton(Dialog& dialog, int control) override {
            name = dialog.GetText(resources::macro_name);
            DialogHandler::OnButton(dialog, control);
        }
    } handler;
    int result = 0;
    frame.actions[resources::command_edit_macros] = [&] { result = backend.RunDialog(resources::macro_dialog, handler); };
    frame.actions[resources::command_new] = [&] { frame.OnCommand(resources::command_edit_macros); };
    // Ctrl+N opens it; Tab past Add and Delete to the name; Ctrl+Q in the dialog does nothing.
    terminal.Type("\x0e\t\t\tinx\x7fv\x11\r");
    terminal.Type("x\x11");  // after the dialog, to the view again
    Run();
    EXPECT_EQ(result, dialog_ok);
    EXPECT_EQ(handler.name, "inv");
    EXPECT_EQ(view.messages, std::vector<Message>{character('x')});
}

TEST_F(TerminalBackendTest, APasteIntoADialogIsTypedIntoItsFieldWithoutItsControls) {
    struct Handler : DialogHandler {
        std::string name;
        void OnButton(Dialog& dialog, int control) override {
            name = dialog.GetText(resources::macro_name);
            DialogHandler::OnButton(dialog, control);
        }
    } handler;
    frame.actions[resources::command_new] = [&] { backend.RunDialog(resources::macro_dialog, handler); };
    terminal.Type("\x0e\t\t\t");  // Ctrl+N opens it; Tab to the name
    terminal.Type("\033[200~lo\rok\x11\033[201~\r");  // Enter after the paste presses OK
    terminal.Type("\x11");
    Run();
    EXPECT_EQ(handler.name, "look");
    EXPECT_TRUE(view.pasted.empty());
}

TEST_F(TerminalBackendTest, TheFileDialogOfAnotherThreadReturnsThePathChosen) {
    TempFolder folder;
    std::optional<std::string> chosen;
    std::thread interpreter;
    frame.actions[resources::command_save] = [&] {
        interpreter = std::thread([&] {
            chosen = backend.FileDialog(false, "/elsewhere/game.sav", folder.path.string());
            backend.Send([&] { backend.Quit(); });
        });
    };
    terminal.Type("\x13");  // Ctrl+S
    std::thread typist([&] {
        EXPECT_TRUE(terminal.WaitForOutput("Save As"));
        terminal.Type("\r");
    });
    Run();
    typist.join();
    interpreter.join();
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, fs::path(folder.path).lexically_normal().string() + "/game.sav");
}

TEST_F(TerminalBackendTest, StylesAndTheDisplaysOwnColoursAreWhatTheTerminalIsTold) {
    FontHandle italic = backend.CreateFont({0, 0, false, true}), bold = backend.CreateFont({0, 0, true, false}),
               both = backend.CreateFont({0, 0, true, true}), plain = backend.CreateFont({});
    view.draw = [&](DeviceContext& dc) {
        auto draw = [&](int row, const char16_t* text, FontHandle font, Colour text_colour, Colour back_colour) {
            dc.SelectFont(font);
            dc.SetTextColour(text_colour);
            dc.SetBackColour(back_colour);
            dc.TextOut(0, 16 * row, text, 5);
        };
        draw(0, u"plain", plain, colour_default_foreground, colour_default_background);
        draw(1, u"slant", italic, colour_default_foreground, colour_default_background);
        draw(2, u"heavy", bold, colour_default_foreground, colour_default_background);
        draw(3, u"boths", both, colour_default_foreground, colour_default_background);
        draw(4, u"swaps", plain, colour_default_background, colour_default_foreground);
        draw(5, u"reds.", plain, Rgb(255, 0, 0), colour_default_background);
        draw(6, u"blues", plain, colour_default_background, Rgb(0, 0, 255));
        draw(7, u"black", plain, Rgb(0, 0, 0), Rgb(255, 255, 255));
    };
    RunUntilSentQuit();
    ASSERT_TRUE(terminal.WaitForOutput("black"));
    Rendition shown(terminal.Output());
    auto look_of = [&](const std::string& word) {
        Look look{true, true, true, "none", "none"};
        shown.LookOf(word, look);
        return look;
    };
    EXPECT_EQ(look_of("plain"), Look{});
    EXPECT_EQ(look_of("slant"), (Look{false, true, false, "", ""}));
    EXPECT_EQ(look_of("heavy"), (Look{true, false, false, "", ""}));
    EXPECT_EQ(look_of("boths"), (Look{true, true, false, "", ""}));
    EXPECT_EQ(look_of("swaps"), (Look{false, false, true, "", ""}));
    EXPECT_EQ(look_of("reds."), (Look{false, false, false, "5;196;", ""}));
    EXPECT_EQ(look_of("blues"), (Look{false, false, true, "5;21;", ""}));  // reversed: the terminal's background as text
    EXPECT_EQ(look_of("black"), (Look{false, false, false, "5;16;", "5;231;"}));
}

// The loop sleeps with no timer to wake it: only the invalidation itself can have it draw.
TEST_F(TerminalBackendTest, AnInvalidationFromAnotherThreadIsDrawnAtOnce) {
    std::atomic<int> draws{0};
    view.draw = [&](DeviceContext& dc) {
        ++draws;
        dc.TextOut(0, 0, u"drawn", 5);
    };
    auto wait_for_draw = [&](int count) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (draws < count && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return draws >= count;
    };
    bool redrawn = false;
    std::thread interpreter([&] {
        if (wait_for_draw(1)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the loop is asleep by now
            backend.Invalidate(false);
            redrawn = wait_for_draw(2);
        }
        backend.Send([&] { backend.Quit(); });
    });
    Run();
    interpreter.join();
    EXPECT_TRUE(redrawn);
}

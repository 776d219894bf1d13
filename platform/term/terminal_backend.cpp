// terminal_backend.cpp: the terminal backend's loop: waking, keys and the mouse, the command
// bar and its popups, modal dialogs, timers, signals and putting the screen together.
#include "platform/term/terminal_backend.h"

#include <poll.h>
#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cwctype>

#include "platform/exit_signals.h"
#include "platform/term/file_dialog.h"
#include "platform/term/text.h"
#include "resources/resources.h"

namespace platform {

using namespace term;

namespace {

// What the resize handler shares with the loop: it only writes the pipe.
volatile std::sig_atomic_t wake_descriptor = -1;
// The action that was in force before ours: the handler below passes each signal on to it, and it
// is put back when the backend stops.
struct sigaction curses_resize_action;

// curses learns of the new size through its own handler; the loop is woken, whichever thread
// the signal came to.
extern "C" void on_resize_signal(int signal, siginfo_t* info, void* context) {
    // The flag tells which of the two handler members is the valid one, as they may share storage.
    // SIG_DFL and SIG_IGN are markers and not functions, so they must not be called.
    if (curses_resize_action.sa_flags & SA_SIGINFO) {
        if (curses_resize_action.sa_sigaction) curses_resize_action.sa_sigaction(signal, info, context);
    } else if (curses_resize_action.sa_handler != SIG_DFL && curses_resize_action.sa_handler != SIG_IGN) {
        curses_resize_action.sa_handler(signal);
    }
    write_wake_byte(wake_descriptor);
}

// Has to run after the screen is opened, since the action it saves is meant to be the handler that
// curses installs while starting.
void install_resize_handler() {
    struct sigaction action = {};
    action.sa_sigaction = on_resize_signal;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGWINCH, &action, &curses_resize_action);
}

void restore_resize_handler() { sigaction(SIGWINCH, &curses_resize_action, nullptr); }

constexpr const char* too_small_notice = "Tellmoor needs a terminal of at least 20 x 5";

}  // namespace

TerminalBackend::TerminalBackend(std::FILE* in, std::FILE* out)
    : m_in(in), m_out(out), m_uiThread(std::this_thread::get_id()) {
    // A queued message is run only in a turn of the loop, so its sender needs a way to end the
    // wait in poll.
    m_messages.SetWaker([this] { Wake(); });
}

TerminalBackend::~TerminalBackend() { Stop(); }

// The wake descriptor is set before any handler is installed, so that a signal arriving early has
// a pipe to write to. If the screen cannot be opened, the exit signals are given back and the
// backend stays unstarted. Calling it again once started changes nothing.
bool TerminalBackend::Start(std::string& error) {
    if (m_started) return true;
    if (!m_wake.IsOpen()) {
        error = "cannot make a pipe for the user-interface loop";
        return false;
    }
    wake_descriptor = m_wake.WriteEnd();
    // Before curses starts, so that it leaves these signals to us.
    catch_exit_signals(m_wake.WriteEnd());
    if (!m_screen.Open(m_in, m_out, error)) {
        release_exit_signals();
        return false;
    }
    install_resize_handler();
    m_columns = m_screen.Columns();
    m_rows = m_screen.Rows();
    m_started = true;
    m_inputOpen = true;
    // A hang-up or an exit command from an earlier run must not end this one.
    m_hungUp = m_exitSent = false;
    // A title set before the start was only stored, so it is sent to the terminal here.
    m_screen.SetTitle(m_title);
    m_invalid = true;
    return true;
}

// Undoes Start. The flag is cleared first, which makes a second call return at once and keeps
// Present and ReadKeys away from the closed screen. The descriptor is cleared only after both sets
// of handlers are gone.
void TerminalBackend::Stop() {
    if (!m_started) return;
    m_started = false;
    restore_resize_handler();
    m_screen.Close();
    release_exit_signals();
    wake_descriptor = -1;
}

// A Quit that came before Run makes it return without a single turn. The flag is cleared on the
// way out, so that Run can be called again.
int TerminalBackend::Run() {
    while (!m_quit) LoopOnce();
    m_quit = false;
    return 0;
}

void TerminalBackend::Wake() { m_wake.Wake(); }

// Marks the screen for composing afresh, from any thread.
void TerminalBackend::Changed() {
    // The flag is set before the wake, so the loop finds it when poll returns. On the
    // user-interface thread no wake is needed, because WaitForEvents looks at the flag before it
    // chooses how long to wait.
    m_invalid = true;
    if (!OnUiThread()) Wake();
}

// Drawing comes first, so that whatever the last turn changed is on the screen before the loop
// sleeps. Any handler called from here may open a dialog, whose RunModal runs further turns inside
// this one; no step may therefore count on the state being unchanged after such a call.
void TerminalBackend::LoopOnce() {
    Present();
    WaitForEvents();
    ReadKeys();
    m_messages.RunQueued();
    TakeSignals();
    // Several beeps asked for since the last turn sound as one.
    if (m_beep.exchange(false) && m_started) m_screen.Beep();
    FireTimers();
}

// Runs nested turns until the box ends or the program quits. The list holds a borrowed pointer,
// which is taken out again before returning, so the caller's box only has to live as long as this
// call. A box that ends while starting is never shown.
int TerminalBackend::RunModal(DialogBox& box) {
    box.Start();
    if (box.Ended()) return box.Result();
    m_menu.Close();
    m_hoverButton = -1;
    m_dialogs.push_back(&box);
    m_invalid = true;
    while (!box.Ended() && !m_quit) LoopOnce();
    // When Quit breaks the loop the flag stays set, so the loops of dialogs underneath and Run
    // itself unwind as well. A box that had not ended by then counts as cancelled.
    std::erase(m_dialogs, &box);
    m_invalid = true;
    return box.Ended() ? box.Result() : dialog_cancel;
}

void TerminalBackend::WaitForEvents() {
    pollfd descriptors[2] = {{m_wake.ReadEnd(), POLLIN, 0}, {fileno(m_in), POLLIN, 0}};
    // After a hang-up the input is no longer polled: it would report the hang-up on every call and
    // the loop would spin.
    int count = m_inputOpen ? 2 : 1;
    // With work waiting, poll only looks and does not sleep, so input that is already there is
    // still noticed in this turn.
    bool pending = m_invalid || m_overlaysStale || m_beep || m_quit;
    int timeout = pending ? 0 : MillisecondsToNextTimer();
    // A timeout and a failure, such as an interruption by a signal, are treated alike: the turn
    // goes on, and reads keys, messages, signals and timers anyway.
    if (poll(descriptors, nfds_t(count), timeout) <= 0) return;
    // The pipe is emptied before the queue and the flags are looked at. A wake that arrives later
    // leaves a new byte, which ends the next poll, so no request is slept through.
    if (descriptors[0].revents & POLLIN) m_wake.Drain();
    // A terminal that has gone away says so for ever: the story is ended, as on a hang-up.
    if (count == 2 && (descriptors[1].revents & (POLLHUP | POLLERR | POLLNVAL))) {
        m_inputOpen = false;
        m_hungUp = true;
    }
}

int TerminalBackend::MillisecondsToNextTimer() const {
    // For poll, -1 means to wait without a limit.
    if (m_timers.empty()) return -1;
    Clock::time_point next = m_timers.front().due;
    for (const Timer& timer : m_timers) next = std::min(next, timer.due);
    // Rounded up, because rounding down would wake the loop early: with 0.4 ms left the wait would
    // be 0, and the loop would spin until the timer was due.
    auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now()).count();
    // An overdue timer gives 0. The upper limit keeps the value within an int; a timer due in 90
    // seconds just costs one idle turn after 60, and the next wait is 30.
    return int(std::clamp<long long>(wait, 0, 60000));
}

// The due timers are gathered first and called afterwards, since a target may set or kill timers
// in OnMessage and so change the list under a running iteration.
void TerminalBackend::FireTimers() {
    Clock::time_point now = Clock::now();
    std::vector<std::pair<MessageTarget*, int>> due;
    for (Timer& timer : m_timers) {
        if (timer.due > now) continue;
        // Counted from now and not from the missed time, so a late loop does not catch up: a 100
        // ms timer that is 350 ms late fires once, then again 100 ms from now.
        timer.due = now + timer.period;
        due.emplace_back(timer.target, timer.id);
    }
    for (auto [target, id] : due) {
        // A timer that an earlier one killed does not fire.
        bool alive = std::any_of(m_timers.begin(), m_timers.end(),
                                 [target = target, id = id](const Timer& t) { return t.target == target && t.id == id; });
        if (alive) target->OnMessage(WM_TIMER, id, 0);
    }
}

// A character of one cell in a UTF-8 locale; in another locale, ASCII only.
bool TerminalBackend::ShowsCharacter(char32_t c) { return shows_in_one_cell(c); }

int TerminalBackend::ExitSignal() const {
    // A signal really received takes precedence over a hang-up seen only through poll.
    if (int signal = exit_signal()) return signal;
    return m_hungUp ? SIGHUP : 0;
}

void TerminalBackend::TakeSignals() {
    // The signal stays set, so without this second flag every later turn would send the exit
    // command again.
    if (!ExitSignal() || m_exitSent) return;
    m_exitSent = true;
    // Nobody is left to answer a dialog.
    for (DialogBox* box : m_dialogs) box->End(dialog_cancel);
    // The frame gets the ordinary exit command and so can close down in its own way. Without a
    // frame there is nobody to ask and the loop is stopped directly.
    if (m_frame) m_frame->OnCommand(resources::command_exit);
    else m_quit = true;
}

Rect TerminalBackend::ClientRect() {
    // The story's header holds the grid's size in bytes.
    int columns = std::min(m_columns.load(), 255);
    // The last row belongs to the command bar. A terminal of 80 x 24 thus gives the view 80 x 23
    // cells, or 640 x 368 pixels; the lower bound keeps a terminal of no rows from giving a
    // negative height.
    int rows = std::clamp(m_rows.load() - 1, 0, 255);
    return {0, 0, cell_width * columns, cell_height * rows};
}

// The device context keeps a reference to the screen, so it must not outlive the backend.
std::unique_ptr<DeviceContext> TerminalBackend::GetDC() {
    return std::make_unique<TerminalDC>(m_screen, m_fonts);
}

// The argument makes no difference, since composing clears the whole screen in any case.
void TerminalBackend::Invalidate(bool) { Changed(); }

// The list of timers is changed only inside Send, on the thread that also fires them, and
// therefore has no lock. Setting a timer again with the same target and id replaces it.
void TerminalBackend::SetTimer(MessageTarget& target, int id, int period_ms) {
    Send([&] {
        KillTimer(target, id);
        // A period of 0 would leave the timer due at every turn, and the loop would never sleep.
        Clock::duration period = std::chrono::milliseconds(std::max(period_ms, 1));
        // The target is held by address, so it has to kill its timers before it goes away.
        m_timers.push_back({&target, id, period, Clock::now() + period});
    });
}

void TerminalBackend::KillTimer(MessageTarget& target, int id) {
    Send([&] { std::erase_if(m_timers, [&](const Timer& t) { return t.target == &target && t.id == id; }); });
}

// On the user-interface thread, which draws the caret among the overlays.
void TerminalBackend::ChangeCaret(const std::function<void()>& change) {
    Send([&] {
        change();
        // Only the overlays and the cursor are drawn again; the view's text is left as it is.
        m_overlaysStale = true;
    });
}

void TerminalBackend::SetTitle(const std::string& title) {
    Send([&] {
        m_title = title;
        if (m_started) m_screen.SetTitle(title);
        // The title also stands in the command bar, whose layout depends on it.
        m_invalid = true;
    });
}

void TerminalBackend::SetCommandBar(const CommandBar& bar) {
    Send([&] {
        m_menu.Set(bar);
        // The index belonged to the buttons of the old bar and may not exist in the new one.
        m_hoverButton = -1;
        m_invalid = true;
    });
}

void TerminalBackend::Quit() {
    m_quit = true;
    if (!OnUiThread()) Wake();
}

void TerminalBackend::Beep() {
    // Only noted here, because the caller may be on another thread; the loop makes the sound.
    m_beep = true;
    Wake();
}

void TerminalBackend::MessageBox(const std::string& text, const std::string& caption) {
    Send([&] {
        // Without a screen the message goes to standard error, so that failures before the start
        // are still seen.
        if (!m_started) {
            std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
            return;
        }
        CellSize inside;
        std::vector<DialogItem> items = message_items(text, caption, m_rows, m_columns, inside);
        DialogHandler handler;
        DialogBox box(caption, inside, std::move(items), handler);
        // The callback refers to locals of this handler. That holds because it is only called for
        // boxes in the list of open dialogs, and RunModal takes the box out before the locals go.
        box.on_resize = [&](int rows, int columns) {
            std::vector<DialogItem> fitted = message_items(text, caption, rows, columns, inside);
            box.Relayout(inside, fitted);
        };
        RunModal(box);
    });
}

std::optional<std::string> TerminalBackend::FileDialog(bool open, const std::string& default_name,
                                                       const std::string& folder) {
    std::optional<std::string> chosen;
    Send([&] {
        if (!m_started) return;
        FileDialogBox dialog(open, default_name, folder, m_rows, m_columns);
        // Stays empty on a cancel, and also when the backend has not started. The variable is
        // captured by reference, so this needs Send to come back only after the handler has run.
        if (RunModal(dialog.Box()) == dialog_ok) chosen = dialog.Chosen();
    });
    return chosen;
}

int TerminalBackend::RunDialog(const DialogTemplate& dialog, DialogHandler& handler) {
    int result = dialog_cancel;
    Send([&] {
        if (!m_started) return;
        DialogBox box(dialog.caption, dialog_interior(dialog), template_items(dialog), handler);
        result = RunModal(box);
    });
    return result;
}

// The screen -----------------------------------------------------------------------------

bool TerminalBackend::TooSmall() const { return m_columns < min_columns || m_rows < min_rows; }

// Laid out afresh at each call from the current bar, title and width, so drawing and clicks work
// from the same rule. Pointers found in the result are good only while the caller keeps the
// vector.
std::vector<BarSlot> TerminalBackend::Slots() const {
    return layout_command_bar(m_menu.Bar(), widen(m_title), m_columns, m_screen.Ellipsis());
}

// To be called only while a popup is selected, as the index is used unchecked. If the bar has no
// slot for its title, the popup is placed at column 1.
PopupBox TerminalBackend::OpenPopupBox(const std::vector<BarSlot>& slots) const {
    int index = m_menu.SelectedIndex();
    const BarSlot* slot = find_slot(slots, BarSlot::popup, index);
    return popup_box(m_menu.Bar().popups[size_t(index)], slot ? slot->column : 1, m_menu.SelectedItem(),
                     m_columns, m_rows);
}

// The button whose tool tip shows: the one chosen in the bar, or the one under the pointer.
int TerminalBackend::ToolTipButton() const {
    if (m_menu.CurrentMode() == MenuBar::Mode::bar && m_menu.SelectedKind() == BarSlot::button)
        return m_menu.SelectedIndex();
    return m_menu.Active() ? -1 : m_hoverButton;
}

void TerminalBackend::Present() {
    if (!m_started) return;
    // The flag is cleared before composing, so a change announced meanwhile from another thread
    // causes another pass. Text that the view draws through its own device context sets only the
    // touched mark: normally the overlays are then laid over it again, but on a terminal that is
    // too small the notice has to be restored.
    if (m_invalid.exchange(false) || (m_screen.Touched() && TooSmall())) Compose();
    else if (m_screen.Touched() || m_overlaysStale) DrawOverlays();
}

void TerminalBackend::Compose() {
    m_screen.Clear();
    if (TooSmall()) {
        m_screen.DrawNotice(too_small_notice);
        m_screen.PlaceCursor(false);
        m_screen.Refresh();
        return;
    }
    if (m_view) {
        TerminalDC dc(m_screen, m_fonts);
        m_view->OnDraw(dc);
    }
    DrawOverlays();
}

// The bar, an open popup, a tool tip and the dialogs, over the view; then the cursor.
void TerminalBackend::DrawOverlays() {
    m_overlaysStale = false;
    // Collects the rectangles in which the caret must not show, beginning with the picture that
    // the view drew.
    std::vector<CellRect> covered{m_screen.PictureCells()};
    std::vector<BarSlot> slots = Slots();
    m_screen.DrawBar(slots, m_menu);
    if (m_menu.CurrentMode() == MenuBar::Mode::popup) {
        PopupBox box = OpenPopupBox(slots);
        m_screen.DrawPopup(m_menu.Bar().popups[size_t(m_menu.SelectedIndex())], box, m_menu.SelectedItem(),
                           m_menu.Checks());
        // The box gives the interior; the border adds a cell on each side.
        covered.push_back({box.top, box.left, box.rows + 2, box.columns + 2});
    }
    int tip_button = ToolTipButton();
    const BarSlot* tip_slot = find_slot(slots, BarSlot::button, tip_button);
    // The slot is tested first, because the index is -1 when no button is chosen or pointed at.
    if (tip_slot && !m_menu.Bar().buttons[size_t(tip_button)].tool_tip.empty()) {
        const std::string& tip = m_menu.Bar().buttons[size_t(tip_button)].tool_tip;
        covered.push_back(m_screen.DrawToolTip(m_rows - 2, tip_slot->column, tip));
    }
    // From the bottom up, so that the top dialog is drawn over the others.
    for (const DialogBox* box : m_dialogs) {
        int top, left;
        box->Origin(m_rows, m_columns, top, left);
        m_screen.DrawDialog(*box, top, left);
    }
    PlaceCursor(covered);
    m_screen.Refresh();
}

// The cursor: in the edit field of a dialog, else at the caret when nothing covers it.
void TerminalBackend::PlaceCursor(const std::vector<CellRect>& covered) {
    if (!m_dialogs.empty()) {
        int row = 0, column = 0, top, left;
        const DialogBox& box = *m_dialogs.back();
        bool editing = box.EditCursor(row, column);
        box.Origin(m_rows, m_columns, top, left);
        // The field's position is relative to the interior, hence 1 for the border: with the box
        // at row 5, column 10 and the field's cursor at 2, 3, the cursor goes to row 8, column 14.
        m_screen.PlaceCursor(editing, top + 1 + row, left + 1 + column);
        return;
    }
    int row = m_caret.Row();
    // A caret just past the end of a full line is shown on the last column: at 80 columns, 80
    // becomes 79.
    int column = std::min(m_caret.Column(), m_columns - 1);
    bool visible = m_caret.Shown() && !m_menu.Active() && row >= 0 && row < m_rows - 1 &&
                   column >= 0;
    for (const CellRect& rect : covered) visible = visible && !rect.Contains(row, column);
    m_screen.PlaceCursor(visible, row, column);
}

// Keys and the mouse -------------------------------------------------------------------------

void TerminalBackend::ReadKeys() {
    if (!m_started) return;
    // Keys after the one that closes a dialog are left for the loop that is under it.
    while (!m_quit && !TopDialogEnded()) {
        std::optional<RawKey> raw = m_screen.ReadKey();
        if (!raw) return;
        if (m_pasting) {
            // Function keys within a paste are dropped. Add answers true when the paste is
            // complete.
            if (!raw->function_key && m_pasted.Add(raw->code)) OnPaste();
            continue;
        }
        Key key = translate_key(raw->function_key, raw->code, raw->name);
        if (key.kind == KeyKind::escape) OnEscape();
        else OnKey(key);
    }
}

// An escape alone; Alt and a key, which come as an escape with the key right behind it; a
// mouse report, a paste or a key that the terminal's type does not know, as a control
// sequence.
void TerminalBackend::OnEscape() {
    // Reading never waits, so a lone Escape finds nothing here. A following key that is not a
    // character is passed on as a key of its own after the Escape.
    std::optional<RawKey> next = m_screen.ReadKey();
    Key second = next ? translate_key(next->function_key, next->code, next->name) : Key{};
    if (second.kind != KeyKind::character) {
        OnKey({KeyKind::escape});
        if (next) OnKey(second);
    } else if (second.code == U'[') {
        ReadControlSequence();
    } else if (second.code != U'O') {
        OnAlt(second.code);
    } else if (std::optional<RawKey> last = m_screen.ReadKey()) {
        // "ESC O" and a character is a single-shift key, while "ESC O" with nothing behind it is
        // taken for Alt and O below.
        if (!last->function_key) OnKey(single_shift_key(last->code));
    } else {
        OnAlt(second.code);
    }
}

// The rest of a control sequence after "ESC [": parameters and intermediates up to the final
// character.
void TerminalBackend::ReadControlSequence() {
    std::u32string parameters;
    for (std::optional<RawKey> next = m_screen.ReadKey(); next && !next->function_key; next = m_screen.ReadKey()) {
        char32_t c = next->code;
        // Only directly after the bracket does M begin the old report. In "ESC [ < 0 ; 5 ; 3 M"
        // the parameters are already filled, so there the M is the final character.
        if (c == U'M' && parameters.empty()) return ReadOldMouseReport();
        // Final characters lie between @ and ~. A sequence that breaks off before one is dropped
        // without any effect.
        if (c >= 0x40 && c <= 0x7E) {
            if (std::optional<MouseReport> report = parse_mouse_report(parameters, c)) OnMouse(*report);
            else if (is_paste_start(parameters, c)) StartPaste();
            else OnKey(control_sequence_key(parameters, c));
            return;
        }
        if (c < 0x20 || c > 0x3F) return;  // not a control sequence after all
        parameters += c;
    }
}

void TerminalBackend::ReadOldMouseReport() {
    char32_t codes[3];
    for (char32_t& code : codes) {
        std::optional<RawKey> next = m_screen.ReadKey();
        // An incomplete report is dropped whole, as its position would be meaningless.
        if (!next || next->function_key) return;
        code = next->code;
    }
    OnMouse(old_mouse_report(codes[0], codes[1], codes[2]));
}

bool TerminalBackend::TopDialogEnded() const { return !m_dialogs.empty() && m_dialogs.back()->Ended(); }

void TerminalBackend::OnKey(const Key& key) {
    // Comes before the size test; otherwise a terminal that was too small would never notice that
    // it had grown.
    if (key.kind == KeyKind::resize) return OnResize();
    if (TooSmall()) return;
    if (m_hoverButton >= 0) {
        m_hoverButton = -1;
        m_invalid = true;
    }
    if (!m_dialogs.empty()) {
        // The top dialog takes every key, so neither the menu nor the accelerators work behind it.
        m_dialogs.back()->HandleKey(key);
        m_invalid = true;
        return;
    }
    if (m_menu.Active()) {
        int command = m_menu.HandleKey(key, Slots(), [this](int c) { return IsChecked(c); });
        m_invalid = true;
        if (command) RunCommand(command);
        return;
    }
    if (is_bar_key(key)) {
        m_menu.EnterBar();
        m_invalid = true;
        return;
    }
    // A control key without an accelerator goes on to the view.
    if (key.kind == KeyKind::control && OnControl(key.code)) return;
    if (std::optional<ViewKey> message = view_key(key); message && m_view)
        m_view->OnMessage(message->message, message->wparam, message->lparam);
}

void TerminalBackend::StartPaste() {
    m_pasting = true;
    // With decoding off, escape sequences arrive as plain characters, the one that ends the paste
    // included, and the collected text can be searched for it.
    m_screen.DecodeKeys(false);
}

// Pasted text goes into a dialog's field or the view's command line as text, never as keys.
void TerminalBackend::OnPaste() {
    m_pasting = false;
    // Decoding is restored before any of the early returns, or the keys typed later would come in
    // pieces.
    m_screen.DecodeKeys(true);
    std::string text = m_pasted.Take();
    if (TooSmall()) return;
    if (!m_dialogs.empty()) {
        // Whatever does not translate to a character is left out, so a pasted line cannot work the
        // dialog's buttons.
        for (wchar_t c : widen(text))
            if (Key key = translate_key(false, unsigned(c)); key.kind == KeyKind::character) m_dialogs.back()->HandleKey(key);
        m_invalid = true;
        return;
    }
    m_menu.Close();
    m_invalid = true;
    // The message carries the address of a local string, which is good only during this call.
    if (m_view && !text.empty()) m_view->OnMessage(WM_PASTE, 0, reinterpret_cast<intptr_t>(&text));
}

// Alt and a letter opens the popup that begins with it, or is the view's hot key.
void TerminalBackend::OnAlt(char32_t letter) {
    if (TooSmall() || !m_dialogs.empty()) return;
    // The menu has first claim on the letter; the view gets it, in lower case, only if no popup
    // opens and the menu is not active.
    if (m_menu.OpenByLetter(letter, [this](int c) { return IsChecked(c); })) {
        m_hoverButton = -1;
        m_invalid = true;
        return;
    }
    bool ascii_letter = (letter >= U'a' && letter <= U'z') || (letter >= U'A' && letter <= U'Z');
    if (!m_menu.Active() && ascii_letter && m_view) m_view->OnMessage(WM_SYSCHAR, int(std::towlower(letter)), 0);
}

// Ctrl and a letter: the accelerator's command, if the table has one.
bool TerminalBackend::OnControl(char32_t letter) {
    for (const resources::Accelerator& accelerator : resources::accelerators) {
        if (char32_t(accelerator.letter) == letter) {
            RunCommand(accelerator.command);
            return true;
        }
    }
    return false;
}

void TerminalBackend::OnMouse(const MouseReport& report) {
    if (TooSmall()) return;
    if (report.kind == MouseReport::press) OnPress(report.row, report.column);
    else if (report.kind == MouseReport::motion) OnMotion(report.row, report.column);
    else if (report.kind == MouseReport::wheel_up || report.kind == MouseReport::wheel_down) OnWheel(report.kind);
}

// The wheel scrolls the view's text, a few rows a notch, when nothing covers it.
void TerminalBackend::OnWheel(MouseReport::Kind direction) {
    if (!m_dialogs.empty() || m_menu.Active() || !m_view) return;
    constexpr int rows_per_notch = 3;
    m_view->OnMessage(WM_MOUSEWHEEL, direction == MouseReport::wheel_up ? rows_per_notch : -rows_per_notch, 0);
}

void TerminalBackend::OnPress(int row, int column) {
    m_hoverButton = -1;
    m_invalid = true;
    if (!m_dialogs.empty()) {
        DialogBox& box = *m_dialogs.back();
        int top, left;
        box.Origin(m_rows, m_columns, top, left);
        // Turned into interior coordinates, so a click on the border or outside gives values
        // beyond the interior, negative ones included.
        box.HandleClick(row - top - 1, column - left - 1);
        return;
    }
    std::vector<BarSlot> slots = Slots();
    const BarSlot* on_bar = row == m_rows - 1 ? slot_at(slots, column) : nullptr;
    if (m_menu.CurrentMode() == MenuBar::Mode::popup) {
        int item = popup_item_at(OpenPopupBox(slots), row, column);
        if (item >= 0) {
            int command = m_menu.Bar().popups[size_t(m_menu.SelectedIndex())].items[size_t(item)].command;
            // A separator has command 0: clicking it does nothing and leaves the popup open.
            if (command) RunCommand(command);
            return;
        }
        if (item == -1) return;  // the border
        // A click on the title of the open popup only closes it, while one on another slot closes
        // it and then works that slot.
        bool own_title = on_bar && on_bar->kind == BarSlot::popup && on_bar->index == m_menu.SelectedIndex();
        m_menu.Close();
        if (!own_title) PressSlot(on_bar);
        return;
    }
    m_menu.Close();
    // The view gets the middle of the cell in pixels: row 2, column 3 becomes x = 28, y = 40.
    if (row == m_rows - 1) PressSlot(on_bar);
    else if (m_view) m_view->OnMessage(WM_LBUTTONDOWN, cell_width * column + cell_width / 2, cell_height * row + cell_height / 2);
}

void TerminalBackend::PressSlot(const BarSlot* slot) {
    if (!slot) return;
    if (slot->kind == BarSlot::popup) m_menu.Open(slot->index, [this](int c) { return IsChecked(c); });
    else if (slot->kind == BarSlot::button) RunCommand(m_menu.Bar().buttons[size_t(slot->index)].command);
}

void TerminalBackend::OnMotion(int row, int column) {
    if (!m_dialogs.empty() || m_menu.Active()) return;
    const BarSlot* slot = row == m_rows - 1 ? slot_at(Slots(), column) : nullptr;
    int hover = slot && slot->kind == BarSlot::button ? slot->index : -1;
    // The terminal may report motion for every cell crossed, so the screen is composed again only
    // when the button changes.
    if (hover == m_hoverButton) return;
    m_hoverButton = hover;
    m_invalid = true;
}

void TerminalBackend::OnResize() {
    m_columns = m_screen.Columns();
    m_rows = m_screen.Rows();
    m_invalid = true;
    for (DialogBox* box : m_dialogs)
        if (box->on_resize) box->on_resize(m_rows, m_columns);
    // While the terminal is too small the view keeps its old size; it is told the new one at the
    // resize that makes the terminal large enough.
    if (TooSmall() || !m_view) return;
    Rect client = ClientRect();
    m_view->OnMessage(WM_SIZE, client.Width(), client.Height());
}

void TerminalBackend::RunCommand(int command) {
    // The menu is closed before the command runs, since the command may open a dialog and with it
    // a nested loop.
    m_menu.Close();
    m_hoverButton = -1;
    m_invalid = true;
    if (m_frame && command) m_frame->OnCommand(command);
}

}  // namespace platform

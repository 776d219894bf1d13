// web_backend.cpp: the web backend's loop, its events, the screen sent to the page, timers and
// the modal dialogs.
#include "platform/web/web_backend.h"

#include <emscripten.h>

#include <algorithm>

#include "platform/files.h"
#include "platform/web/event_loop.h"
#include "resources/resources.h"

namespace platform::web {

// A dialog while the page shows it: its controls are the page's.
class WebBackend::PageDialog final : public Dialog {
public:
    // The modal belongs to the caller and must outlive this object; RunDialog keeps both on its
    // stack until RunModal returns.
    explicit PageDialog(Modal& modal) : m_modal(modal) {}
    std::string GetText(int control) override { return page_dialog_text(control); }
    void SetText(int control, const std::string& text) override { page_dialog_set_text(control, text); }
    void SetListItems(int control, const std::vector<std::string>& items) override {
        std::string json = "[";
        // A length above 1 means an item already follows the bracket, so the comma goes before
        // each item but the first; an empty list gives [].
        for (const std::string& item : items) json += (json.size() > 1 ? "," : "") + json_string(item);
        page_dialog_set_items(control, json + "]");
    }
    int GetListSelection(int control) override { return page_dialog_selection(control); }
    void SetListSelection(int control, int index) override { page_dialog_select(control, index); }
    void End(int result) override {
        // Ending only leaves a mark: RunModal sees it when the current turn is over and closes the
        // page's dialog then. A handler may therefore end the dialog from inside its own event, or
        // even from OnInitDialog, before the loop has begun.
        m_modal.ended = true;
        m_modal.result = result;
    }

private:
    Modal& m_modal;
};

namespace {

const char* control_kind(ControlKind kind) {
    switch (kind) {
    case ControlKind::label: return "label";
    case ControlKind::edit: return "edit";
    case ControlKind::list: return "list";
    case ControlKind::button: return "button";
    }
    return "label";
}

std::string template_json(const DialogTemplate& dialog) {
    std::string json = "{\"caption\":" + json_string(dialog.caption) + ",\"width\":" + std::to_string(dialog.width) +
                       ",\"height\":" + std::to_string(dialog.height) + ",\"controls\":[";
    for (const Control& control : dialog.controls) {
        // The address tells the first control from the rest, so a control with the same contents
        // as the first still gets its comma.
        if (&control != &dialog.controls.front()) json += ",";
        json += "{\"kind\":\"" + std::string(control_kind(control.kind)) + "\",\"id\":" + std::to_string(control.id) +
                ",\"text\":" + json_string(control.text) + ",\"x\":" + std::to_string(control.x) +
                ",\"y\":" + std::to_string(control.y) + ",\"width\":" + std::to_string(control.width) +
                ",\"height\":" + std::to_string(control.height) +
                ",\"default\":" + (control.is_default ? "true" : "false") + "}";
    }
    return json + "]}";
}

// A message box as a dialog: its text and an OK button.
DialogTemplate message_template(const std::string& text, const std::string& caption) {
    return {0, caption, 140, 70,
            {{ControlKind::label, 0, text, 7, 7, 126, 40},
             {ControlKind::button, dialog_ok, "OK", 50, 52, 40, 12, true}}};
}

}  // namespace

WebBackend::WebBackend() {
    set_loop_turn([this](int timeout_ms) { Turn(timeout_ms); });
}

// The registered function holds this object's address, so it has to be taken back before the
// object goes.
WebBackend::~WebBackend() { set_loop_turn(nullptr); }

void WebBackend::Run() {
    // The page queues its size first, so the grid has its size before a started thread can ask for
    // it.
    TakeEvents();
    while (!m_quit) {
        // The thread runs to its end inside this call, and its waits run turns nested below it. A
        // Quit made meanwhile is seen here only once the thread has returned.
        if (std::function<void()> thread = take_started_thread()) thread();
        else Turn(-1);
    }
    Present();
}

void WebBackend::TakeEvents() {
    // Events are fetched one at a time because a handler may open a dialog, whose own turns take
    // from the same queue. When that dialog is done, this loop goes on with whatever is left.
    for (PageEvent event = page_next_event(); event.kind != EventKind::none; event = page_next_event())
        Dispatch(event);
}

// A turn: the page brought up to date, a wait for it, its events, the timers that are due.
void WebBackend::Turn(int timeout_ms) {
    Present();
    int to_timer = MillisecondsToNextTimer();
    // A negative value on either side sets no limit, otherwise the shorter one counts: a timeout
    // of -1 with a timer in 30 ms waits 30, 0 with the same timer waits 0, and 100 with no timer
    // waits 100.
    int wait = timeout_ms < 0 ? to_timer : to_timer < 0 ? timeout_ms : std::min(timeout_ms, to_timer);
    // After Quit there may be no further event to end a wait, so the turn goes straight on.
    if (!m_quit) page_wait(wait);
    TakeEvents();
    FireTimers();
    // The time is taken at the end of the turn, so a turn that itself took long does not make
    // BetweenSlices run another one at once.
    m_lastTurn = emscripten_get_now();
}

// A story that computes lets the page draw and take input some twenty times a second.
void WebBackend::BetweenSlices() {
    constexpr double turn_every_ms = 50;
    // With the last turn over at 1000 ms, a call at 1030 does nothing and one at 1050 runs a turn.
    // The timeout of 0 keeps the turn from waiting for a timer.
    if (emscripten_get_now() - m_lastTurn >= turn_every_ms) Turn(0);
}

int WebBackend::RunModal(Modal& modal) {
    // The modal is on the stack only while its loop runs. A dialog opened from a handler nests
    // another RunModal, which pops its own entry before this one goes on, so the back is this
    // modal again below.
    m_modals.push_back(&modal);
    while (!modal.ended && !m_quit) Turn(-1);
    m_modals.pop_back();
    page_dialog_close();
    m_invalid = true;
    // A Quit with the dialog still open counts as a cancel.
    return modal.ended ? modal.result : dialog_cancel;
}

int WebBackend::MillisecondsToNextTimer() const {
    if (m_timers.empty()) return -1;
    double next = m_timers.front().due;
    for (const Timer& timer : m_timers) next = std::min(next, timer.due);
    // The conversion to int cuts off the fraction, so 0.999 is added to round up: 12.3 ms left
    // gives 13, and the wait does not end just short of the timer. An overdue timer gives 0, and a
    // wait above a minute is cut to one, after which the loop asks again.
    return int(std::clamp(next - emscripten_get_now() + 0.999, 0.0, 60000.0));
}

void WebBackend::FireTimers() {
    double now = emscripten_get_now();
    // The due timers are gathered first and called afterwards, because a handler may set or kill
    // timers and so change the list being walked.
    std::vector<std::pair<MessageTarget*, int>> due;
    for (Timer& timer : m_timers) {
        if (timer.due > now) continue;
        // The next time counts from now, not from the time missed: with a period of 100, a timer
        // due at 1000 and reached at 1350 fires once and is next due at 1450. It is set before the
        // handler runs, so a turn nested in the handler does not find the timer still due.
        timer.due = now + timer.period;
        due.emplace_back(timer.target, timer.id);
    }
    for (const std::pair<MessageTarget*, int>& timer : due) {
        // A timer that an earlier one killed does not fire.
        bool alive = std::any_of(m_timers.begin(), m_timers.end(),
                                 [&](const Timer& t) { return t.target == timer.first && t.id == timer.second; });
        if (alive) timer.first->OnMessage(WM_TIMER, timer.second, 0);
    }
}

void WebBackend::SetTimer(MessageTarget& target, int id, int period_ms) {
    // A target has one timer for each id, so setting it again replaces the old one and starts its
    // period afresh.
    KillTimer(target, id);
    // At least 1 ms, since a period of 0 would leave the timer due at every turn.
    double period = std::max(period_ms, 1);
    m_timers.push_back({&target, id, period, emscripten_get_now() + period});
}

void WebBackend::KillTimer(MessageTarget& target, int id) {
    // Targets are told apart by address and the list keeps bare pointers, so a target must kill
    // its timers before it is destroyed.
    std::erase_if(m_timers, [&](const Timer& t) { return t.target == &target && t.id == id; });
}

// The grid's cells, and while the compass shows, its place with a blank cell before it beyond
// them: the page shows the compass beside the bar, so the story keeps every column of the grid.
Rect WebBackend::ClientRect() {
    bool compass = m_frame && m_frame->IsChecked(resources::command_show_compass);
    // The story's header holds the grid's size in bytes.
    int width = cell_width * std::min(m_screen.Columns(), 255) + (compass ? resources::compass_room(cell_width) : 0);
    return {0, 0, width, cell_height * std::min(m_screen.Rows(), 255)};
}

std::unique_ptr<DeviceContext> WebBackend::GetDC() {
    // The context refers to this backend's grid, fonts and compass and must not outlive it. What
    // is painted through it goes out at the next Present, with no Invalidate needed.
    return std::make_unique<WebDC>(m_screen, m_fonts, m_compass);
}

bool WebBackend::ShowsCharacter(char32_t c) {
    // Control codes cannot be shown. A cell of the grid is a single UTF-16 unit, which rules out
    // characters from 0x10000 up and lone surrogates.
    return c >= 32 && c != 127 && !(c >= 0x80 && c < 0xA0) && c < 0x10000 && !(c >= 0xD800 && c < 0xE000);
}

void WebBackend::InputWanted(bool reading_line) {
    Present();
    if (m_inputWanted) m_inputWanted(reading_line);
    page_stored();
}

void WebBackend::MessageBox(const std::string& text, const std::string& caption) {
    DialogHandler handler;
    RunDialog(message_template(text, caption), handler);
}

std::optional<std::string> WebBackend::FileDialog(bool open, const std::string& default_name,
                                                  const std::string& folder) {
    // A folder that does not exist gives way to the one set with SetFileFolder.
    std::string shown = is_folder(folder) ? normal_path(folder) : m_fileFolder;
    // The handler stays null, and by that Dispatch knows that a file event is meant for this
    // modal.
    Modal modal;
    page_file_dialog(open, default_name, shown);
    if (RunModal(modal) != dialog_ok || modal.name.empty()) return std::nullopt;
    // The root already is a slash: "/" and "a.sav" give "/a.sav", while "/games" gives
    // "/games/a.sav".
    return (shown == "/" ? "" : shown) + "/" + modal.name;
}

int WebBackend::RunDialog(const DialogTemplate& dialog, DialogHandler& handler) {
    Modal modal;
    PageDialog page_dialog(modal);
    modal.handler = &handler;
    modal.dialog = &page_dialog;
    page_dialog_open(template_json(dialog));
    // The handler fills in the controls after the page has been given the dialog they belong to,
    // and before the first turn can bring it an event.
    handler.OnInitDialog(page_dialog);
    return RunModal(modal);
}

// The page ----------------------------------------------------------------------------------

void WebBackend::Present() {
    if (m_invalid && m_view) {
        // The flag is cleared before drawing, so an Invalidate made during OnDraw holds for the
        // next call. Without a view it stays set until there is one.
        m_invalid = false;
        m_screen.Clear();
        // The compass counts as hidden unless this drawing paints it.
        m_compass = {};
        WebDC dc(m_screen, m_fonts, m_compass);
        m_view->OnDraw(dc);
    }
    int upper = m_upperRows ? std::clamp(m_upperRows(), 0, m_screen.Rows()) : 0;
    // The grid's size goes out ahead of its rows. The clamped value is never negative, so the -1
    // that OnSize leaves here always forces a new send.
    if (upper != m_upperRowsSent) {
        page_grid(m_screen.Columns(), m_screen.Rows(), upper);
        m_upperRowsSent = upper;
    }
    m_screen.SendChanged();
    if (m_compass != m_compassSent) {
        page_compass(m_compass.shown, m_compass.x, m_compass.y);
        m_compassSent = m_compass;
    }
    std::optional<std::pair<int, int>> caret;
    if (m_caret.Shown()) caret = {{m_caret.Row(), m_caret.Column()}};
    if (caret != m_caretSent) {
        page_caret(caret ? caret->first : 0, caret ? caret->second : 0, caret.has_value());
        m_caretSent = caret;
    }
    // The whole bar is built again each time, since a check mark can change without SetCommandBar
    // being called; comparing the text catches both.
    std::string bar = BarJson();
    if (bar != m_barSent) {
        page_bar(bar);
        m_barSent = std::move(bar);
    }
}

// The bar as the page draws it, with the check marks of the popups' items as they stand.
std::string WebBackend::BarJson() {
    std::string json = "{\"popups\":[";
    for (const Popup& popup : m_bar.popups) {
        if (&popup != &m_bar.popups.front()) json += ",";
        json += "{\"title\":" + json_string(popup.title) + ",\"tip\":" + json_string(popup.tool_tip) + ",\"items\":[";
        for (const MenuItem& item : popup.items) {
            if (&item != &popup.items.front()) json += ",";
            bool checked = item.command && m_frame && m_frame->IsChecked(item.command);
            json += "{\"command\":" + std::to_string(item.command) + ",\"text\":" + json_string(item.text) +
                    ",\"checked\":" + (checked ? "true" : "false") + "}";
        }
        json += "]}";
    }
    json += "],\"buttons\":[";
    for (const ToolButton& button : m_bar.buttons) {
        if (&button != &m_bar.buttons.front()) json += ",";
        json += "{\"command\":" + std::to_string(button.command) + ",\"label\":" + json_string(button.label) +
                ",\"tip\":" + json_string(button.tool_tip) + "}";
    }
    return json + "]}";
}

// Events -------------------------------------------------------------------------------------

void WebBackend::Dispatch(const PageEvent& event) {
    // Only the top dialog hears of buttons, selections and files. While one is open, commands,
    // stories and keys for the view are dropped, but a new size is still taken.
    Modal* top = m_modals.empty() ? nullptr : m_modals.back();
    switch (event.kind) {
    case EventKind::size: return OnSize(event.a, event.b);
    case EventKind::button:
        if (top && top->handler) top->handler->OnButton(*top->dialog, event.a);
        break;
    case EventKind::selection:
        if (top && top->handler) top->handler->OnSelectionChange(*top->dialog, event.a);
        break;
    case EventKind::close:
        // A file dialog has no Dialog object to end, so it is just marked, and its result is still
        // the initial dialog_cancel. The cast gives both branches the type void.
        if (top) top->dialog ? top->dialog->End(dialog_cancel) : void(top->ended = true);
        break;
    case EventKind::file:
        if (top && !top->handler) {
            top->ended = true;
            top->result = event.a ? dialog_ok : dialog_cancel;
            top->name = event.text;
        }
        break;
    case EventKind::open_story:
        if (!top && m_openStory) m_openStory(event.text);
        break;
    case EventKind::command:
        if (!top) RunCommand(event.a);
        break;
    case EventKind::control:
        if (!top) OnControl(event.a);
        break;
    default:
        if (!top) OnViewEvent(event);
        break;
    }
}

void WebBackend::OnViewEvent(const PageEvent& event) {
    if (!m_view) return;
    switch (event.kind) {
    case EventKind::character: m_view->OnMessage(WM_CHAR, event.a, 0); break;
    case EventKind::key: m_view->OnMessage(WM_KEYDOWN, event.a, event.b); break;
    case EventKind::alt: m_view->OnMessage(WM_SYSCHAR, event.a, 0); break;
    case EventKind::tap: m_view->OnMessage(WM_LBUTTONDOWN, event.a, event.b); break;
    case EventKind::scroll: m_view->OnMessage(WM_MOUSEWHEEL, event.a, 0); break;
    // The message carries the address of the event's text, which is good only while the event is
    // being handled.
    case EventKind::paste: m_view->OnMessage(WM_PASTE, 0, reinterpret_cast<intptr_t>(&event.text)); break;
    default: break;
    }
}

void WebBackend::OnSize(int columns, int rows) {
    columns = std::clamp(columns, 1, 255);
    rows = std::clamp(rows, 1, 255);
    // Sizes are compared after clamping: on a grid of 255 columns, a page that reports 300 changes
    // nothing.
    if (columns == m_screen.Columns() && rows == m_screen.Rows()) return;
    // The first size is the one a story starts with: only a change of it is news to the view.
    bool resized = m_screen.Columns() > 0;
    m_screen.Resize(columns, rows);
    m_upperRowsSent = -1;
    m_invalid = true;
    if (m_view && resized) m_view->OnMessage(WM_SIZE, ClientRect().Width(), ClientRect().Height());
}

// Ctrl and a letter: the accelerator's command, if the table has one.
void WebBackend::OnControl(int letter) {
    for (const resources::Accelerator& accelerator : resources::accelerators)
        if (accelerator.letter == letter) return RunCommand(accelerator.command);
}

void WebBackend::RunCommand(int command) {
    // Set before the command runs, so that a dialog the command opens already has a freshly drawn
    // view behind it.
    m_invalid = true;
    if (m_frame && command) m_frame->OnCommand(command);
    if (m_commandDone) m_commandDone();
}

}  // namespace platform::web

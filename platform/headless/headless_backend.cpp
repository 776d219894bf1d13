// headless_backend.cpp: the test backend.
#include "platform/headless/headless_backend.h"

#include <algorithm>
#include <chrono>

#include "platform/cell_dc.h"

namespace platform {

namespace {

// Draws into the backend's surface; a text's extent is its cells' size.
class HeadlessDC final : public CellDeviceContext {
public:
    explicit HeadlessDC(HeadlessBackend& backend) : m_backend(backend) {}
    Size TextExtent(const char16_t*, int length) override {
        return {length * m_backend.CellWidth(), m_backend.CellHeight()};
    }
    void SetTextColour(Colour colour) override { m_text = colour; }
    void SetBackColour(Colour colour) override { m_back = colour; }
    void TextOut(int x, int y, const char16_t* text, int length) override {
        // The colours go along with each text, so a later colour change leaves cells already drawn
        // as they are.
        m_backend.DrawText(x, y, text, length, {m_text, m_back});
    }
    void DrawBitmapAnd(BitmapId bitmap, int, int) override { m_backend.DrewBitmap(bitmap); }

private:
    HeadlessBackend& m_backend;
    Colour m_text = 0, m_back = 0;
};

}  // namespace

HeadlessDialog::HeadlessDialog(const DialogTemplate& dialog, DialogHandler& handler)
    : m_id(dialog.id), m_handler(handler) {
    // Controls with id 0 cannot be looked up, so their text is not kept.
    for (const Control& control : dialog.controls)
        if (control.id) m_texts[control.id] = control.text;
}

std::string HeadlessDialog::GetText(int control) { return m_texts[control]; }

void HeadlessDialog::SetText(int control, const std::string& text) { m_texts[control] = text; }

void HeadlessDialog::SetListItems(int control, const std::vector<std::string>& items) {
    m_lists[control] = items;
    // An index into the old items means nothing in the new ones, so the selection is dropped.
    m_selections[control] = -1;
}

int HeadlessDialog::GetListSelection(int control) {
    auto found = m_selections.find(control);
    return found == m_selections.end() ? -1 : found->second;
}

void HeadlessDialog::SetListSelection(int control, int index) {
    // The sign is tested before the cast, which would turn -1 into a huge size. In a list of
    // three, index 3 selects nothing and is stored as -1.
    bool exists = index >= 0 && size_t(index) < m_lists[control].size();
    m_selections[control] = exists ? index : -1;
}

void HeadlessDialog::End(int result) {
    // The first result stands; a later End changes nothing.
    if (!m_result) m_result = result;
}

void HeadlessDialog::Select(int list, int index) {
    // The selection is stored first, so that the handler already reads the new one.
    // SetListSelection alone does not notify the handler.
    SetListSelection(list, index);
    m_handler.OnSelectionChange(*this, list);
}

void HeadlessDialog::Press(int button) {
    // Once a result is set the dialog counts as closed, and presses no longer reach the handler.
    if (!m_result) m_handler.OnButton(*this, button);
}

HeadlessBackend::HeadlessBackend(int columns, int rows, int cell_width, int cell_height)
    : m_columns(columns), m_rows(rows), m_cellWidth(cell_width), m_cellHeight(cell_height),
      m_surface(rows, std::u16string(columns, u' ')),
      m_colours(rows, std::vector<DrawnColours>(columns)) {}

void HeadlessBackend::Pump() { m_messages.RunQueued(); }

// Runs sent messages on the calling thread between the checks. The condition is tested before the
// deadline, so even a timeout of 0 pumps and tests once.
bool HeadlessBackend::PumpUntil(const std::function<bool()>& done, int timeout_ms) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        Pump();
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        // The other thread's state changes without a signal, so look again soon.
        m_messages.Wait([] { return false; }, 2);
    }
}

void HeadlessBackend::SetTimer(MessageTarget& target, int id, int) {
    // Setting a timer again replaces it, so a target and id occur once in the list. The interval
    // is ignored: timers go off only in FireTimers.
    KillTimer(target, id);
    m_timers.push_back({&target, id});
}

void HeadlessBackend::KillTimer(MessageTarget& target, int id) {
    std::erase_if(m_timers, [&](const Timer& t) { return t.target == &target && t.id == id; });
}

void HeadlessBackend::FireTimers() {
    // Works on a copy, because a handler may set or kill timers, which would invalidate the
    // iteration.
    std::vector<Timer> timers = m_timers;
    for (const Timer& timer : timers) timer.target->OnMessage(WM_TIMER, timer.id, 0);
}

bool HeadlessBackend::PaintIfInvalid() {
    if (!m_invalid || !m_view) return false;
    // Cleared before drawing, so that an invalidation made while drawing leads to another paint.
    m_invalid = false;
    painted_bitmap = 0;
    HeadlessDC dc(*this);
    m_view->OnDraw(dc);
    return true;
}

void HeadlessBackend::Type(const std::string& text) {
    // Unsigned, so that codes above 127 arrive positive: 0xE9 as 233, not -23.
    for (unsigned char c : text)
        if (m_view) m_view->OnMessage(WM_CHAR, c, 0);
}

void HeadlessBackend::Resize(int columns, int rows) {
    {
        // The lock covers only the change of the grids. It is released before the view is told,
        // since a view that draws in answer comes back to DrawText, which takes the same lock.
        std::lock_guard lock(m_mutex);
        m_columns = columns;
        m_rows = rows;
        m_surface.assign(size_t(rows), std::u16string(size_t(columns), u' '));
        m_colours.assign(size_t(rows), std::vector<DrawnColours>(size_t(columns)));
    }
    // The view gets its size in pixels: 80 columns of width 8 make 640.
    if (m_view) m_view->OnMessage(WM_SIZE, columns * m_cellWidth, rows * m_cellHeight);
}

void HeadlessBackend::PressKey(int virtual_key) {
    if (m_view) m_view->OnMessage(WM_KEYDOWN, virtual_key, 0);
}

void HeadlessBackend::Tap(int x, int y) {
    if (m_view) m_view->OnMessage(WM_LBUTTONDOWN, x, y);
}

void HeadlessBackend::AltKey(char letter) {
    if (m_view) m_view->OnMessage(WM_SYSCHAR, static_cast<unsigned char>(letter), 0);
}

void HeadlessBackend::Command(int command) {
    if (m_frame) m_frame->OnCommand(command);
}

bool HeadlessBackend::Checked(int command) { return m_frame && m_frame->IsChecked(command); }

void HeadlessBackend::DrawText(int x, int y, const char16_t* text, int length, DrawnColours colours) {
    std::lock_guard lock(m_mutex);
    // Pixels become cells: with cells of 8 x 16, the point (20, 35) is column 2, row 2. The test
    // below looks at y itself, because -5 / 16 is 0 and would pass as the first row.
    int row = y / m_cellHeight;
    int column = x / m_cellWidth;
    if (y < 0 || row >= m_rows) return;
    for (int i = 0; i < length; ++i) {
        // Clips each character by itself, so text that runs over the edge keeps its visible part:
        // five characters from column 78 of 80 leave two.
        if (column + i < 0 || column + i >= m_columns) continue;
        m_surface[row][column + i] = text[i];
        m_colours[row][column + i] = colours;
    }
}

DrawnColours HeadlessBackend::ColoursAt(int row, int column) {
    std::lock_guard lock(m_mutex);
    return m_colours.at(row).at(column);
}

std::string HeadlessBackend::DrawnRow(int row) {
    std::lock_guard lock(m_mutex);
    std::string text;
    for (char16_t c : m_surface.at(row)) text += c ? char(c) : ' ';
    // In a blank row nothing is found, and npos + 1 wraps to 0, so the whole string is erased and
    // the result is empty.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::unique_ptr<DeviceContext> HeadlessBackend::GetDC() {
    return std::make_unique<HeadlessDC>(*this);
}

void HeadlessBackend::SetCaretPos(int x, int y) {
    m_caretX = x;
    m_caretY = y;
}

void HeadlessBackend::MessageBox(const std::string& text, const std::string&) {
    std::lock_guard lock(m_mutex);
    message_boxes.push_back(text);
}

std::optional<std::string> HeadlessBackend::FileDialog(bool, const std::string& default_name,
                                                       const std::string& folder) {
    std::lock_guard lock(m_mutex);
    file_dialog_folders.push_back(folder);
    // With no answer queued the dialog accepts the default name; a queued empty optional plays a
    // cancelled dialog.
    if (file_answers.empty()) return default_name;
    std::optional<std::string> answer = file_answers.front();
    file_answers.pop_front();
    return answer;
}

int HeadlessBackend::RunDialog(const DialogTemplate& dialog, DialogHandler& handler) {
    dialogs_shown.push_back(dialog.id);
    HeadlessDialog shown(dialog, handler);
    handler.OnInitDialog(shown);
    if (!dialog_scripts.empty()) {
        // The script leaves the queue before it runs, so that a dialog opened from within it takes
        // the next script and not the same one again.
        std::function<void(HeadlessDialog&)> script = std::move(dialog_scripts.front());
        dialog_scripts.pop_front();
        script(shown);
    }
    // A dialog that nothing has ended, as when no script was queued, counts as cancelled.
    return shown.Result().value_or(dialog_cancel);
}

void HeadlessBackend::Beep() {
    std::lock_guard lock(m_mutex);
    ++beeps;
}

void HeadlessBackend::InterpreterEnded(int exit_code) {
    // The code is stored before the count goes up, so that a test waiting for the count finds the
    // code already set.
    last_exit_code = exit_code;
    ++ended_threads;
}

}  // namespace platform

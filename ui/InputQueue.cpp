// InputQueue.cpp: the view's input queue: codes queued by the user-interface thread and taken
// by the interpreter thread, the key handlers that feed it, and the end of input. Keys, taps
// and commands that arrive while the story computes wait in the queue for its next read.
#include "ui/VorlixCEView.h"

#include <utility>

#include "core/hotkeys.h"
#include "host/host_view.h"

using platform::backend;

namespace {

// The codes that end an input: the queue keeps room for them when it is full of others.
bool ends_input(int code) { return code == 13 || (code >= hot_key_first && code <= hot_key_last); }

}  // namespace

// Under m_keyLock. A full ring refuses the code with a beep rather than overwrite unread
// codes; the last slots take only codes that end an input, so that a long line still ends.
void CVorlixCEView::StoreCode(int code) {
    int write = m_keyWrite.load();
    int pending = (write - m_keyRead.load() + queue_size) % queue_size;
    int room = queue_size - 1 - pending;
    if (room == 0 || (room <= queue_reserve && !ends_input(code))) {
        backend().Beep();
        return;
    }
    m_keyQueue[write] = code;
    m_keyWrite.store((write + 1) % queue_size);
}

void CVorlixCEView::QueueCode(int code) { SendCodes(&code, 1); }

void CVorlixCEView::SendCodes(const int* codes, int count) {
    {
        std::lock_guard lock(m_keyLock);
        for (int i = 0; i < count; ++i) StoreCode(codes[i]);
    }
    m_inputEvent.Set();
}

void CVorlixCEView::SendText(const char* text, bool append_return, bool clear_first) {
    {
        std::lock_guard lock(m_keyLock);
        if (clear_first) StoreCode(27);
        for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
            StoreCode(*p);
        if (append_return) StoreCode(13);
    }
    m_inputEvent.Set();
}

void CVorlixCEView::CloseInput() {
    m_inputClosed = true;
    m_inputEvent.Set();
}

int CVorlixCEView::TakeInput(platform::Deadline deadline) {
    if (int kept = std::exchange(m_keptCode, 0)) return kept;
    for (;;) {
        int read = m_keyRead.load();
        if (read != m_keyWrite.load()) {
            int code = m_keyQueue[read];
            m_keyRead.store((read + 1) % queue_size);
            return code;
        }
        if (m_sizeChanged) host_fit_screen();
        if (m_inputClosed) {
            m_waitingForInput = false;
            return host_input_ended();
        }
        ShowPendingOutput();
        m_blockedForInput = true;
        backend().InputWanted(m_readingLine);
        bool signalled = m_inputEvent.Wait(backend().ScriptedInput() ? platform::infinite : deadline.RemainingMs());
        m_blockedForInput = false;
        if (!signalled && deadline.Passed()) return 0;
    }
}

// A scripted line feeds one read: what that read left unused is not seen by the next one.
void CVorlixCEView::DropUnreadInput() {
    if (backend().ScriptedInput()) m_keyRead.store(m_keyWrite.load());
}

void CVorlixCEView::OnChar(int code) {
    if (AcceptsInput()) QueueCode(code);
}

// The input code of a key that has no character: the cursor block, the function keys and
// the keypad's digits; 0 for the keys that give none.
static int key_code(int virtual_key) {
    switch (virtual_key) {
    case 0x21: return key_page_up;
    case 0x22: return key_page_down;
    case 0x23: return key_end;
    case 0x24: return key_home;
    case 0x25: return 131;  // left
    case 0x26: return 129;  // up
    case 0x27: return 132;  // right
    case 0x28: return 130;  // down
    case 0x2D: return key_insert;
    case 0x2E: return key_delete;
    default: break;
    }
    if (virtual_key >= platform::vk_f1 && virtual_key < platform::vk_f1 + 12)
        return 133 + virtual_key - platform::vk_f1;
    if (virtual_key >= platform::vk_numpad0 && virtual_key < platform::vk_numpad0 + 10)
        return 145 + virtual_key - platform::vk_numpad0;
    return 0;
}

bool CVorlixCEView::OnKeyDown(int virtual_key) {
    int code = key_code(virtual_key);
    if (!AcceptsInput() || !code) return false;
    QueueCode(code);
    return true;
}

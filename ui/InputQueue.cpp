// InputQueue.cpp: the view's input queue: codes queued by the user-interface thread and taken
// by the interpreter thread, the key handlers that feed it, and the end of input.
#include "ui/VorlixCEView.h"

#include "host/host_view.h"

using platform::backend;

// Under m_keyLock. A full ring drops the code with a beep rather than overwrite unread codes.
void CVorlixCEView::StoreCode(int code) {
    int write = m_keyWrite.load();
    int next = (write + 1) % queue_size;
    if (next == m_keyRead.load()) {
        backend().Beep();
        return;
    }
    m_keyQueue[write] = code;
    m_keyWrite.store(next);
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

int CVorlixCEView::TakeInput(int timeout_ms) {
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
        m_blockedForInput = true;
        backend().InputWanted(m_readingLine);
        bool signalled =
            m_inputEvent.Wait(backend().ScriptedInput() ? platform::infinite : timeout_ms);
        m_blockedForInput = false;
        if (!signalled) return 0;
    }
}

// A scripted line feeds one read: what that read left unused is not seen by the next one.
void CVorlixCEView::DropUnreadInput() {
    if (backend().ScriptedInput()) m_keyRead.store(m_keyWrite.load());
}

void CVorlixCEView::OnChar(int code) {
    if (m_waitingForInput) QueueCode(code);
}

// The device's cursor-block keys and the input codes they give.
static int cursor_block_code(int virtual_key) {
    switch (virtual_key) {
    case 0x21: return 229;  // page up
    case 0x22: return 230;  // page down
    case 0x23: return 224;  // end
    case 0x24: return 223;  // home
    case 0x25: return 131;  // left
    case 0x26: return 129;  // up
    case 0x27: return 132;  // right
    case 0x28: return 130;  // down
    case 0x2D: return 228;  // insert
    case 0x2E: return 227;  // delete
    default: return 0;
    }
}

bool CVorlixCEView::OnKeyDown(int virtual_key) {
    int code = cursor_block_code(virtual_key);
    if (!m_waitingForInput || !code) return false;
    QueueCode(code);
    return true;
}

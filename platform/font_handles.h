// font_handles.h: the fonts that a backend has made, by handle. The interpreter thread makes
// and deletes them, the user-interface thread reads them: every step takes the lock.
#pragma once

#include <mutex>
#include <unordered_map>

#include "platform/platform.h"

namespace platform {

template <typename Font>
class FontHandles {
public:
    FontHandle Add(const Font& font) {
        std::lock_guard lock(m_mutex);
        if (++m_last <= 0) m_last = 1;
        m_fonts[m_last] = font;
        return m_last;
    }
    void Remove(FontHandle handle) {
        std::lock_guard lock(m_mutex);
        m_fonts.erase(handle);
    }
    // A default font for 0 or a handle deleted.
    Font Find(FontHandle handle) {
        std::lock_guard lock(m_mutex);
        auto found = m_fonts.find(handle);
        return found == m_fonts.end() ? Font{} : found->second;
    }

private:
    std::mutex m_mutex;
    std::unordered_map<FontHandle, Font> m_fonts;
    FontHandle m_last = 0;
};

}  // namespace platform

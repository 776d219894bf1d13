// page.cpp: the program's side of the calls to and from the page, as small JavaScript
// functions that hand over to the page's object Tellmoor.
#include "platform/web/page.h"

#include <emscripten.h>

#include <cstdio>
#include <cstdlib>

namespace platform::web {

namespace {

// The wait gives the browser its turn: the page makes this import suspend the program until the
// promise resolves (JSPI), or ASYNCIFY unwinds the program's stack and rewinds it then.
#ifdef TELLMOOR_WEB_JSPI
EM_JS(void, js_wait, (int timeout_ms), { return Tellmoor.wait(timeout_ms); });
#else
// Declared void, so nothing comes back from the wait itself; what ended it, an event or the time,
// shows only when js_next_event is called afterwards.
EM_ASYNC_JS(void, js_wait, (int timeout_ms), { await Tellmoor.wait(timeout_ms); });
#endif

// Fills fields with kind, a and b; returns the text as a malloc'd string (or 0).
EM_JS(char*, js_next_event, (int* fields), {
    const event = Tellmoor.nextEvent();
    if (!event) { HEAP32[fields >> 2] = 0; return 0; }
    HEAP32[fields >> 2] = event.kind;
    HEAP32[(fields >> 2) + 1] = event.a | 0;
    HEAP32[(fields >> 2) + 2] = event.b | 0;
    if (event.text === undefined) return 0;
    const size = lengthBytesUTF8(event.text) + 1;
    const text = _malloc(size);
    stringToUTF8(event.text, text, size);
    return text;
});

// Pointers arrive as byte addresses, so those to 32-bit colours are divided by four to index
// HEAPU32: with fg at 4096 and 80 columns the slice is elements 1024 to 1104, the end excluded.
// The style bytes are indexed directly. The slices are views of the program's memory, not copies,
// so they hold this row only until that memory is reused. UTF16ToString stops at a zero unit, so a
// zero cell would cut the row's text short.
EM_JS(void, js_row, (int row, const char16_t* text, const uint32_t* fg, const uint32_t* bg, const uint8_t* style, int columns), {
    Tellmoor.drawRow(row, UTF16ToString(text, columns * 2), HEAPU32.subarray(fg >> 2, (fg >> 2) + columns),
                     HEAPU32.subarray(bg >> 2, (bg >> 2) + columns), HEAPU8.subarray(style, style + columns));
});
EM_JS(void, js_grid, (int columns, int rows, int upper), { Tellmoor.setGrid(columns, rows, upper); });
// C++ passes the flag as an int; the double negation makes it a JavaScript boolean.
EM_JS(void, js_caret, (int row, int column, int visible), { Tellmoor.setCaret(row, column, !!visible); });
EM_JS(void, js_compass, (int shown, int x, int y), { Tellmoor.setCompass(!!shown, x, y); });
EM_JS(void, js_bar, (const char* json), { Tellmoor.setBar(JSON.parse(UTF8ToString(json))); });
EM_JS(void, js_title, (const char* title), { Tellmoor.setTitle(UTF8ToString(title)); });
EM_JS(void, js_beep, (), { Tellmoor.beep(); });
EM_JS(void, js_announce, (const char* text), { Tellmoor.announce(UTF8ToString(text)); });
EM_JS(void, js_dialog_open, (const char* json), { Tellmoor.openDialog(JSON.parse(UTF8ToString(json))); });
EM_JS(void, js_dialog_close, (), { Tellmoor.closeDialog(); });
// The copy lives on the program's heap and belongs to the caller, which must free it.
// lengthBytesUTF8 leaves out the closing zero, hence the extra byte: "é" is two bytes and needs
// three.
EM_JS(char*, js_dialog_text, (int control), {
    const text = Tellmoor.dialogText(control);
    const size = lengthBytesUTF8(text) + 1;
    const copy = _malloc(size);
    stringToUTF8(text, copy, size);
    return copy;
});
EM_JS(void, js_dialog_set_text, (int control, const char* text), { Tellmoor.setDialogText(control, UTF8ToString(text)); });
EM_JS(void, js_dialog_set_items, (int control, const char* json), { Tellmoor.setDialogItems(control, JSON.parse(UTF8ToString(json))); });
EM_JS(int, js_dialog_selection, (int control), { return Tellmoor.dialogSelection(control); });
EM_JS(void, js_dialog_select, (int control, int index), { Tellmoor.selectDialogItem(control, index); });
EM_JS(void, js_file_dialog, (int open, const char* name, const char* folder), {
    Tellmoor.openFileDialog(!!open, UTF8ToString(name), UTF8ToString(folder));
});
EM_JS(void, js_stored, (), { Tellmoor.store(); });

// Takes ownership of a string that the JavaScript side allocated and frees it once copied, so the
// pointer must not be used again. Null gives an empty string, which makes an event without text
// look the same as one whose text is empty.
std::string take_string(char* text) {
    if (!text) return {};
    std::string copy(text);
    std::free(text);
    return copy;
}

}  // namespace

void page_wait(int timeout_ms) { js_wait(timeout_ms); }

PageEvent page_next_event() {
    // Zeroed first because js_next_event writes only the kind when the queue is empty; a and b
    // then stay 0.
    int fields[3] = {};
    char* text = js_next_event(fields);
    PageEvent event;
    // The number is cast as it comes, so the values of EventKind must match those that the page
    // queues.
    event.kind = EventKind(fields[0]);
    event.a = fields[1];
    event.b = fields[2];
    event.text = take_string(text);
    return event;
}

void page_row(int row, const char16_t* text, const uint32_t* foreground, const uint32_t* background,
              const uint8_t* style, int columns) {
    js_row(row, text, foreground, background, style, columns);
}
void page_grid(int columns, int rows, int upper_rows) { js_grid(columns, rows, upper_rows); }
void page_caret(int row, int column, bool visible) { js_caret(row, column, visible); }
void page_compass(bool shown, int x, int y) { js_compass(shown, x, y); }
// The pointer from c_str() is needed only during the call: js_bar turns it into a JavaScript
// string before it returns. The other calls that pass text rely on the same.
void page_bar(const std::string& json) { js_bar(json.c_str()); }
void page_title(const std::string& title) { js_title(title.c_str()); }
void page_beep() { js_beep(); }
void page_announce(const std::string& text) { js_announce(text.c_str()); }
void page_dialog_open(const std::string& json) { js_dialog_open(json.c_str()); }
void page_dialog_close() { js_dialog_close(); }
std::string page_dialog_text(int control) { return take_string(js_dialog_text(control)); }
void page_dialog_set_text(int control, const std::string& text) { js_dialog_set_text(control, text.c_str()); }
void page_dialog_set_items(int control, const std::string& json) { js_dialog_set_items(control, json.c_str()); }
int page_dialog_selection(int control) { return js_dialog_selection(control); }
void page_dialog_select(int control, int index) { js_dialog_select(control, index); }
// Returns without the player's choice, which comes later from page_next_event as an event of kind
// file.
void page_file_dialog(bool open, const std::string& default_name, const std::string& folder) {
    js_file_dialog(open, default_name.c_str(), folder.c_str());
}
void page_stored() { js_stored(); }

// The result includes its quotes, so it goes into a larger JSON text as it is. Bytes from 0x80 up
// pass through unchanged, which keeps UTF-8 sequences whole.
std::string json_string(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        // Where char is signed, a UTF-8 byte such as 0xC3 is negative and would pass the test for
        // control characters below; unsigned, it is 195.
        unsigned char byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", byte);
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

}  // namespace platform::web

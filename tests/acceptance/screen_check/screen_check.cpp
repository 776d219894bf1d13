// screen_check.cpp: the batch front end with a check at every input: the lower window's own
// text of each of its rows must already be in the output, as a whole line, and that of the
// row of its cursor as the prompt; so must the text that another window left on its rows, as
// a line of its own. Takes the options of tellmoor --batch; the output goes to standard
// output at the end, each fault and the closing counts to standard error: "screen check: N
// rows missing", and "screen check: N cut copies" of output lines that repeat an earlier line
// cut by another window's text.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "core/text.h"
#include "core/windows.h"
#include "host/host_view.h"
#include "host/user_options.h"
#include "platform/batch/batch_backend.h"
#include "ui/BatchSession.h"
#include "ui/VorlixCE.h"

namespace {

// The story's text in the output so far, as complete lines and the unfinished last one. The
// file dialogs' lines ("Save file [name]: " and the answer) are not the story's: they are left
// out, so that the text around them joins again.
class OutputLines {
public:
    void Update(std::string_view output) {
        for (; m_taken < output.size(); ++m_taken) {
            m_text += output[m_taken];
            NoteDialog();
            if (output[m_taken] != '\n') continue;
            if (m_dialogAt != std::string::npos) {
                size_t dialog = m_dialogAt;
                m_dialogAt = std::string::npos;
                if (m_text.find("]: ", dialog) != std::string::npos) {
                    m_text.resize(dialog);
                    continue;
                }
            }
            m_starts.push_back(m_text.size());
        }
    }
    size_t Count() const { return m_starts.size() - 1; }  // complete lines
    std::string_view Line(size_t i) const {
        return std::string_view(m_text).substr(m_starts[i], m_starts[i + 1] - 1 - m_starts[i]);
    }
    std::string_view Unfinished() const { return std::string_view(m_text).substr(m_starts.back()); }

    bool Holds(std::string_view text) const {
        for (size_t i = Count(); i-- > 0;)
            if (Line(i) == text) return true;
        return false;
    }

private:
    // Notes where a dialog's line starts, when the text now ends with its first words.
    void NoteDialog() {
        for (const char* prompt : {"Open file [", "Save file ["}) {
            size_t length = std::strlen(prompt);
            if (m_text.size() >= length && m_text.compare(m_text.size() - length, length, prompt) == 0)
                m_dialogAt = m_text.size() - length;
        }
    }

    std::string m_text;
    std::vector<size_t> m_starts{0};
    size_t m_taken = 0;
    size_t m_dialogAt = std::string::npos;
};

// Whether the character of a line's text is part of a word: a letter.
bool in_word(std::string_view line, size_t i) {
    return i < line.size() && std::isalpha(static_cast<unsigned char>(line[i]));
}

// The run of letters around i.
std::string_view word_at(std::string_view line, size_t i) {
    size_t from = i, to = i;
    while (from > 0 && in_word(line, from - 1)) --from;
    while (in_word(line, to)) ++to;
    return line.substr(from, to - from);
}

// Looks for lines of the output that repeat an earlier line cut by another window's text: every
// character of the line stands where it stood in the earlier line, and a word of that line
// that has other words on the side cut off is broken ("In one corne" of "In one corner of the
// room"). A piece that is a word the output holds three times or more is taken for that word:
// a command or a name may be the start of a longer one ("take mouse", "take mousetrap"), and
// so may a command's first word, typed after a prompt.
class CutCopies {
public:
    explicit CutCopies(std::string_view output) {
        for (size_t start = 0, end; start < output.size(); start = end + 1) {
            end = output.find('\n', start);
            if (end == std::string_view::npos) end = output.size();
            m_lines.push_back(output.substr(start, end - start));
        }
        for (std::string_view line : m_lines)
            for (size_t i = 0; i < line.size(); ++i)
                if (in_word(line, i) && (i == 0 || !in_word(line, i - 1))) ++m_words[std::string(word_at(line, i))];
    }

    // Reports each and returns their number; lines of fewer than eight characters (a prompt, a
    // short reply) are too short to tell.
    int Count() const {
        int cuts = 0;
        for (size_t i = 0; i < m_lines.size(); ++i) {
            if (std::count_if(m_lines[i].begin(), m_lines[i].end(), [](char c) { return c != ' '; }) < 8) continue;
            for (size_t j = 0; j < i; ++j) {
                if (!IsCutCopy(m_lines[i], m_lines[j])) continue;
                std::fprintf(stderr, "screen check: line %zu is a cut copy of line %zu: %.*s\n  of: %.*s\n", i + 1,
                             j + 1, int(m_lines[i].size()), m_lines[i].data(), int(m_lines[j].size()),
                             m_lines[j].data());
                ++cuts;
                break;
            }
        }
        return cuts;
    }

private:
    bool IsWord(std::string_view piece) const {
        auto word = m_words.find(std::string(piece));
        return word != m_words.end() && word->second >= 3;
    }

    bool IsCutCopy(std::string_view line, std::string_view earlier) const {
        if (line.size() > earlier.size() || line == earlier) return false;
        bool broken = false;
        for (size_t i = 0; i < line.size(); ++i) {
            if (line[i] == ' ') continue;
            if (line[i] != earlier[i]) return false;
            if (!in_word(line, i)) continue;
            // The word of the line starts or ends at i where the earlier line's goes on, and
            // the earlier line has text on that side beyond its word.
            bool starts = i == 0 || line[i - 1] == ' ';
            bool ends = i + 1 == line.size() || line[i + 1] == ' ';
            std::string_view whole = word_at(earlier, i);
            size_t whole_start = size_t(whole.data() - earlier.data());
            bool cut_before = starts && in_word(earlier, i - 1) && whole_start > 0 &&
                              earlier.find_last_not_of(' ', whole_start - 1) != std::string_view::npos;
            bool cut_after = ends && in_word(earlier, i + 1) &&
                             earlier.find_first_not_of(' ', whole_start + whole.size()) != std::string_view::npos;
            bool command = whole_start > 0 && earlier[whole_start - 1] == '>';  // typed after a prompt
            broken = broken || ((cut_before || cut_after) && !command && !IsWord(word_at(line, i)));
        }
        return broken;
    }

    std::vector<std::string_view> m_lines;
    std::map<std::string, int> m_words;
};

class ScreenCheck {
    // The lower window's own text: what another window wrote over it is printed on its own.
    static constexpr BatchSession::Cells lower = BatchSession::Cells::lower;

public:
    ScreenCheck(CVorlixCEView& view, BatchSession& session) : m_view(view), m_session(session) {}

    void AtInput(std::string_view output) {
        ++m_inputs;
        if (!m_view.HasGrid()) return;
        m_lines.Update(output);
        int top = std::max(windows[0].y_pos - 1, 0);
        int bottom = std::min(m_view.GetRows(), top + windows[0].y_size) - 1;
        // The prompt's row: the view's cursor, or the lower window's while the view's is above it.
        int cursor_row, cursor_column;
        m_view.GetCursor(cursor_row, cursor_column);
        if (cursor_row < top) {
            cursor_row = windows[0].y_pos + windows[0].y_cursor - 2;
            cursor_column = std::clamp(windows[0].x_pos + windows[0].x_cursor - 2, 0, m_view.GetColumns());
        }
        for (int row = top; row <= bottom; ++row) {
            std::string other = m_session.RowText(row, 0, m_view.GetColumns(), true, BatchSession::Cells::upper);
            if (!other.empty() && !m_lines.Holds(other)) Fault(row, "is missing another window's text", other);
            if (row == cursor_row) {
                std::string prompt = m_session.RowText(row, 0, cursor_column, true, lower);
                if (prompt != m_lines.Unfinished()) Fault(row, "is not the prompt", prompt);
                continue;
            }
            std::string text = m_session.RowText(row, 0, m_view.GetColumns(), true, lower);
            if (!text.empty() && !m_lines.Holds(text) && !HoldsUncovered(row)) Fault(row, "is missing", text);
        }
    }

    int Faults() const { return m_faults; }

private:
    // Whether a line of the output holds the row's lower-window text where another window
    // wrote over part of it: the line was printed before that, whole.
    bool HoldsUncovered(int row) {
        int columns = m_view.GetColumns();
        bool covered = false;
        for (int c = 0; c < columns; ++c) covered = covered || m_session.CellIsUpper(row, c);
        if (!covered) return false;
        std::vector<std::string> cells;  // each cell's text, empty where covered
        for (int c = 0; c < columns; ++c)
            cells.push_back(m_session.CellIsUpper(row, c) ? "" : m_session.RowText(row, c, c + 1, false, lower));
        for (size_t i = m_lines.Count(); i-- > 0;)
            if (Matches(m_lines.Line(i), cells)) return true;
        return false;
    }

    // The line, a character a cell and blanks after its end, has each uncovered cell's text.
    static bool Matches(std::string_view line, const std::vector<std::string>& cells) {
        size_t at = 0;
        for (const std::string& cell : cells) {
            size_t length = at < line.size() ? size_t(std::max(utf8_sequence_length(zbyte(line[at])), 1)) : 0;
            std::string_view shown = length ? line.substr(at, length) : " ";
            at += length;
            if (!cell.empty() && shown != cell) return false;
        }
        return at >= line.size();
    }

    void Fault(int row, const char* what, const std::string& text) {
        if (m_shownInput != m_inputs) ShowScreen();
        ++m_faults;
        std::fprintf(stderr, "screen check: input %d: row %d %s: %s\n", m_inputs, row + 1, what, text.c_str());
    }

    // The grid at the first fault of an input, to tell what went wrong.
    void ShowScreen() {
        m_shownInput = m_inputs;
        int cursor_row, cursor_column;
        m_view.GetCursor(cursor_row, cursor_column);
        std::fprintf(stderr, "screen check: input %d: lower window from row %d, cursor at row %d column %d:\n",
                     m_inputs, windows[0].y_pos, cursor_row + 1, cursor_column + 1);
        for (int row = 0; row < m_view.GetRows(); ++row)
            std::fprintf(stderr, "  %2d|%s\n", row + 1, m_session.RowText(row, 0, m_view.GetColumns(), true).c_str());
    }

    CVorlixCEView& m_view;
    BatchSession& m_session;
    OutputLines m_lines;
    int m_inputs = 0;
    int m_shownInput = 0;
    int m_faults = 0;
};

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    std::optional<CommandLine> options = parse_command_line(argc, argv, error);
    if (!options || options->story.empty()) {
        std::fprintf(stderr, "screen_check: %s\n", options ? "no story file given" : error.c_str());
        return 2;
    }
    char* output = nullptr;
    size_t output_size = 0;
    std::FILE* out = open_memstream(&output, &output_size);
    int status = 1;
    int faults = -1;  // not opened
    {
        platform::BatchBackend backend(options->width, options->height, stdin, out, stderr);
        platform::set_backend(&backend);
        host_settings.more_prompts = false;
        host_settings.fixed_seed = options->seed;
        user_options.ignore_errors = options->strict ? 0 : 1;
        CVorlixCEApp app;
        BatchSession session(app.View(), backend, options->status);
        ScreenCheck check(app.View(), session);
        app.View().SetGridListener(&session);
        backend.SetInputFeed([&](bool reading_line) {
            session.Feed(reading_line);
            backend.Flush();
            check.AtInput(std::string_view(output, output_size));
        });
        if (app.Document().OnOpenDocument(options->story)) {
            status = backend.Run();
            faults = check.Faults();
        } else {
            std::fprintf(stderr, "screen_check: cannot open %s\n", options->story.c_str());
        }
    }
    std::fclose(out);
    std::fwrite(output, 1, output_size, stdout);
    if (faults >= 0) {
        std::fprintf(stderr, "screen check: %d rows missing\n", faults);
        std::fprintf(stderr, "screen check: %d cut copies\n", CutCopies(std::string_view(output, output_size)).Count());
    }
    std::free(output);
    return status;
}

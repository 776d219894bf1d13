// batch_run.cpp: runs the batch front end as a child process for the acceptance tests.
#include "tests/acceptance/batch_run.h"

#include <sys/wait.h>

#include <cctype>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

// Plays a story by wrapping the program in a shell command whose input, output and errors are
// files in a scratch folder, then turns the exit status and those files into a BatchRun. The files
// must be read while the ScratchDir lives, since its destructor deletes them. The text helpers let
// tests compare output regardless of wrapping, and the table readers turn the corpus manifest into
// stories to play. The folder's path stays empty if mkdtemp fails.
ScratchDir::ScratchDir() {
    std::string pattern = (fs::temp_directory_path() / "tellmoor-acceptance-XXXXXX").string();
    if (mkdtemp(pattern.data())) path = pattern;
}

// The error_code overload keeps a failed removal from throwing out of the destructor.
ScratchDir::~ScratchDir() {
    std::error_code ignored;
    if (!path.empty()) fs::remove_all(path, ignored);
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Inside single quotes the shell treats everything literally except the quote itself, which is
// closed, escaped and reopened: it's becomes 'it'\''s'.
static std::string shell_quoted(const std::string& word) {
    std::string quoted = "'";
    for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

BatchRun play_batch(const fs::path& story, const std::string& input,
                    const std::vector<std::string>& options, int time_limit_seconds,
                    const std::string& program) {
    ScratchDir dir;
    const fs::path copy = dir.path / story.filename();
    fs::copy_file(story, copy);
    // The temporary stream closes at the end of this statement, so the input is fully on disk
    // before the shell opens it.
    std::ofstream(dir.path / "input", std::ios::binary) << input;

    const std::string folder = shell_quoted(dir.path.string());
    // The shell changes folder first, so the redirected names are relative to the scratch folder,
    // and so is a program path that has a slash but is not absolute. With -k 5 a program that
    // outlives the stop signal is killed five seconds later.
    std::string command = "cd " + folder + " && HOME=" + folder + " XDG_CONFIG_HOME=" + folder +
                          " timeout -k 5 " + std::to_string(time_limit_seconds) + " " +
                          shell_quoted(program) + " --batch";
    for (const std::string& option : options) command += " " + shell_quoted(option);
    command += " " + shell_quoted(copy.string()) + " <input >output 2>errors";

    BatchRun run;
    const int status = std::system(command.c_str());
    // timeout answers 124 when the limit struck, 137 when its kill followed, 128 + n when the
    // program died of signal n, and otherwise the program's own status
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + SIGKILL;
    // For example, 124 sets only timed_out, 137 sets timed_out and ignored_stop, and 139 (128 +
    // 11, a segmentation fault) sets crashed.
    run.timed_out = code == 124 || code == 128 + SIGKILL;
    run.ignored_stop = code == 128 + SIGKILL;
    run.crashed = code > 128 && !run.timed_out;
    // From 124 up the status may be timeout's own, such as 127 for a program not found, so
    // exit_status stays -1.
    if (code < 124) run.exit_status = code;
    run.out = read_file(dir.path / "output");
    run.err = read_file(dir.path / "errors");
    // a sanitizer build reports its findings on stderr and exits with status 1
    if (run.err.find("Sanitizer") != std::string::npos || run.err.find("runtime error:") != std::string::npos)
        run.crashed = true;
    return run;
}

// A run of blanks is only remembered until the next visible character, so leading and trailing
// ones vanish: " a \n b " gives "a b".
std::string squeeze_blanks(const std::string& text) {
    std::string squeezed;
    bool blank = false;
    for (unsigned char c : text) {
        if (std::isspace(c)) {
            blank = true;
            continue;
        }
        if (blank && !squeezed.empty()) squeezed += ' ';
        blank = false;
        squeezed += char(c);
    }
    return squeezed;
}

// Scans back over count + 1 line ends, so a final one does not use up a line; "a\nb\n" with count
// 1 gives "\nb\n". Shorter texts come back whole.
std::string last_lines(const std::string& text, int count) {
    size_t start = text.size();
    while (start > 0 && count >= 0)
        if (text[--start] == '\n') --count;
    return text.substr(start);
}

bool shows(const std::string& output, const std::string& text) {
    return squeeze_blanks(output).find(squeeze_blanks(text)) != std::string::npos;
}

fs::path corpus_dir() { return fs::path(TELLMOOR_SHARED) / "corpus"; }

// Empty fields between tabs are kept but one after a final tab is not: "a\tb\t" gives two fields,
// so callers check the size before indexing.
static std::vector<std::string> tab_fields(const std::string& line) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
    return fields;
}

std::vector<std::vector<std::string>> tsv_rows(const fs::path& path) {
    std::vector<std::vector<std::string>> rows;
    std::ifstream in(path);
    bool header = true;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        if (!header) rows.push_back(tab_fields(line));
        header = false;
    }
    return rows;
}

// The second string joins two columns with a slash, as in "54/890606", the form in which known
// stories are looked up.
std::vector<std::pair<std::string, std::string>> corpus_stories() {
    std::vector<std::pair<std::string, std::string>> stories;
    for (const auto& fields : tsv_rows(corpus_dir() / "manifest.tsv"))
        if (fields.size() > 4 && (fields[1] == "game" || fields[1] == "test"))
            stories.emplace_back(fields[0], fields[3] + "/" + fields[4]);
    return stories;
}

void CorpusTest::SetUp() {
    if (!fs::is_directory(corpus_dir()))
        GTEST_SKIP() << "the shared corpus is not at " << corpus_dir() << ": its acceptance runs are skipped";
}

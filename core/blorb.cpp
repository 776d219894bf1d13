// blorb.cpp: reading a Blorb container: its chunks, its resource index, the executable chunk
// and the title in its metadata.
//
// An IFF file is "FORM", a length, a type, then chunks: a type, a length and that many bytes,
// padded to an even length. Every chunk read here is first checked to lie inside the FORM,
// and the FORM inside the file, so a damaged length never leads a read outside the file.
#include "core/blorb.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "core/text.h"

std::string story_title;

namespace {

constexpr size_t longest_metadata = 1 << 20;  // the title stands near the start
constexpr size_t longest_title = 80;

struct Chunk {
    char type[5] = {};
    uint64_t start = 0;  // of the chunk's 8-byte head
    uint64_t length = 0;
    uint64_t contents() const { return start + 8; }
    bool is(const char* name) const { return std::memcmp(type, name, 4) == 0; }
};

uint32_t long_at(const unsigned char* bytes) {
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

bool read_at(FILE* file, uint64_t position, void* into, size_t count) {
    return std::fseek(file, long(position), SEEK_SET) == 0 && std::fread(into, 1, count, file) == count;
}

// Hands the chunks of the FORM that ends at form_end to visit, in file order; false when one
// runs past it. Only the heads are read, the next one without a seek when it follows at once:
// a file of many chunks costs no memory and little time.
template <class Visit>
bool walk_chunks(FILE* file, uint64_t form_end, Visit visit) {
    uint64_t position = 0;
    for (uint64_t at = 12; at + 8 <= form_end;) {
        unsigned char head[8];
        if (at != position && std::fseek(file, long(at), SEEK_SET) != 0) return false;
        if (std::fread(head, 1, 8, file) != 8) return false;
        position = at + 8;
        Chunk chunk;
        std::memcpy(chunk.type, head, 4);
        chunk.start = at;
        chunk.length = long_at(head + 4);
        if (chunk.contents() + chunk.length > form_end) return false;
        visit(chunk);
        at = chunk.contents() + chunk.length + (chunk.length & 1);
    }
    return true;
}

bool is_executable(const Chunk& chunk) { return chunk.is("ZCOD") || chunk.is("GLUL"); }

// The chunks that are used, each the first of its kind.
struct UsedChunks {
    std::optional<Chunk> index, executable, metadata;
};

bool find_used_chunks(FILE* file, uint64_t form_end, UsedChunks& used) {
    return walk_chunks(file, form_end, [&](const Chunk& chunk) {
        if (chunk.is("RIdx") && !used.index) used.index = chunk;
        if (is_executable(chunk) && !used.executable) used.executable = chunk;
        if (chunk.is("IFmd") && !used.metadata) used.metadata = chunk;
    });
}

constexpr const char* index_cut_short = "Damaged Blorb file: resource index cut short";
constexpr const char* index_outside = "Damaged Blorb file: resource index points outside its chunks";

// The resource index: a count, then entries of usage, number and the start of a chunk. Every
// entry must name a chunk of the file; the executable is the entry of usage "Exec" and number
// 0. Without an index, the first executable chunk is taken.
const char* find_executable(FILE* file, uint64_t form_end, const UsedChunks& used, std::optional<Chunk>& executable) {
    if (!used.index) {
        executable = used.executable;
        return nullptr;
    }
    const Chunk& index = *used.index;
    unsigned char count_bytes[4];
    if (index.length < 4 || !read_at(file, index.contents(), count_bytes, 4)) return index_cut_short;
    uint64_t count = long_at(count_bytes);
    if (4 + 12 * count > index.length) return index_cut_short;
    std::vector<unsigned char> entries(size_t(12 * count));
    if (count > 0 && !read_at(file, index.contents() + 4, entries.data(), entries.size())) return index_cut_short;
    std::vector<uint64_t> starts;
    std::optional<uint64_t> executable_start;
    for (size_t i = 0; i < entries.size(); i += 12) {
        starts.push_back(long_at(&entries[i + 8]));
        if (std::memcmp(&entries[i], "Exec", 4) == 0 && long_at(&entries[i + 4]) == 0) executable_start = starts.back();
    }
    std::sort(starts.begin(), starts.end());
    // The starts in order against the chunks in order: each start must meet a chunk's.
    size_t next = 0;
    bool met = true;
    bool walked = walk_chunks(file, form_end, [&](const Chunk& chunk) {
        if (next < starts.size() && starts[next] < chunk.start) met = false;
        while (next < starts.size() && starts[next] == chunk.start) ++next;
        if (executable_start == chunk.start) executable = chunk;
    });
    return walked && met && next == starts.size() ? nullptr : index_outside;
}

std::string read_metadata(FILE* file, const Chunk& chunk) {
    std::string xml(size_t(std::min<uint64_t>(chunk.length, longest_metadata)), '\0');
    if (!read_at(file, chunk.contents(), xml.data(), xml.size())) return "";
    return xml;
}

// The character that a reference such as "amp" or "#233" or "#xE9" names, or 0.
uint32_t referenced_character(const std::string& name) {
    static const struct {
        const char* name;
        char character;
    } named[] = {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
    for (const auto& entry : named)
        if (name == entry.name) return uint32_t(entry.character);
    if (name.size() < 2 || name[0] != '#') return 0;
    bool hex = name[1] == 'x' || name[1] == 'X';
    const char* digits = name.c_str() + (hex ? 2 : 1);
    if (*digits == 0) return 0;
    char* end = nullptr;
    unsigned long code = std::strtoul(digits, &end, hex ? 16 : 10);
    if (*end != 0 || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return uint32_t(code);
}

// Resolves references, turns every run of white space and control characters into one blank
// and trims the ends.
std::string plain_text(const std::string& text) {
    std::string out;
    bool blank = false;
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c <= ' ' || c == 0x7F) {
            blank = !out.empty();
            continue;
        }
        if (blank) out += ' ';
        blank = false;
        size_t end = c == '&' ? text.find(';', i) : std::string::npos;
        uint32_t code = end != std::string::npos && end - i <= 10 ? referenced_character(text.substr(i + 1, end - i - 1)) : 0;
        if (code != 0) {
            char bytes[4];
            out.append(bytes, size_t(utf8_encode(code, bytes)));
            i = end;
        } else {
            out += char(c);
        }
    }
    return out;
}

// At most longest_title bytes, never cutting a UTF-8 sequence.
std::string shortened(std::string title) {
    if (title.size() <= longest_title) return title;
    size_t cut = longest_title;
    while (cut > 0 && (static_cast<unsigned char>(title[cut]) & 0xC0) == 0x80) --cut;
    title.resize(cut);
    return title;
}

const char* locate_in_container(FILE* file, uint64_t file_size, uint32_t form_length, StoryLocation& location) {
    uint64_t form_end = 8 + uint64_t(form_length);
    if (form_end > file_size) return "Damaged Blorb file: chunk past the end of the file";
    UsedChunks used;
    if (!find_used_chunks(file, form_end, used)) return "Damaged Blorb file: chunk past the end of the file";
    std::optional<Chunk> executable;
    if (const char* refusal = find_executable(file, form_end, used, executable)) return refusal;
    if (executable && executable->is("GLUL")) return "Glulx game: Tellmoor plays only Z-code";
    if (!executable || !executable->is("ZCOD")) return "Blorb file without a Z-code story";
    location.offset = executable->contents();
    location.length = executable->length;
    if (used.metadata) location.title = title_from_metadata(read_metadata(file, *used.metadata));
    return nullptr;
}

}  // namespace

std::string title_from_metadata(const std::string& xml) {
    size_t open = xml.find("<title>");
    if (open == std::string::npos) return "";
    open += 7;
    size_t close = xml.find("</title>", open);
    if (close == std::string::npos) return "";
    return shortened(plain_text(xml.substr(open, close - open)));
}

const char* locate_story(FILE* file, uint64_t file_size, StoryLocation& location) {
    location = StoryLocation{0, file_size, ""};
    unsigned char head[12] = {};
    if (file_size >= 4 && read_at(file, 0, head, 4) && std::memcmp(head, "Glul", 4) == 0)
        return "Glulx game: Tellmoor plays only Z-code";
    if (file_size < 12 || !read_at(file, 0, head, 12) || std::memcmp(head, "FORM", 4) != 0 ||
        std::memcmp(head + 8, "IFRS", 4) != 0)
        return nullptr;
    return locate_in_container(file, file_size, long_at(head + 4), location);
}

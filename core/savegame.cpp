// savegame.cpp: the save and restore opcodes: whole games in a compact file of our own, and
// story tables in auxiliary files.
//
// A saved game holds, big-endian: the release and checksum words, pc in three bytes, sp and
// fp, the stack words from sp to the end, and then dynamic memory as (run, value) pairs
// against the story file: run bytes equal to the file's, then one byte given as value.
#include "core/savegame.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/calls.h"
#include "core/files.h"
#include "core/interpreter.h"
#include "core/quetzal.h"
#include "core/story.h"
#include "core/text.h"
#include "core/windows.h"
#include "host/host.h"

constexpr int longest_run = 255;

// A pair closes at a changed byte, at a full run and at the last byte, so the pairs cover
// dynamic memory exactly.
void encode_memory(const zbyte* memory, const std::vector<zbyte>& original, std::vector<zbyte>& out) {
    int run = 0;
    for (size_t i = 0; i < original.size(); ++i) {
        zbyte value = memory[i];
        if (value != original[i] || run == longest_run || i + 1 == original.size()) {
            out.push_back(zbyte(run));
            out.push_back(value);
            run = 0;
        } else {
            ++run;
        }
    }
}

namespace {

constexpr size_t save_header_size = 11;

void deliver_result(zword result) {
    if (header.version <= 3)
        branch_on(result != 0);
    else
        store_result(result);
}

// The story file's own bytes of dynamic memory, which the running story never changes.
bool read_original_memory(std::vector<zbyte>& original) {
    original.resize(header.dynamic_size);
    return story_file && std::fseek(story_file, 0, SEEK_SET) == 0 &&
           std::fread(original.data(), 1, original.size(), story_file) == original.size();
}

void append_word(std::vector<zbyte>& out, uint32_t value) {
    out.push_back(zbyte(value >> 8));
    out.push_back(zbyte(value));
}

uint32_t word_at(const zbyte* bytes) { return uint32_t(bytes[0] << 8 | bytes[1]); }

std::vector<zbyte> encode_game(const std::vector<zbyte>& original) {
    std::vector<zbyte> out;
    append_word(out, header.release);
    append_word(out, header.checksum);
    out.push_back(zbyte(machine.pc >> 16));
    append_word(out, machine.pc);
    append_word(out, machine.sp);
    append_word(out, machine.fp);
    for (uint32_t i = machine.sp; i < stack_size; ++i) append_word(out, machine.stack()[i]);
    encode_memory(story_image, original, out);
    return out;
}

// Reads at most limit bytes; a longer file gives limit + 1 bytes, enough to see that it is.
bool read_at_most(FILE* file, size_t limit, std::vector<zbyte>& data) {
    data.resize(limit + 1);
    data.resize(std::fread(data.data(), 1, data.size(), file));
    return std::ferror(file) == 0;
}

struct SavedGame {
    uint32_t pc;
    uint32_t sp;
    uint32_t fp;
    const zbyte* stack;  // the words from sp to the end of the stack
    const zbyte* runs;   // the (run, value) pairs
};

bool runs_cover_dynamic_memory(const zbyte* runs, const zbyte* end) {
    uint32_t covered = 0;
    while (covered < header.dynamic_size) {
        if (end - runs < 2) return false;
        covered += runs[0] + 1u;
        runs += 2;
    }
    return covered == header.dynamic_size && runs == end;
}

// Where execution may resume: code lies past the header and inside the story.
bool is_code_address(uint32_t address) { return address >= 64 && address < uint32_t(story_size); }

// The routine frames from fp outwards, each laid out as push_frame leaves it: the argument
// count and call type, the link to the enclosing frame (its fp - 1) and the return address's
// low 9 bits and the rest. Each frame's four words lie between sp and the top of the stack,
// above the frame inside it (its locals and pushed values lie between the two), and the links
// climb to the top, where no frame is. A frame of the interpreter's own call (call_direct) belongs to a
// nested dispatch loop that a restore cannot bring back, so it is refused too.
bool frames_fit_the_stack(const SavedGame& game) {
    auto word = [&](uint32_t index) { return word_at(game.stack + 2 * (index - game.sp)); };
    uint32_t lowest = game.sp;
    for (uint32_t fp = game.fp; fp != stack_size;) {
        if (fp < lowest || fp + 4 > stack_size) return false;
        uint32_t count_and_type = word(fp);
        uint32_t enclosing = zword(word(fp + 1) + 1);
        uint32_t low_bits = word(fp + 2);
        uint32_t return_address = low_bits | word(fp + 3) << 9;
        if ((count_and_type & 0xFF) > 7 || (count_and_type >> 8) > call_discard) return false;
        if (enclosing < fp + 4 || enclosing > stack_size || low_bits > 0x1FF) return false;
        // The main routine of version 6 returns to the end of the story, where the loop stops.
        bool main_of_version_6 = header.version == 6 && enclosing == stack_size &&
                                 return_address == uint32_t(story_size);
        if (!is_code_address(return_address) && !main_of_version_6) return false;
        lowest = fp + 4;
        fp = enclosing;
    }
    return true;
}

// Checks the whole file before anything of the machine changes.
bool parse_saved_game(const std::vector<zbyte>& data, SavedGame& game) {
    if (data.size() < save_header_size || word_at(&data[0]) != header.release ||
        word_at(&data[2]) != header.checksum)
        return false;
    game.pc = uint32_t(data[4]) << 16 | word_at(&data[5]);
    game.sp = word_at(&data[7]);
    game.fp = word_at(&data[9]);
    if (!is_code_address(game.pc) || game.sp > stack_size || game.fp > stack_size) return false;
    size_t stack_bytes = 2 * (stack_size - game.sp);
    if (data.size() < save_header_size + stack_bytes) return false;
    game.stack = data.data() + save_header_size;
    game.runs = game.stack + stack_bytes;
    return frames_fit_the_stack(game) && runs_cover_dynamic_memory(game.runs, data.data() + data.size());
}

void apply_saved_game(const SavedGame& game, const std::vector<zbyte>& original) {
    const zbyte* pair = game.runs;
    for (uint32_t address = 0; address < header.dynamic_size; pair += 2) {
        std::memcpy(story_image + address, original.data() + address, pair[0]);
        address += pair[0];
        story_image[address++] = pair[1];
    }
    forget_property_searches();
    forget_decoded_code();
    for (uint32_t i = game.sp; i < stack_size; ++i)
        machine.stack()[i] = zword(word_at(game.stack + 2 * (i - game.sp)));
    machine.pc = game.pc;
    machine.sp = game.sp;
    machine.fp = game.fp;
}

zword save_game() {
    std::string path;
    if (!host_read_file_name(path, save_name, file_mode_save)) return 0;
    save_name = path;
    std::vector<zbyte> original;
    if (!read_original_memory(original)) {
        print_cstring("Error writing save file\n");
        return 0;
    }
    // Quetzal for a name that asks for it, else our own format. Each file is checked as a
    // restore checks it. A game inside a routine that the interpreter called itself (a timed
    // or a newline interrupt) fails there: that call belongs to a dispatch loop that a restore
    // does not rebuild. It is refused here, where the player is told, rather than written and
    // then refused by every restore.
    std::vector<zbyte> data = encode_game(original);
    SavedGame game;
    if (!parse_saved_game(data, game) || (wants_quetzal(path) && !encode_quetzal(original, data))) {
        print_cstring("Cannot save inside an interrupt routine\n");
        return 0;
    }
    std::string reason = replace_file(path, data.data(), data.size());
    if (!reason.empty()) report_file_failure("save to", path, reason);
    return reason.empty() ? 1 : 0;
}

// The saved game in our own format: a Quetzal file, known by its first bytes, is rewritten
// into it. The bytes are held in a block of their own size, so that a check that would read
// past them is found by the address sanitizer.
bool read_saved_game(FILE* file, const std::vector<zbyte>& original, std::vector<zbyte>& data) {
    size_t longest = save_header_size + 2 * stack_size + 2 * size_t(header.dynamic_size);
    if (!read_at_most(file, longest, data) || (is_quetzal(data) && !read_quetzal(file, original, data))) return false;
    data.shrink_to_fit();
    return true;
}

zword restore_game() {
    std::string path;
    if (!host_read_file_name(path, save_name, file_mode_restore)) return 0;
    save_name = path;
    std::string reason;
    FILE* file = open_regular_file(path, &reason);
    if (!file) {
        report_file_failure("restore from", path, reason);
        return 0;
    }
    // Everything is read and checked before the machine changes, so a file that cannot be
    // used leaves the game as it was.
    std::vector<zbyte> original;
    std::vector<zbyte> data;
    SavedGame game;
    bool usable = read_original_memory(original) && read_saved_game(file, original, data) && parse_saved_game(data, game);
    std::fclose(file);
    if (!usable) {
        print_cstring("Invalid save file\n");
        return 0;
    }
    apply_saved_game(game, original);
    if (header.version == 3) split_screen(0);
    write_back_header();
    return 2;
}

// The part of an auxiliary table that lies inside the image.
uint32_t table_length_in_image(zword table, zword bytes) {
    if (table >= uint32_t(story_size)) return 0;
    return std::min<uint32_t>(bytes, uint32_t(story_size) - table);
}

std::string default_aux_name() {
    std::string name;
    aux_file_name(name, operand_or(2));
    return name;
}

zword save_table(zword table, zword bytes) {
    std::string default_name = default_aux_name();
    std::string path;
    if (!host_read_file_name(path, default_name, file_mode_save_aux)) return 0;
    aux_name = default_name;
    uint32_t length = table_length_in_image(table, bytes);
    if (length == 0) return 0;
    std::string reason = replace_file(path, story_image + table, length);
    if (!reason.empty()) report_file_failure("save to", path, reason);
    return reason.empty() ? 1 : 0;
}

zword restore_table(zword table, zword bytes) {
    std::string default_name = default_aux_name();
    std::string path;
    if (!host_read_file_name(path, default_name, file_mode_load_aux)) return 0;
    aux_name = default_name;
    std::string reason;
    FILE* file = open_regular_file(path, &reason);
    if (!file) {
        report_file_failure("restore from", path, reason);
        return 0;
    }
    size_t count = std::fread(story_image + table, 1, table_length_in_image(table, bytes), file);
    forget_property_searches();
    forget_decoded_code();
    std::fclose(file);
    return zword(count);
}

}  // namespace

bool encode_saved_game(std::vector<zbyte>& out) {
    std::vector<zbyte> original;
    if (!read_original_memory(original)) return false;
    out = encode_game(original);
    SavedGame game;
    return parse_saved_game(out, game);
}

bool restore_saved_game(const std::vector<zbyte>& data) {
    std::vector<zbyte> original;
    SavedGame game;
    if (!read_original_memory(original) || !parse_saved_game(data, game)) return false;
    apply_saved_game(game, original);
    write_back_header();
    return true;
}

void aux_file_name(std::string& name, zword name_address) {
    if (name_address == 0) {
        name = aux_name;
        return;
    }
    name.clear();
    int length = get_byte(name_address);
    for (int i = 1; i <= length; ++i) {
        char c = char(get_byte(zword(name_address + i)));
        if (c == 0) break;
        name += c;
    }
    // The story names a file, never a folder: a directory part is dropped.
    size_t separator = name.find_last_of("/\\");
    if (separator != std::string::npos) name.erase(0, separator + 1);
    if (name.find('.') == std::string::npos) name += ".AUX";
}

void op_save() {
    if (machine.operand_count == 0)
        deliver_result(save_game());
    else
        deliver_result(save_table(operand_or(0), operand_or(1)));
}

void op_restore() {
    if (machine.operand_count == 0)
        deliver_result(restore_game());
    else
        deliver_result(restore_table(operand_or(0), operand_or(1)));
}

// undo.cpp: the ring of undo snapshots, restart, verify and the release of a story.
#include "core/undo.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/arithmetic.h"
#include "core/calls.h"
#include "core/decoded.h"
#include "core/story.h"
#include "core/streams.h"
#include "core/windows.h"
#include "host/host.h"

bool first_restart = true;

namespace {

constexpr int max_undo_slots = 5;
// A snapshot's first 2048 bytes stand in for the stack: words 0 to 3 hold pc, sp and fp,
// words 4 to 1023 the stack words at their own positions.
constexpr size_t stack_part = 2048;

zbyte* undo_slots[max_undo_slots];
int undo_slot_count = 0;
int undo_next = 0;
int undo_valid = 0;

zword* slot_words(int slot) { return reinterpret_cast<zword*>(undo_slots[slot]); }

// The words from sp to the top of the stack are all that is live: those below sp are free.
void copy_live_stack(zword* to, const zword* from, uint32_t sp) {
    uint32_t first = std::clamp<uint32_t>(sp, 4, stack_size);
    std::memcpy(to + first, from + first, (stack_size - first) * sizeof(zword));
}

}  // namespace

void init_undo() {
    undo_slot_count = 0;
    undo_next = 0;
    undo_valid = 0;
    while (undo_slot_count < max_undo_slots) {
        zbyte* slot = static_cast<zbyte*>(std::calloc(header.dynamic_size + stack_part, 1));
        if (!slot) break;
        undo_slots[undo_slot_count++] = slot;
    }
}

int save_undo() {
    if (undo_slot_count == 0) return -1;
    if (undo_next == undo_slot_count) undo_next = 0;
    zword* words = slot_words(undo_next);
    words[0] = zword(machine.pc >> 16);
    words[1] = zword(machine.pc);
    words[2] = zword(machine.sp);
    words[3] = zword(machine.fp);
    copy_live_stack(words, machine.stack(), machine.sp);
    std::memcpy(undo_slots[undo_next] + stack_part, story_image, header.dynamic_size);
    undo_next = (undo_next + 1) % undo_slot_count;
    if (undo_valid < undo_slot_count) undo_valid++;
    return 1;
}

int restore_undo() {
    if (undo_slot_count == 0) return -1;
    if (undo_valid == 0) return 0;
    if (undo_next == 0) undo_next = undo_slot_count;
    int slot = undo_next - 1;
    const zword* words = slot_words(slot);
    copy_live_stack(machine.stack(), words, words[2]);
    std::memcpy(story_image, undo_slots[slot] + stack_part, header.dynamic_size);
    forget_property_searches();
    forget_decoded_code();
    machine.pc = (uint32_t(words[0]) << 16) | words[1];
    machine.sp = words[2];
    machine.fp = words[3];
    write_back_header();
    undo_next--;
    undo_valid--;
    return 2;
}

void op_save_undo() { store_result(zword(save_undo())); }

void op_restore_undo() { store_result(zword(restore_undo())); }

void restart_story() {
    reset_windows();
    seed_random(0);
    if (first_restart) {
        first_restart = false;
    } else {
        std::fseek(story_file, 0, SEEK_SET);
        if (std::fread(story_image, 1, header.dynamic_size, story_file) != header.dynamic_size)
            host_fatal_error("Story file read error");
    }
    forget_property_searches();
    forget_decoded_code();
    write_back_header();
    machine.sp = stack_size;
    machine.fp = stack_size;
    if (header.version == 6) {
        // The main routine returns to no instruction, and a refused call stores its result
        // into the padding: either way the dispatch loop stops.
        machine.pc = uint32_t(story_size);
        call_routine(header.start_pc, 0, nullptr, call_store);
    } else {
        machine.pc = header.start_pc;
    }
}

void op_restart() { restart_story(); }

void op_verify() {
    std::fseek(story_file, 64, SEEK_SET);
    zword sum = 0;
    zbyte chunk[4096];
    for (int32_t left = story_size - 64; left > 0;) {
        size_t got = std::fread(chunk, 1, left < int32_t(sizeof chunk) ? size_t(left) : sizeof chunk, story_file);
        if (got == 0) break;
        for (size_t i = 0; i < got; ++i) sum = zword(sum + chunk[i]);
        left -= int32_t(got);
    }
    branch_on(sum == header.checksum);
}

void free_story() {
    if (story_image) close_stream_files();
    if (story_file) {
        std::fclose(story_file);
        story_file = nullptr;
    }
    for (int i = 0; i < undo_slot_count; ++i) {
        std::free(undo_slots[i]);
        undo_slots[i] = nullptr;
    }
    undo_slot_count = 0;
    undo_next = 0;
    undo_valid = 0;
    std::free(story_image);
    story_image = nullptr;
    forget_decoded_instructions();
}

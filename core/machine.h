// machine.h: the types and globals shared by the whole interpreter core.
#pragma once

#include <atomic>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>

using zbyte = uint8_t;
using zword = uint16_t;

// The image is allocated with this much zero-filled room past max(story_size, 65536), so that
// every 16-bit address, the byte after it, the operands of an instruction that starts inside
// the story, and the 240 global variables after any global table address all lie inside the
// allocation.
constexpr uint32_t image_padding = 512;

enum StoryQuirk { quirk_none = 0, quirk_beyond_zork = 1, quirk_sherlock = 2 };

struct StoryHeader {
    zbyte version;
    zbyte config_flags;
    zword release;
    zword start_pc;
    zword dictionary;
    zword object_table;
    zword global_table;
    zword dynamic_size;
    zword flags2;
    char serial[7];  // six characters and a terminator
    zword abbreviations;
    zword file_length;
    zword checksum;
    zbyte interpreter_number;
    zbyte interpreter_version;
    zbyte screen_rows;
    zbyte screen_cols;
    zword screen_width;
    zword screen_height;
    zbyte font_height_units;
    zbyte font_width_units;
    zword routines_offset;
    zword strings_offset;
    zbyte default_background;
    zbyte default_foreground;
    zword terminators;
    zword line_width;
    zbyte standard_major;
    zbyte standard_minor;
    zword alphabet_table;
    zword extension_table;
};

constexpr int stack_size = 1024;
// Local n (1..15) of the frame at fp lies at stack index fp - n, which is below 0 only for a
// damaged frame near the bottom: the floor under the stack takes its reads and writes.
constexpr int stack_floor = 15;

struct OperandRecord {
    zword operands[8];
    int operand_count;
};

struct MachineState {
    uint32_t pc;               // offset of the next code byte in the image
    zword stack_room[stack_floor + stack_size];  // the floor, then the stack
    uint32_t sp;               // 0..1024; 1024 is empty
    uint32_t fp;               // 0..1024; 1024 while no frame exists
    zword operands[8];
    int operand_count;
    int exit_level;            // the dispatch loop runs while it is 0 (see set_exit_level)
    // story_size while exit_level is 0 and no stop is requested, else 0; atomic because
    // request_stop lowers it from another thread (a relaxed load is a plain load).
    std::atomic<size_t> pc_bound;
    // A pop in the dispatch loop underflowed: the loop reports it after the instruction, and
    // lowers pc_bound meanwhile so that it stops there.
    bool underflow_pending;
    // The dispatch loop returns to its caller after a slice of this many control moves (taken
    // branches, jumps and calls, which every loop in a story makes), so that the host can yield
    // and a JavaScript engine optimise the loop, which it does only for a function that returns.
    // At the slice's end slice_moves_left reaches 0 and pc_bound is lowered.
    static constexpr int slice_moves = 1 << 18;
    int slice_moves_left;
    OperandRecord operand_ring[3];
    int ring_index;
    // The locals of the frame at each fp, as the call that pushed it laid them out: the
    // frame's evaluation stack starts below them. 0 where not known (a frame read back from a
    // saved game or an undo state).
    zbyte frame_locals[stack_size + 1];

    zword* stack() { return stack_room + stack_floor; }  // grows downwards from stack_size
};

extern zbyte* story_image;
extern int32_t story_size;
extern StoryHeader header;
extern StoryQuirk story_quirk;
extern MachineState machine;

// The helpers of the dispatch loop are inlined even into its large body.
#define ALWAYS_INLINE [[gnu::always_inline]] inline

// A big-endian word in one load.
ALWAYS_INLINE zword read_word_at(const zbyte* at) {
    zword raw;
    std::memcpy(&raw, at, sizeof raw);
    if constexpr (std::endian::native == std::endian::little) raw = __builtin_bswap16(raw);
    return raw;
}

ALWAYS_INLINE void write_word_at(zbyte* at, zword value) {
    if constexpr (std::endian::native == std::endian::little) value = __builtin_bswap16(value);
    std::memcpy(at, &value, sizeof value);
}

// Byte and word access at 16-bit addresses: always inside the padded image.
ALWAYS_INLINE zbyte get_byte(zword address) { return story_image[address]; }
ALWAYS_INLINE zword get_word(zword address) { return read_word_at(story_image + address); }
ALWAYS_INLINE void put_word_raw(zword address, zword value) { write_word_at(story_image + address, value); }

// Set by request_stop; cleared before a story's thread starts, so that a stop asked for while
// it starts is not lost.
extern std::atomic<bool> stop_requested;
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<size_t>::is_always_lock_free,
              "request_stop must be safe in a signal handler");

// The dispatch loop checks one bound (where, see dispatch_labels): an instruction must start
// below pc_bound, which drops to 0 while the loop is to stop, or to pause for an underflow's
// report or at the end of a slice (which a handler's own change of the level then does not
// undo).
inline void set_exit_level(int level) {
    machine.exit_level = level;
    bool go_on = level == 0 && !machine.underflow_pending && machine.slice_moves_left > 0;
    machine.pc_bound = go_on ? size_t(story_size) : 0;
    // A stop requested while the bound was raised again is not lost: both stores of
    // request_stop and this load are sequentially consistent.
    if (stop_requested) machine.pc_bound = 0;
}

// From any thread, or a signal handler: the dispatch loop stops before its next instruction
// and the story ends as if it had quit. The only way to end a story that computes and never
// reads again.
inline void request_stop() {
    stop_requested = true;
    machine.pc_bound = 0;
}

// A packed routine or string address unpacks to (packed << shift) + base: eight times
// the header's routines or strings offset in versions 6 and 7, else 0.
struct PackedForm {
    int shift;
    uint32_t routine_base;
    uint32_t string_base;
};
extern PackedForm packed_form;

ALWAYS_INLINE uint32_t unpack_routine(zword packed) {
    return (uint32_t(packed) << packed_form.shift) + packed_form.routine_base;
}
ALWAYS_INLINE uint32_t unpack_string(zword packed) {
    return (uint32_t(packed) << packed_form.shift) + packed_form.string_base;
}

// Operand n of the current instruction, or the given value when the instruction left it out.
inline zword operand_or(int n, zword missing = 0) {
    return n < machine.operand_count ? machine.operands[n] : missing;
}

// The machine's registers pc, sp and fp, and the current instruction's operands. While the
// dispatch loop runs it keeps them in a Registers of its own, which the compiler holds in
// processor registers; everywhere else they live in `machine`. The helpers below work on
// either: an argument `regs` is `machine` itself or the loop's Registers.
struct Registers {
    zbyte* image;    // story_image
    zbyte* globals;  // story_image + header.global_table
    size_t pc;       // as wide as an address: a branch before the story wraps far above it
    uint32_t sp;
    uint32_t fp;
    uint32_t evaluation_base;  // frame_base(fp), kept with fp: a pop tests sp against it alone
    zword* locals;             // where local 0 would lie: local n is locals[-n] (kept with fp)
    // The current instruction's operands and their count: the loop's own, given to `machine`
    // for the handlers that work there. The loop indexes them by constants only, and every
    // instruction sets each one that may be read, so they can live in processor registers.
    zword operands[8];
    int operand_count;
    // The table of opcode labels through which the loop goes on after an instruction that
    // moves no control (see dispatch_labels).
    const void* const* labels;
};

// The dispatch loop tests pc against pc_bound where control moves and after the opcodes that
// may stop the story, but not after the others, which only run on to the next instruction:
// they go on through dispatch_labels. That is the plain table, or, while the story's bytes past
// its end have been written (so that code running on past the end would not meet the zero
// byte of an illegal opcode), a table whose every label tests the bound first. An underflow
// also sends the next instruction through that table, so that its report comes first.
extern const void* const* dispatch_labels;
extern const void* const* checking_labels;
extern bool story_tail_written;

// The index above the current frame's evaluation stack: a pop there is an underflow.
ALWAYS_INLINE uint32_t frame_base(uint32_t fp) { return fp - machine.frame_locals[fp]; }
ALWAYS_INLINE uint32_t evaluation_base(MachineState& state) { return frame_base(state.fp); }
ALWAYS_INLINE uint32_t evaluation_base(Registers& regs) { return regs.evaluation_base; }

// Makes the frame at fp the current one.
ALWAYS_INLINE void enter_frame(MachineState& state, uint32_t fp) { state.fp = fp; }
ALWAYS_INLINE void enter_frame(Registers& regs, uint32_t fp) {
    regs.fp = fp;
    regs.evaluation_base = frame_base(fp);
    regs.locals = machine.stack_room + stack_floor + fp;
}

// Memory or the stack was replaced (load, restart, restore, undo): what was learnt from the
// code and the frames is forgotten.
void forget_decoded_code();

inline zbyte* image_of(MachineState&) { return story_image; }
ALWAYS_INLINE zbyte* image_of(Registers& regs) { return regs.image; }
inline zbyte* globals_of(MachineState&) { return story_image + header.global_table; }
ALWAYS_INLINE zbyte* globals_of(Registers& regs) { return regs.globals; }

// Code outside the loop sees the registers in `machine`: the loop's copy is saved there
// before such code runs, and loaded again after it.
inline void save_registers(MachineState&) {}
inline void load_registers(MachineState&) {}
ALWAYS_INLINE void save_registers(Registers& regs) {
    machine.pc = uint32_t(regs.pc);
    machine.sp = regs.sp;
    machine.fp = regs.fp;
}
inline void load_labels(MachineState&) {}
ALWAYS_INLINE void load_labels(Registers& regs) { regs.labels = dispatch_labels; }
// No handler moves the image or the global table, so only pc, sp and fp are loaded again,
// and the labels, which a store past the story's end changes.
ALWAYS_INLINE void load_registers(Registers& regs) {
    regs.pc = machine.pc;
    regs.sp = machine.sp;
    enter_frame(regs, machine.fp);  // also after a change to the frame's locals (restore, undo)
    load_labels(regs);
}
// A new set of the loop's registers, with the machine's values.
inline Registers registers_of_machine() {
    Registers regs;
    regs.image = story_image;
    regs.globals = story_image + header.global_table;
    load_registers(regs);
    return regs;
}

// Stores at or above this address, the lower of the story's size and the floor of the
// decoded code (see decoded.h), are noted.
extern uint32_t store_guard;
void note_store_past_guard(uint32_t address);
// To be called before a store into the byte at address (of a word: into the byte after it),
// which may lie past the story's end or in code.
inline void note_store_at(uint32_t address) {
    if (address >= store_guard) note_store_past_guard(address);
}

// Code bytes at pc. The dispatch loop guarantees that an instruction starts below story_size,
// so its operand bytes lie inside the padding at worst.
template <class State>
ALWAYS_INLINE zbyte code_byte(State& regs) { return image_of(regs)[regs.pc++]; }
ALWAYS_INLINE zbyte code_byte() { return code_byte(machine); }

// The evaluation stack. A push past its bottom ends the story ("Stack overflow"): going on
// would corrupt the game. A pop of a word that the current routine did not push (its locals,
// its frame, or nothing at all) is the runtime error "Stack underflow", reported once a story;
// when errors are ignored the pop goes ahead, reading 0 from an empty stack. So sp never
// leaves 0..1024.
[[noreturn]] void stack_overflow();
// Reports an underflow the first time (the registers are in `machine`).
void stack_underflow();
template <class State>
ALWAYS_INLINE void push_value(State& regs, zword value) {
    if (__builtin_expect(regs.sp == 0, 0)) stack_overflow();
    machine.stack()[--regs.sp] = value;
}
// The dispatch loop makes no call for an underflow, which would cost it registers: the
// report waits for the end of the instruction (see underflow_pending).
ALWAYS_INLINE void note_underflow(MachineState&) { stack_underflow(); }
ALWAYS_INLINE void note_underflow(Registers& regs) {
    machine.underflow_pending = true;
    machine.pc_bound.store(0, std::memory_order_relaxed);
    regs.labels = checking_labels;
}
// Counts a control move of the dispatch loop towards the end of its slice.
inline void count_move(MachineState&) {}
ALWAYS_INLINE void count_move(Registers&) {
    if (__builtin_expect(--machine.slice_moves_left == 0, 0)) machine.pc_bound.store(0, std::memory_order_relaxed);
}

template <class State>
ALWAYS_INLINE zword pop_value(State& regs) {
    if (__builtin_expect(regs.sp >= evaluation_base(regs), 0)) {
        note_underflow(regs);
        if (regs.sp >= stack_size) return 0;
    }
    return machine.stack()[regs.sp++];
}
ALWAYS_INLINE void push_value(zword value) { push_value(machine, value); }
ALWAYS_INLINE zword pop_value() { return pop_value(machine); }

// Variables 1..15 are the frame's locals: most operands that name a variable name one, and
// the dispatch loop lays their path out first.
ALWAYS_INLINE bool is_local(int variable) { return __builtin_expect(unsigned(variable - 1) < 15u, 1); }

// Local n (1..15) of the current frame: fp is at most stack_size, and the index counts from
// the floor, so it is never below 0.
inline zword& local_variable(MachineState& state, int n) { return state.stack_room[state.fp + stack_floor - n]; }
ALWAYS_INLINE zword& local_variable(Registers& regs, int n) { return regs.locals[-n]; }
// Global variable v (16..255), a big-endian word.
template <class State>
ALWAYS_INLINE zbyte* global_variable(State& regs, int v) { return globals_of(regs) + 2 * unsigned(v - 16); }
// An operand that names a variable may hold any number: above 255 it names a global whose
// address wraps at 16 bits.
template <class State>
ALWAYS_INLINE zbyte* named_global(State& regs, int v) {
    if (v < 256) return global_variable(regs, v);
    return image_of(regs) + zword(header.global_table + 2 * (v - 16));
}

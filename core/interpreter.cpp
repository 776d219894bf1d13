// interpreter.cpp: the interpreter thread's main routine, the reset of the core's state,
// the fetch/decode/dispatch loop and the five opcode tables.
#include "core/interpreter.h"

#include <array>
#include <cstring>
#include <initializer_list>

#include "core/arithmetic.h"
#include "core/calls.h"
#include "core/decoded.h"
#include "core/dictionary.h"
#include "core/hotkeys.h"
#include "core/input.h"
#include "core/objects.h"
#include "core/output.h"
#include "core/savegame.h"
#include "core/status.h"
#include "core/story.h"
#include "core/streams.h"
#include "core/text.h"
#include "core/undo.h"
#include "core/windows.h"
#include "host/host.h"

zbyte* story_image = nullptr;
int32_t story_size = 0;
StoryHeader header;
PackedForm packed_form = {1, 0, 0};
StoryQuirk story_quirk = quirk_none;
MachineState machine;
std::atomic<bool> stop_requested{false};
const void* const* dispatch_labels = nullptr;
const void* const* checking_labels = nullptr;
bool story_tail_written = false;

std::string transcript_name = "story.scr";
std::string record_name = "story.rec";
std::string save_name = "story.sav";
std::string aux_name = "story.aux";

// 0OP slot 9 and 1OP slot 15 mean catch and call_1n from version 5 on, pop and not before:
// select_version_slots sets these two once, when the story is loaded, and the tables reach
// them through the two handlers below, so the dispatch never tests the version.
namespace {
OpcodeHandler catch_slot = op_catch;
OpcodeHandler call_1n_slot = op_call_vn;
void run_on_machine(OpcodeHandler handler) {
    Registers regs = registers_of_machine();
    std::memcpy(regs.operands, machine.operands, sizeof regs.operands);
    regs.operand_count = machine.operand_count;
    handler(regs);
    save_registers(regs);
}
void op_catch_or_pop() { run_on_machine(catch_slot); }
void op_call_1n_or_not() { run_on_machine(call_1n_slot); }
}  // namespace

void select_version_slots(int version) {
    catch_slot = version >= 5 ? op_catch : op_pop;
    call_1n_slot = version >= 5 ? op_call_vn : op_not;
}

// 0OP: opcode bytes 0xB0..0xBF.
constexpr OpcodeHandler op0_handlers[16] = {
    op_rtrue,                    // 0  rtrue: return 1
    op_rfalse,                   // 1  rfalse: return 0
    on_machine<op_print>,        // 2  print the inline string
    on_machine<op_print_ret>,    // 3  print the inline string, new line, return 1
    on_machine<op_nop>,          // 4  nop
    on_machine<op_save>,         // 5  save the game (branch in v1-3, store in v4)
    on_machine<op_restore>,      // 6  restore the game
    on_machine<op_restart>,      // 7  restart
    op_ret_popped,               // 8  return the popped value
    on_machine<op_catch_or_pop>, // 9  catch (v5+) / pop (v1-4)
    on_machine<op_quit>,         // 10 quit
    on_machine<op_new_line>,     // 11 new_line
    on_machine<op_show_status>,  // 12 show_status (v1-3)
    on_machine<op_verify>,       // 13 verify the checksum
    on_machine<op_extended>,     // 14 extended opcode follows
    on_machine<op_piracy>,       // 15 piracy: always branches
};

// 1OP: opcode bytes 0x80..0xAF.
constexpr OpcodeHandler op1_handlers[16] = {
    op_jz,                       // 0  jz a
    op_get_sibling,              // 1  get_sibling obj -> (result) ?(branch)
    op_get_child,                // 2  get_child obj -> (result) ?(branch)
    op_get_parent,               // 3  get_parent obj -> (result)
    on_machine<op_get_prop_len>, // 4  get_prop_len address -> (result)
    op_inc,                      // 5  inc (variable)
    op_dec,                      // 6  dec (variable)
    on_machine<op_print_addr>,   // 7  print_addr byte-address
    op_call_vs,                  // 8  call_1s routine -> (result)
    on_machine<op_remove_obj>,   // 9  remove_obj obj
    on_machine<op_print_obj>,    // 10 print_obj obj
    op_ret,                      // 11 ret value
    op_jump,                     // 12 jump offset
    on_machine<op_print_paddr>,  // 13 print_paddr packed-address
    op_load,                     // 14 load (variable) -> (result)
    on_machine<op_call_1n_or_not>, // 15 call_1n routine (v5+) / not (v1-4)
};

// 2OP: long form 0x00..0x7F (slot = opcode & 0x1F) and variable form 0xC0..0xDF.
constexpr OpcodeHandler op2_handlers[32] = {
    on_machine<illegal_opcode>,  // 0
    op_je,                       // 1  je a b c d ?(branch)
    op_jl,                       // 2  jl a b ?(branch)
    op_jg,                       // 3  jg a b ?(branch)
    op_dec_chk,                  // 4  dec_chk (variable) value ?(branch)
    op_inc_chk,                  // 5  inc_chk (variable) value ?(branch)
    op_jin,                      // 6  jin obj1 obj2 ?(branch)
    op_test,                     // 7  test bitmap flags ?(branch)
    op_or,                       // 8  or a b -> (result)
    op_and,                      // 9  and a b -> (result)
    op_test_attr,                // 10 test_attr obj attribute ?(branch)
    on_machine<op_set_attr>,     // 11 set_attr obj attribute
    on_machine<op_clear_attr>,   // 12 clear_attr obj attribute
    op_store,                    // 13 store (variable) value
    on_machine<op_insert_obj>,   // 14 insert_obj obj destination
    op_loadw,                    // 15 loadw array index -> (result)
    op_loadb,                    // 16 loadb array index -> (result)
    op_get_prop,                 // 17 get_prop obj property -> (result)
    op_get_prop_addr,            // 18 get_prop_addr obj property -> (result)
    on_machine<op_get_next_prop>, // 19 get_next_prop obj property -> (result)
    op_add,                      // 20 add a b -> (result)
    op_sub,                      // 21 sub a b -> (result)
    op_mul,                      // 22 mul a b -> (result)
    op_div,                      // 23 div a b -> (result)
    op_mod,                      // 24 mod a b -> (result)
    op_call_vs,                  // 25 call_2s routine arg -> (result)
    op_call_vn,                  // 26 call_2n routine arg
    on_machine<op_set_colour>,   // 27 set_colour foreground background
    on_machine<op_throw>,        // 28 throw value stack-frame
    on_machine<illegal_opcode>,  // 29
    on_machine<illegal_opcode>,  // 30
    on_machine<illegal_opcode>,  // 31
};

// VAR: opcode bytes 0xE0..0xFF.
constexpr OpcodeHandler var_handlers[32] = {
    op_call_vs,                  // 0  call_vs routine args -> (result)
    op_storew,                   // 1  storew array index value
    op_storeb,                   // 2  storeb array index value
    on_machine<op_put_prop>,     // 3  put_prop obj property value
    on_machine<op_read>,         // 4  sread / aread text parse time routine
    on_machine<op_print_char>,   // 5  print_char zscii
    on_machine<op_print_num>,    // 6  print_num value
    on_machine<op_random>,       // 7  random range -> (result)
    op_push,                     // 8  push value
    on_machine<op_pull>,         // 9  pull (variable)
    on_machine<op_split_window>, // 10 split_window lines
    on_machine<op_set_window>,   // 11 set_window window
    op_call_vs,                  // 12 call_vs2 routine args (up to 7) -> (result)
    on_machine<op_erase_window>, // 13 erase_window window
    on_machine<op_erase_line>,   // 14 erase_line value
    on_machine<op_set_cursor>,   // 15 set_cursor line column window
    on_machine<op_get_cursor>,   // 16 get_cursor array
    on_machine<op_set_text_style>, // 17 set_text_style style
    on_machine<op_buffer_mode>,  // 18 buffer_mode flag
    on_machine<op_output_stream>, // 19 output_stream number table width
    on_machine<op_input_stream>, // 20 input_stream number
    on_machine<op_sound_effect>, // 21 sound_effect number effect volume routine
    on_machine<op_read_char>,    // 22 read_char 1 time routine -> (result)
    on_machine<op_scan_table>,   // 23 scan_table x table len form -> (result) ?(branch)
    op_not,                      // 24 not value -> (result)
    op_call_vn,                  // 25 call_vn routine args
    op_call_vn,                  // 26 call_vn2 routine args
    on_machine<op_tokenise>,     // 27 tokenise text parse dictionary flag
    on_machine<op_encode_text>,  // 28 encode_text zscii-text length from coded-text
    on_machine<op_copy_table>,   // 29 copy_table first second size
    on_machine<op_print_table>,  // 30 print_table zscii-text width height skip
    on_machine<op_check_arg_count>, // 31 check_arg_count argument-number ?(branch)
};

// EXT: after 0xBE, slot = extended opcode number.
constexpr MachineHandler ext_handlers[29] = {
    op_save,                     // 0  save table bytes name -> (result)
    op_restore,                  // 1  restore table bytes name -> (result)
    op_log_shift,                // 2  log_shift number places -> (result)
    op_art_shift,                // 3  art_shift number places -> (result)
    op_set_font,                 // 4  set_font font -> (result)
    op_draw_picture,             // 5  draw_picture picture y x
    op_picture_data,             // 6  picture_data picture array ?(branch)
    op_erase_picture,            // 7  erase_picture picture y x
    op_set_margins,              // 8  set_margins left right window
    op_save_undo,                // 9  save_undo -> (result)
    op_restore_undo,             // 10 restore_undo -> (result)
    op_print_unicode,            // 11 print_unicode char-number
    op_check_unicode,            // 12 check_unicode char-number -> (result)
    illegal_opcode,              // 13
    illegal_opcode,              // 14
    illegal_opcode,              // 15
    op_move_window,              // 16 move_window window y x
    op_window_size,              // 17 window_size window y x
    op_window_style,             // 18 window_style window flags operation
    op_get_wind_prop,            // 19 get_wind_prop window property -> (result)
    op_scroll_window,            // 20 scroll_window window pixels
    op_pop_stack,                // 21 pop_stack items stack
    op_read_mouse,               // 22 read_mouse array
    op_mouse_window,             // 23 mouse_window window
    op_push_stack,               // 24 push_stack value stack ?(branch)
    op_put_wind_prop,            // 25 put_wind_prop window property value
    op_print_form,               // 26 print_form formatted-table
    op_make_menu,                // 27 make_menu number table ?(branch)
    op_picture_table,            // 28 picture_table table
};

void derive_file_names(const std::string& story_path) {
    // Replace the extension of the file name itself; a leading dot is not an extension.
    size_t name_start = story_path.find_last_of("/\\");
    name_start = name_start == std::string::npos ? 0 : name_start + 1;
    size_t dot = story_path.find_last_of('.');
    std::string base;
    if (dot != std::string::npos && dot > name_start)
        base = story_path.substr(0, dot + 1);
    else
        base = story_path + ".";
    transcript_name = base + "scr";
    record_name = base + "rec";
    save_name = base + "sav";
    aux_name = base + "aux";
}

void reset_globals() {
    story_size = 0;
    story_quirk = quirk_none;
    header = StoryHeader{};
    header.font_height_units = 1;
    header.font_width_units = 1;
    header.standard_minor = 2;
    std::memset(machine.stack_room, 0, sizeof machine.stack_room);
    machine.sp = stack_size;
    machine.fp = stack_size;
    underflow_reported = false;
    machine.underflow_pending = false;
    reset_stream_flags();
    reset_window_flags();
    reset_watch_flags();
    reset_output_buffer();
}

int interpreter_main() {
    user_options.story_running = 1;
    reset_globals();
    derive_file_names(user_options.story_path);
    flush_active = false;
    machine.exit_level = 0;
    load_story();
    host_init_screen();
    int exit_code = 0;
    if (user_options.screen_ready) {
        init_undo();
        restart_story();
        host_resume_story();
        exited_by_hot_key = false;
        interpret();
        host_story_stopped();
        flush_word_buffer();  // the story's last words, printed after its last break
        free_story();
        if (!exited_by_hot_key) host_more_prompt();
    } else {
        free_story();  // a known story that does not run here
        exit_code = 1;
    }
    user_options.story_running = 0;
    host_reset_screen();
    return exit_code;
}

void runtime_error(const char* message) {
    flush_word_buffer();
    if (user_options.ignore_errors) return;
    host_fatal_error(message);
}

namespace {

template <class State>
ALWAYS_INLINE zword variable_value(State& regs, int variable) {
    if (is_local(variable)) return local_variable(regs, variable);
    if (variable == 0) return pop_value(regs);
    return read_word_at(global_variable(regs, variable));
}

// The operand whose type (0 large constant, 1 small constant, 2 variable) is given by the two
// bits at `shift` of the type byte, read at `code`, which is advanced past it. The bits are
// tested one at a time where they stand, which costs fewer host instructions than comparing
// the type.
template <class State>
ALWAYS_INLINE zword typed_operand(State& regs, zbyte types, int shift, const zbyte*& code) {
    if (types & (2 << shift)) return variable_value(regs, *code++);
    if (types & (1 << shift)) return *code++;
    zword value = read_word_at(code);
    code += 2;
    return value;
}

// Decodes the operands whose types (0 large constant, 1 small constant, 2 variable,
// 3 omitted) the byte gives from the left, after the `first` operands decoded already,
// reading code at `code`; returns the code after them. Omitted operands are set to 0.
template <int first, class State>
ALWAYS_INLINE const zbyte* decode_typed_operands(State& regs, zbyte types, const zbyte* code) {
    for (int k = first; k < first + 4; ++k) regs.operands[k] = 0;
    int count = first;
    for (int shift = 6; shift >= 0; shift -= 2) {
        if ((types & (2 << shift)) && (types & (1 << shift))) break;  // omitted: the end
        regs.operands[count++] = typed_operand(regs, types, shift, code);
    }
    regs.operand_count = count;
    return code;
}

// Operand values are read from the code after the opcode byte at pc; pc is advanced past
// them before the handler runs, so the handler reads its store and branch bytes next.
ALWAYS_INLINE void set_operands(Registers& regs, int length, int count) {
    regs.pc += length;
    regs.operand_count = count;
}

// The two operands of a long-form instruction; bits 6 and 5 of the opcode make each a
// variable instead of a small constant.
template <bool first_variable, bool second_variable>
ALWAYS_INLINE void decode_long_form(Registers& regs, const zbyte* code) {
    regs.operands[0] = first_variable ? variable_value(regs, code[1]) : code[1];
    regs.operands[1] = second_variable ? variable_value(regs, code[2]) : code[2];
    set_operands(regs, 3, 2);
}

// The operands of a second type byte follow those of the first: a case for each count keeps
// every operand at a constant index.
ALWAYS_INLINE const zbyte* decode_second_type_byte(Registers& regs, zbyte types, const zbyte* code) {
    switch (regs.operand_count) {
    case 0: return decode_typed_operands<0>(regs, types, code);
    case 1: return decode_typed_operands<1>(regs, types, code);
    case 2: return decode_typed_operands<2>(regs, types, code);
    case 3: return decode_typed_operands<3>(regs, types, code);
    default: return decode_typed_operands<4>(regs, types, code);
    }
}

ALWAYS_INLINE void decode_variable_form(Registers& regs, const zbyte* code, bool two_type_bytes) {
    const zbyte* end;
    if (two_type_bytes) {
        end = decode_second_type_byte(regs, code[2], decode_typed_operands<0>(regs, code[1], code + 3));
    } else {
        end = decode_typed_operands<0>(regs, code[1], code + 2);
    }
    regs.pc += size_t(end - code);
}

// Whether each byte of operand types gives exactly two operands.
constexpr std::array<bool, 256> two_operand_types = [] {
    std::array<bool, 256> table{};
    for (int types = 0; types < 256; ++types)
        table[types] = (types & 0x0F) == 0x0F && (types & 0xC0) != 0xC0 && (types & 0x30) != 0x30;
    return table;
}();

// A two-operand opcode in variable form nearly always has two operands: that case is decoded
// in line, others as any variable form.
ALWAYS_INLINE void decode_two_operand_variable_form(Registers& regs, const zbyte* code) {
    zbyte types = code[1];
    if (!two_operand_types[types]) {
        decode_variable_form(regs, code, false);
        return;
    }
    const zbyte* operand = code + 2;
    regs.operands[0] = typed_operand(regs, types, 6, operand);
    regs.operands[1] = typed_operand(regs, types, 4, operand);
    regs.operand_count = 2;
    regs.pc += size_t(operand - code);
}

// The value of a decoded operand (see DecodedInstruction). A pop is made only once the
// instruction has been found to underflow nothing.
template <OperandKind kind>
ALWAYS_INLINE zword decoded_operand(Registers& regs, zword operand) {
    if constexpr (kind == kind_constant) return operand;
    else if constexpr (kind == kind_local) return regs.locals[int16_t(operand)];
    else if constexpr (kind == kind_stack) return machine.stack()[regs.sp++];
    else return read_word_at(regs.globals + operand);
}
ALWAYS_INLINE zword decoded_operand(Registers& regs, const DecodedInstruction& decoded, int n) {
    switch ((decoded.kinds >> (2 * n)) & 3) {
    case kind_constant: return decoded_operand<kind_constant>(regs, decoded.operands[n]);
    case kind_local: return decoded_operand<kind_local>(regs, decoded.operands[n]);
    case kind_stack: return decoded_operand<kind_stack>(regs, decoded.operands[n]);
    default: return decoded_operand<kind_global>(regs, decoded.operands[n]);
    }
}
// The first count operands, in order.
// A call's count arguments, which follow its routine, in order.
template <int count>
ALWAYS_INLINE void read_arguments(Registers& regs, const DecodedInstruction& decoded, zword* arguments) {
    if constexpr (count > 0) arguments[0] = decoded_operand(regs, decoded, 1);
    if constexpr (count > 1) arguments[1] = decoded_operand(regs, decoded, 2);
    if constexpr (count > 2) arguments[2] = decoded_operand(regs, decoded, 3);
}
template <OperandKind... kinds>
constexpr int stack_pops = (int(kinds == kind_stack) + ... + 0);

// A variable that a decoded instruction names, a local or a global, as an operand gives it.
template <OperandKind kind>
ALWAYS_INLINE zword named_value(Registers& regs, zword variable) {
    return decoded_operand<kind>(regs, variable);
}
template <OperandKind kind>
ALWAYS_INLINE void set_named(Registers& regs, zword variable, zword value) {
    if constexpr (kind == kind_local) regs.locals[int16_t(variable)] = value;
    else write_word_at(regs.globals + variable, value);
}
// A result into a store variable of the kind: a local, the stack or a global.
template <OperandKind kind>
ALWAYS_INLINE void store_decoded(Registers& regs, zword variable, zword value) {
    if constexpr (kind == kind_stack) push_value(regs, value);
    else set_named<kind>(regs, variable, value);
}
inline void store_decoded(Registers& regs, int kind, zword variable, zword value) {
    if (kind == kind_stack) store_decoded<kind_stack>(regs, variable, value);
    else if (kind == kind_local) store_decoded<kind_local>(regs, variable, value);
    else store_decoded<kind_global>(regs, variable, value);
}

}  // namespace

#ifdef TELLMOOR_INSTRUCTION_BUDGET
// Fuzzing builds only: the dispatch loop ends the story when the budget runs out.
long instruction_budget = 0;
#endif

// Each opcode byte has a label of its own, which decodes its form in line, calls or inlines
// its handler through a constant index into the handler's table, and ends with the fetch of
// the next instruction: each opcode then jumps to the next from a place of its own.
#define EACH_SLOT_0_15(M, name) \
    M(name, 0) M(name, 1) M(name, 2) M(name, 3) M(name, 4) M(name, 5) M(name, 6) M(name, 7) \
    M(name, 8) M(name, 9) M(name, 10) M(name, 11) M(name, 12) M(name, 13) M(name, 14) M(name, 15)
#define EACH_SLOT_0_31(M, name)   \
    EACH_SLOT_0_15(M, name)       \
    M(name, 16) M(name, 17) M(name, 18) M(name, 19) M(name, 20) M(name, 21) M(name, 22) M(name, 23) \
    M(name, 24) M(name, 25) M(name, 26) M(name, 27) M(name, 28) M(name, 29) M(name, 30) M(name, 31)
#define LABEL_ADDRESS(name, n) &&name##_##n,
#define BOUND_FIRST_LABEL(name, n) &&bound_first,
// The first opcode byte of each form, for the plain switch.
#define FIRST_long_ss 0x00
#define FIRST_long_sv 0x20
#define FIRST_long_vs 0x40
#define FIRST_long_vv 0x60
#define FIRST_one_large 0x80
#define FIRST_one_small 0x90
#define FIRST_one_var 0xA0
#define FIRST_none 0xB0
#define FIRST_two_var 0xC0
#define FIRST_var 0xE0
#define CASE_LABEL(name, n) \
    case FIRST_##name + n: goto name##_##n;

#ifdef TELLMOOR_INSTRUCTION_BUDGET
#define SPEND_BUDGET                \
    if (--instruction_budget < 0) { \
        save_registers(regs);       \
        set_exit_level(4);          \
        return false;               \
    }
#else
#define SPEND_BUDGET
#endif

// The test of pc against the bound, which another thread may lower to stop the story. The
// compiler does not fold an atomic load into the compare, which would cost a host instruction
// per test; on x86-64 the compare reads the bound itself, which is the same relaxed load (an
// aligned word).
#if defined(__x86_64__)
#define GOTO_IF_OUTSIDE_BOUND(pc, label) \
    asm goto("cmpq %0, %1\n\tjae %l2" : : "m"(machine.pc_bound), "r"(size_t(pc)) : "cc" : label);
#else
#define GOTO_IF_OUTSIDE_BOUND(pc, label) \
    if ((pc) >= machine.pc_bound.load(std::memory_order_relaxed)) goto label;
#endif

// Branches, returns and running off the end can put pc anywhere; no instruction starts
// outside the story. Where code can be decoded, the decoded instruction at pc runs next.
#ifdef TELLMOOR_SWITCH_DISPATCH
#define NEXT_INSTRUCTION                 \
    SPEND_BUDGET                         \
    GOTO_IF_OUTSIDE_BOUND(regs.pc, stop) \
    code = regs.image + regs.pc;         \
    JUMP_TO_OPCODE
#else
#define NEXT_INSTRUCTION                 \
    SPEND_BUDGET                         \
    GOTO_IF_OUTSIDE_BOUND(regs.pc, stop) \
    goto run_decoded_at_pc;
#endif

// After an instruction that only runs on to the next (see dispatch_labels). Code that runs on
// past the story's end meets a zero byte there, an illegal opcode, which tests the bound
// before anything else.
#ifdef TELLMOOR_SWITCH_DISPATCH
#define NEXT_AFTER(runs_on) NEXT_INSTRUCTION
#else
#define NEXT_AFTER(runs_on)                 \
    if constexpr (runs_on) {                \
        SPEND_BUDGET                        \
        code = regs.image + regs.pc;        \
        goto* regs.labels[code[0]];         \
    } else {                                \
        NEXT_INSTRUCTION                    \
    }
#endif
// Slot 0 of the long form is illegal: opcode 0 is the zero byte past the story's end.
#define BOUND_FIRST_IF_SLOT_0(n)             \
    if constexpr (n == 0) {                  \
        GOTO_IF_OUTSIDE_BOUND(regs.pc, stop) \
    }

// A debugging build reaches the opcodes' labels through a plain switch (standard C++, which
// debuggers and every compiler follow); the others jump through a table of label addresses.
#ifdef TELLMOOR_SWITCH_DISPATCH
#define JUMP_TO_OPCODE goto decode;
#else
#define JUMP_TO_OPCODE goto* opcode_labels[code[0]];
#endif

#define LONG_FORM(name, n, first_variable, second_variable)           \
    name##_##n:                                                       \
    BOUND_FIRST_IF_SLOT_0(n)                                          \
    decode_long_form<first_variable, second_variable>(regs, code);    \
    op2_handlers[n](regs);                                            \
    NEXT_AFTER(op2_runs_on[n])
#define LONG_SMALL_SMALL(name, n) LONG_FORM(name, n, false, false)
#define LONG_SMALL_VARIABLE(name, n) LONG_FORM(name, n, false, true)
#define LONG_VARIABLE_SMALL(name, n) LONG_FORM(name, n, true, false)
#define LONG_VARIABLE_VARIABLE(name, n) LONG_FORM(name, n, true, true)
#define TWO_OPERAND_VARIABLE(name, n)             \
    name##_##n:                                   \
    decode_two_operand_variable_form(regs, code); \
    op2_handlers[n](regs);                        \
    NEXT_AFTER(op2_runs_on[n])
// Slot 15 is not in versions 1-4.
#define ONE_OPERAND(name, n, value, length) \
    name##_##n:                             \
    regs.operands[0] = value;               \
    set_operands(regs, length, 1);          \
    op1_handlers[n](regs);                  \
    NEXT_AFTER(op1_runs_on[n])
#define ONE_LARGE(name, n) ONE_OPERAND(name, n, read_word_at(code + 1), 3)
#define ONE_SMALL(name, n) ONE_OPERAND(name, n, code[1], 2)
#define ONE_VARIABLE(name, n) ONE_OPERAND(name, n, variable_value(regs, code[1]), 2)
#define NO_OPERAND(name, n)          \
    name##_##n:                      \
    set_operands(regs, 1, 0);        \
    op0_handlers[n](regs);           \
    NEXT_INSTRUCTION
// call_vs2 and call_vn2 (slots 12 and 26) have a second byte of operand types.
#define VARIABLE(name, n)                                   \
    name##_##n:                                             \
    decode_variable_form(regs, code, n == 12 || n == 26);   \
    var_handlers[n](regs);                                  \
    NEXT_AFTER(var_runs_on[n])

// Decoded instructions (see decoded.h) run at labels of their own, with `e` the one that
// runs. One that only runs on goes on to the next in its run of code; one that moves control
// goes on where it leads, after the test of the bound, which is then 0 or the story's size.
// A decoded instruction that cannot run as decoded (a pop would underflow, a store needs the
// guarded path, a division is by zero) runs from its bytes instead, its pops undone.
#ifdef TELLMOOR_INSTRUCTION_BUDGET
#define SPEND_DECODED(next)             \
    if (--instruction_budget < 0) {     \
        regs.pc = (next)->pc;           \
        save_registers(regs);           \
        set_exit_level(4);              \
        return false;                   \
    }
#else
#define SPEND_DECODED(next)
#endif
#define RUN_NEXT_DECODED      \
    {                         \
        SPEND_DECODED(e + 1)  \
        ++e;                  \
        goto* e->label;       \
    }
#define MOVE_TO_DECODED(to)                                          \
    {                                                                \
        e = (to);                                                    \
        SPEND_DECODED(e)                                             \
        if (machine.pc_bound.load(std::memory_order_relaxed) == 0) { \
            regs.pc = e->pc;                                         \
            goto stop;                                               \
        }                                                            \
        goto* e->label;                                              \
    }
// A return goes on at the decoded instruction after the call, found from its own place.
#define RETURN_DECODED(value)                \
    return_from_routine(regs, (value));      \
    SPEND_BUDGET                             \
    GOTO_IF_OUTSIDE_BOUND(regs.pc, stop)     \
    e = decoded_at(regs.pc);                 \
    goto* e->label;
#define TAKE_POPS(count)                                                           \
    if constexpr ((count) > 0) {                                                   \
        if (regs.sp + uint32_t(count) > regs.evaluation_base) goto decoded_undecoded; \
    }
// A taken branch counts as a move and tests the bound (see DecodedInstruction). One that
// returns, or one not taken before, takes the slow path.
#define DECODED_BRANCH_if_true(condition) TAKE_BRANCH_IF(condition)
#define DECODED_BRANCH_if_false(condition) TAKE_BRANCH_IF(!(condition))
#define TAKE_BRANCH_IF(condition)                                                \
    if (!(condition)) RUN_NEXT_DECODED                                           \
    if (__builtin_expect(e->target == nullptr, 0)) goto take_unfound_branch;    \
    count_move(regs);                                                            \
    MOVE_TO_DECODED(e->target)
#define STORE_DECODED(value)                                 \
    store_decoded<store_kind>(regs, e->store, (value));      \
    RUN_NEXT_DECODED

// The label of each specialisation runs DECODED_family(op, a, b, c).
#define DECODED_LABEL(family, op, a, b, c)       \
    decoded_##op##_##a##_##b##_##c : {           \
        DECODED_##family(op, a, b, c)            \
    }
// Two operands of the kinds a and b, in x and y.
#define DECODED_TWO_OPERANDS(a, b)                                            \
    constexpr int pops = stack_pops<kind_##a, kind_##b>;              \
    TAKE_POPS(pops)                                                   \
    zword x = decoded_operand<kind_##a>(regs, e->operands[0]);        \
    zword y = decoded_operand<kind_##b>(regs, e->operands[1]);
#define DECODED_branch(op, a, b, c) \
    DECODED_TWO_OPERANDS(a, b)              \
    DECODED_BRANCH_##c(CONDITION_##op)
#define CONDITION_je x == y
#define CONDITION_jl int16_t(x) < int16_t(y)
#define CONDITION_jg int16_t(x) > int16_t(y)
#define CONDITION_test (x & y) == y
#define DECODED_result(op, a, b, c)                  \
    DECODED_TWO_OPERANDS(a, b)                               \
    constexpr OperandKind store_kind = kind_##c;     \
    RESULT_##op
#define RESULT_or STORE_DECODED(zword(x | y))
#define RESULT_and STORE_DECODED(zword(x & y))
#define RESULT_add STORE_DECODED(zword(x + y))
#define RESULT_sub STORE_DECODED(zword(x - y))
#define RESULT_mul STORE_DECODED(zword(int32_t(int16_t(x)) * int16_t(y)))
#define RESULT_div DIVIDE(/)
#define RESULT_mod DIVIDE(%)
#define DIVIDE(operator)                                          \
    if (y == 0) {                                                 \
        regs.sp -= pops;                                          \
        goto decoded_undecoded;                                   \
    }                                                             \
    STORE_DECODED(zword(int32_t(int16_t(x)) operator int32_t(int16_t(y))))
#define RESULT_loadw STORE_DECODED(read_word_at(regs.image + zword(x + 2 * y)))
#define RESULT_loadb STORE_DECODED(regs.image[zword(x + y)])
// storew and storeb: the array, the index and the value (of the kind c). A store that is
// not into plain dynamic memory takes the guarded path, from the bytes.
#define DECODED_put(op, a, b, c)                                                 \
    constexpr int pops = stack_pops<kind_##a, kind_##b, kind_##c>;               \
    TAKE_POPS(pops)                                                              \
    zword array = decoded_operand<kind_##a>(regs, e->operands[0]);               \
    zword index = decoded_operand<kind_##b>(regs, e->operands[1]);               \
    zword value = decoded_operand<kind_##c>(regs, e->operands[2]);               \
    PUT_##op                                                                     \
    RUN_NEXT_DECODED
#define PUT_storew                                                                                 \
    zword address = zword(array + 2 * index);                                                      \
    if (uint32_t(address) + 1 >= header.dynamic_size || address < header_length || searched_word(address)) { \
        regs.sp -= pops;                                                                           \
        goto decoded_undecoded;                                                                    \
    }                                                                                              \
    write_word_at(regs.image + address, value);
#define PUT_storeb                                                                                        \
    zword address = zword(array + index);                                                                \
    if (address >= header.dynamic_size || (address < header_length && address != 16) || searched_byte(address)) { \
        regs.sp -= pops;                                                                                  \
        goto decoded_undecoded;                                                                           \
    }                                                                                                     \
    regs.image[address] = zbyte(value);

// A variable named by the first operand (a local or a global), and y of the kind b.
#define NAMED_AND_OPERAND(b)                                          \
    TAKE_POPS(stack_pops<kind_##b>)                                   \
    zword y = decoded_operand<kind_##b>(regs, e->operands[1]);
#define DECODED_step_branch(op, a, b, c)                                           \
    NAMED_AND_OPERAND(b)                                                           \
    zword value = zword(named_value<kind_##a>(regs, e->operands[0]) STEP_##op);    \
    set_named<kind_##a>(regs, e->operands[0], value);                              \
    DECODED_BRANCH_##c(int16_t(value) CHECK_##op int16_t(y))
#define STEP_inc_chk +1
#define STEP_dec_chk -1
#define STEP_inc +1
#define STEP_dec -1
#define CHECK_inc_chk >
#define CHECK_dec_chk <
#define DECODED_set(op, a, b, c)                     \
    NAMED_AND_OPERAND(b)                             \
    set_named<kind_##a>(regs, e->operands[0], y);    \
    RUN_NEXT_DECODED

// One operand of the kind a, in x.
#define DECODED_ONE_OPERAND(a)                                                \
    TAKE_POPS(stack_pops<kind_##a>)                                   \
    zword x = decoded_operand<kind_##a>(regs, e->operands[0]);
#define DECODED_branch_one(op, a, b, c) \
    DECODED_ONE_OPERAND(a)                      \
    DECODED_BRANCH_##c(x == 0)
#define DECODED_give(op, a, b, c) \
    DECODED_ONE_OPERAND(a)                \
    GIVE_##op
#define GIVE_ret RETURN_DECODED(x)
#define GIVE_push                     \
    push_value(regs, x);              \
    RUN_NEXT_DECODED

// A variable named by the operand, a local or a global.
#define DECODED_step(op, a, b, c)                                                                     \
    set_named<kind_##a>(regs, e->operands[0], zword(named_value<kind_##a>(regs, e->operands[0]) STEP_##op)); \
    RUN_NEXT_DECODED
#define DECODED_take(op, a, b, c)                \
    constexpr OperandKind store_kind = kind_##c; \
    STORE_DECODED(named_value<kind_##a>(regs, e->operands[0]))

// A call reads its routine and arguments into call_routine and call_arguments and goes on
// where the frame is pushed. A call to a routine of any kind: routine 0 gives 0 at once.
#define DECODED_CALL(count, arguments)                                                       \
    decoded_call_##count : {                                                                 \
        if (regs.sp + e->pops > regs.evaluation_base) goto decoded_undecoded;                \
        call_routine = decoded_operand(regs, *e, 0);                                         \
        read_arguments<arguments>(regs, *e, call_arguments);                                 \
        if (call_routine == 0) {                                                             \
            if (e->store_kind != kind_constant) store_decoded(regs, e->store_kind, e->store, 0); \
            RUN_NEXT_DECODED                                                                 \
        }                                                                                    \
        goto call_with_arguments_##arguments;                                                \
    }

// A call to the constant routine in the first operand with the arguments a, b and c (as many
// as it has).
#define DECODED_call_constant(op, a, b, c) CALL_##op(a, b, c)
#define CALL_call_constant_1(a, b, c)                                             \
    TAKE_POPS(stack_pops<kind_##a>)                                               \
    call_arguments[0] = decoded_operand<kind_##a>(regs, e->operands[1]);          \
    CALL_CONSTANT_ROUTINE(1)
#define CALL_call_constant_2(a, b, c)                                             \
    TAKE_POPS((stack_pops<kind_##a, kind_##b>))                                   \
    call_arguments[0] = decoded_operand<kind_##a>(regs, e->operands[1]);          \
    call_arguments[1] = decoded_operand<kind_##b>(regs, e->operands[2]);          \
    CALL_CONSTANT_ROUTINE(2)
#define CALL_call_constant_3(a, b, c)                                             \
    TAKE_POPS((stack_pops<kind_##a, kind_##b, kind_##c>))                         \
    call_arguments[0] = decoded_operand<kind_##a>(regs, e->operands[1]);          \
    call_arguments[1] = decoded_operand<kind_##b>(regs, e->operands[2]);          \
    call_arguments[2] = decoded_operand<kind_##c>(regs, e->operands[3]);          \
    CALL_CONSTANT_ROUTINE(3)
#define CALL_CONSTANT_ROUTINE(count)   \
    call_routine = e->operands[0];     \
    goto call_with_arguments_##count;

// Where the frame for a call with count arguments is pushed. Once a constant routine's first
// instruction has been found, it is kept.
#define CALL_WITH_ARGUMENTS(count)                                                              \
    call_with_arguments_##count:                                                                \
    regs.pc = e->target_pc;                                                                     \
    if (!push_frame(regs, call_routine, count, call_arguments,                                  \
                    e->store_kind != kind_constant ? call_store : call_discard) ||              \
        (e->kinds & 3) != kind_constant) {                                                      \
        NEXT_INSTRUCTION                                                                        \
    }                                                                                           \
    if (__builtin_expect(e->target == nullptr, 0)) goto find_target_at_pc;                      \
    MOVE_TO_DECODED(e->target)

#define DECODED_LABELS(by, third, family, op) DECODED_SPECIALISATIONS(DECODED_LABEL, by, third, family, op)
#define DECODED_WRITTEN_OUT(op)

// The table of the labels, in the order of DecodedOperation.
#define DECODED_ADDRESS(family, op, a, b, c) &&decoded_##op##_##a##_##b##_##c,
#define DECODED_ADDRESSES(by, third, family, op) DECODED_SPECIALISATIONS(DECODED_ADDRESS, by, third, family, op)
#define DECODED_SINGLE_ADDRESS(op) &&decoded_##op,

namespace {

// The slots of the opcodes that only run on to the next instruction: they move no control,
// stop nothing and give no report but an error's.
template <size_t count>
constexpr std::array<bool, count> slots_running_on(std::initializer_list<int> slots) {
    std::array<bool, count> table{};
    for (int slot : slots) table[size_t(slot)] = true;
    return table;
}
constexpr auto op1_runs_on = slots_running_on<16>({3, 5, 6, 14});  // get_parent inc dec load
// or and store loadw loadb get_prop get_prop_addr add sub mul div mod
constexpr auto op2_runs_on = slots_running_on<32>({8, 9, 13, 15, 16, 17, 18, 20, 21, 22, 23, 24});
constexpr auto var_runs_on = slots_running_on<32>({1, 2, 8, 24});  // storew storeb push not

// Runs instructions until the story stops (false) or a slice ends (true).
bool run_slice() {
#ifndef TELLMOOR_SWITCH_DISPATCH
    static const void* const opcode_labels[256] = {
        EACH_SLOT_0_31(LABEL_ADDRESS, long_ss)     // 0x00..0x1F
        EACH_SLOT_0_31(LABEL_ADDRESS, long_sv)     // 0x20..0x3F
        EACH_SLOT_0_31(LABEL_ADDRESS, long_vs)     // 0x40..0x5F
        EACH_SLOT_0_31(LABEL_ADDRESS, long_vv)     // 0x60..0x7F
        EACH_SLOT_0_15(LABEL_ADDRESS, one_large)   // 0x80..0x8F
        EACH_SLOT_0_15(LABEL_ADDRESS, one_small)   // 0x90..0x9F
        EACH_SLOT_0_15(LABEL_ADDRESS, one_var)     // 0xA0..0xAF
        EACH_SLOT_0_15(LABEL_ADDRESS, none)        // 0xB0..0xBF
        EACH_SLOT_0_31(LABEL_ADDRESS, two_var)     // 0xC0..0xDF
        EACH_SLOT_0_31(LABEL_ADDRESS, var)         // 0xE0..0xFF
    };
    static const void* const bound_first_labels[256] = {
        EACH_SLOT_0_31(BOUND_FIRST_LABEL, 0) EACH_SLOT_0_31(BOUND_FIRST_LABEL, 1)
        EACH_SLOT_0_31(BOUND_FIRST_LABEL, 2) EACH_SLOT_0_31(BOUND_FIRST_LABEL, 3)
        EACH_SLOT_0_31(BOUND_FIRST_LABEL, 4) EACH_SLOT_0_31(BOUND_FIRST_LABEL, 5)
        EACH_SLOT_0_31(BOUND_FIRST_LABEL, 6) EACH_SLOT_0_31(BOUND_FIRST_LABEL, 7)
    };
    checking_labels = bound_first_labels;
    dispatch_labels = story_tail_written ? bound_first_labels : opcode_labels;
    static const void* const operation_labels[decoded_operation_count] = {
        DECODED_OPERATIONS(DECODED_ADDRESSES, DECODED_SINGLE_ADDRESS)
    };
    if (decoded_labels != operation_labels) {
        decoded_labels = operation_labels;
        undecodable.label = &&decoded_bytes;
    }
    if (!decoded_for_this_story()) forget_decoded_instructions();
    DecodedInstruction* e;
    zword call_routine;
    zword call_arguments[8];  // as many as push_frame may read
#endif
    Registers regs = registers_of_machine();
    const zbyte* code = nullptr;
    machine.slice_moves_left = MachineState::slice_moves;
    set_exit_level(machine.exit_level);
    NEXT_INSTRUCTION
#ifdef TELLMOOR_SWITCH_DISPATCH
decode:
    switch (code[0]) {
        EACH_SLOT_0_31(CASE_LABEL, long_ss)
        EACH_SLOT_0_31(CASE_LABEL, long_sv)
        EACH_SLOT_0_31(CASE_LABEL, long_vs)
        EACH_SLOT_0_31(CASE_LABEL, long_vv)
        EACH_SLOT_0_15(CASE_LABEL, one_large)
        EACH_SLOT_0_15(CASE_LABEL, one_small)
        EACH_SLOT_0_15(CASE_LABEL, one_var)
        EACH_SLOT_0_15(CASE_LABEL, none)
        EACH_SLOT_0_31(CASE_LABEL, two_var)
        EACH_SLOT_0_31(CASE_LABEL, var)
    }
#else
bound_first:
    GOTO_IF_OUTSIDE_BOUND(regs.pc, stop)
    JUMP_TO_OPCODE
#endif
    EACH_SLOT_0_31(LONG_SMALL_SMALL, long_ss)
    EACH_SLOT_0_31(LONG_SMALL_VARIABLE, long_sv)
    EACH_SLOT_0_31(LONG_VARIABLE_SMALL, long_vs)
    EACH_SLOT_0_31(LONG_VARIABLE_VARIABLE, long_vv)
    EACH_SLOT_0_15(ONE_LARGE, one_large)
    EACH_SLOT_0_15(ONE_SMALL, one_small)
    EACH_SLOT_0_15(ONE_VARIABLE, one_var)
    EACH_SLOT_0_15(NO_OPERAND, none)
    EACH_SLOT_0_31(TWO_OPERAND_VARIABLE, two_var)
    EACH_SLOT_0_31(VARIABLE, var)
#ifndef TELLMOOR_SWITCH_DISPATCH
    DECODED_OPERATIONS(DECODED_LABELS, DECODED_WRITTEN_OUT)
decoded_undecoded:
    regs.pc = e->pc;
    code = regs.image + regs.pc;
    JUMP_TO_OPCODE
decoded_bytes:
    code = regs.image + regs.pc;
    JUMP_TO_OPCODE
decoded_link:
    e = e->target;
    goto* e->label;
decoded_leave:
    // The run of code was cut: once what follows is decoded, this leads there.
    regs.pc = e->pc;
    GOTO_IF_OUTSIDE_BOUND(regs.pc, stop)
    {
        DecodedInstruction* next = decoded_at(regs.pc);
        if (next != &undecodable) {
            e->label = &&decoded_link;
            e->target = next;
        }
        e = next;
        goto* e->label;
    }
decoded_jump:
    count_move(regs);
    if (__builtin_expect(e->target == nullptr, 0)) goto find_target;
    MOVE_TO_DECODED(e->target)
decoded_rtrue:
    RETURN_DECODED(1)
decoded_rfalse:
    RETURN_DECODED(0)
decoded_ret_popped:
    TAKE_POPS(1)
    RETURN_DECODED(machine.stack()[regs.sp++])
decoded_call_constant_0:
    CALL_CONSTANT_ROUTINE(0)
    DECODED_CALL(1, 0)
    DECODED_CALL(2, 1)
    DECODED_CALL(3, 2)
    DECODED_CALL(4, 3)
    CALL_WITH_ARGUMENTS(0)
    CALL_WITH_ARGUMENTS(1)
    CALL_WITH_ARGUMENTS(2)
    CALL_WITH_ARGUMENTS(3)
take_unfound_branch:
    if (e->returns) {
        RETURN_DECODED(zword(e->returns - 1))
    }
    count_move(regs);
find_target:
    // The first time a branch or jump is taken or a routine called, or each time it leads to
    // undecodable code.
    regs.pc = e->target_pc;
find_target_at_pc:
    if (decoded_at(regs.pc) == &undecodable) {
        SPEND_BUDGET
        GOTO_IF_OUTSIDE_BOUND(regs.pc, stop)
        code = regs.image + regs.pc;
        JUMP_TO_OPCODE
    }
    e->target = decoded_at(regs.pc);
    MOVE_TO_DECODED(e->target)
run_decoded_at_pc:
    e = decoded_at(regs.pc);
    goto* e->label;
#endif
stop:
    save_registers(regs);
    if (machine.underflow_pending) {
        machine.underflow_pending = false;
        stack_underflow();
        set_exit_level(machine.exit_level);  // the bound again, unless a stop was asked for
        load_registers(regs);
        NEXT_INSTRUCTION
    }
    if (machine.exit_level != 0) return false;
    if (stop_requested) {
        op_quit();
        return false;
    }
    if (machine.slice_moves_left <= 0) return true;
    host_fatal_error("Jump to illegal address");
}

}  // namespace

void interpret() {
    while (run_slice()) host_yield();
}

#undef DECODED_SINGLE_ADDRESS
#undef DECODED_ADDRESSES
#undef DECODED_ADDRESS
#undef DECODED_WRITTEN_OUT
#undef DECODED_LABELS
#undef CALL_WITH_ARGUMENTS
#undef CALL_CONSTANT_ROUTINE
#undef CALL_call_constant_3
#undef CALL_call_constant_2
#undef CALL_call_constant_1
#undef DECODED_call_constant
#undef DECODED_CALL
#undef DECODED_take
#undef DECODED_step
#undef GIVE_push
#undef GIVE_ret
#undef DECODED_give
#undef DECODED_branch_one
#undef DECODED_ONE_OPERAND
#undef DECODED_set
#undef CHECK_dec_chk
#undef CHECK_inc_chk
#undef STEP_dec
#undef STEP_inc
#undef STEP_dec_chk
#undef STEP_inc_chk
#undef DECODED_step_branch
#undef NAMED_AND_OPERAND
#undef PUT_storeb
#undef PUT_storew
#undef DECODED_put
#undef RESULT_loadb
#undef RESULT_loadw
#undef DIVIDE
#undef RESULT_mod
#undef RESULT_div
#undef RESULT_mul
#undef RESULT_sub
#undef RESULT_add
#undef RESULT_and
#undef RESULT_or
#undef DECODED_result
#undef CONDITION_test
#undef CONDITION_jg
#undef CONDITION_jl
#undef CONDITION_je
#undef DECODED_branch
#undef DECODED_TWO_OPERANDS
#undef DECODED_LABEL
#undef STORE_DECODED
#undef TAKE_BRANCH_IF
#undef DECODED_BRANCH_if_false
#undef DECODED_BRANCH_if_true
#undef TAKE_POPS
#undef RETURN_DECODED
#undef MOVE_TO_DECODED
#undef RUN_NEXT_DECODED
#undef SPEND_DECODED
#undef VARIABLE
#undef NO_OPERAND
#undef ONE_VARIABLE
#undef ONE_SMALL
#undef ONE_LARGE
#undef ONE_OPERAND
#undef TWO_OPERAND_VARIABLE
#undef LONG_VARIABLE_VARIABLE
#undef LONG_VARIABLE_SMALL
#undef LONG_SMALL_VARIABLE
#undef LONG_SMALL_SMALL
#undef LONG_FORM
#undef BOUND_FIRST_IF_SLOT_0
#undef NEXT_AFTER
#undef NEXT_INSTRUCTION
#undef GOTO_IF_OUTSIDE_BOUND
#undef SPEND_BUDGET
#undef JUMP_TO_OPCODE
#undef CASE_LABEL
#undef FIRST_var
#undef FIRST_two_var
#undef FIRST_none
#undef FIRST_one_var
#undef FIRST_one_small
#undef FIRST_one_large
#undef FIRST_long_vv
#undef FIRST_long_vs
#undef FIRST_long_sv
#undef FIRST_long_ss
#undef BOUND_FIRST_LABEL
#undef LABEL_ADDRESS
#undef EACH_SLOT_0_31
#undef EACH_SLOT_0_15

void op_quit() { set_exit_level(4); }

void op_nop() {}

void op_piracy() { branch_on(true); }

void op_extended() {
    zbyte number = code_byte();
    zbyte types = code_byte();
    const zbyte* code = story_image + machine.pc;
    machine.pc += uint32_t(decode_typed_operands<0>(machine, types, code) - code);
    if (number < 29) ext_handlers[number]();
}

void illegal_opcode() { runtime_error("Illegal opcode"); }

// No menus are offered.
void op_make_menu() { branch_on(false); }

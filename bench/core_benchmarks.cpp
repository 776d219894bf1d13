// core_benchmarks.cpp: the core's inner loops on small stories of our own, run on the fake
// host of the core tests: instruction dispatch, Z-string decoding, dictionary lookup and the
// word buffer.
#include <benchmark/benchmark.h>

#include <string>

#include "core/dictionary.h"
#include "core/interpreter.h"
#include "core/output.h"
#include "core/streams.h"
#include "core/text.h"
#include "tests/core/fake_host.h"
#include "tests/core/story_builder.h"

namespace {

constexpr int op_add = 20, op_jl = 2, op_quit = 10;
constexpr int counter = 17, limit = 18;  // globals
constexpr zword loop_count = 30000;  // jl compares signed
constexpr uint32_t text_address = 0x2000;
constexpr uint32_t table_address = 0x400;
constexpr uint32_t dictionary_address = 0x3000;
constexpr int dictionary_entries = 1000;
constexpr int entry_length = 7;  // three code words and one data byte
// Room for the dictionary after the code and the text.
constexpr uint32_t story_length = 0x5000;
static_assert(dictionary_address + 4 + dictionary_entries * entry_length <= story_length);
const std::string sentence = "the quick brown fox jumps over the lazy dog and runs far away";

// A two-byte branch on true from the byte after it back to target.
Code branch_back_to(uint32_t target, uint32_t branch_at) {
    int offset = int(target) - int(branch_at + 2) + 2;
    return {0x80 | ((offset >> 8) & 0x3F), offset & 0xFF};
}

// Lower-case letters and blanks as Z-characters, three to a word, the last word marked.
std::vector<zbyte> encode_lower_case(const std::string& text) {
    std::vector<int> z;
    for (char c : text) z.push_back(c == ' ' ? 0 : 6 + (c - 'a'));
    while (z.size() % 3) z.push_back(5);
    std::vector<zbyte> bytes;
    for (size_t i = 0; i < z.size(); i += 3) {
        int word = z[i] << 10 | z[i + 1] << 5 | z[i + 2];
        if (i + 3 == z.size()) word |= 0x8000;
        bytes.push_back(zbyte(word >> 8));
        bytes.push_back(zbyte(word));
    }
    return bytes;
}

// The three-letter word of an entry number: "aaa", "aab", ... in dictionary order.
std::string entry_word(int number) {
    return {char('a' + number / 676), char('a' + number / 26 % 26), char('a' + number % 26)};
}

// A version 5 story whose code is a loop of add and jl over two globals, then quit; a
// lower-case Z-string, and a dictionary laid out but left empty (filled once loaded).
struct BenchStory {
    TempDir dir;
    uint32_t loop_start = 0;

    BenchStory() {
        StoryBuilder story(5, story_length);
        story.word(StoryBuilder::globals + 2 * (limit - 16), loop_count);
        story.word(8, dictionary_address);
        loop_start = story.code(op2(op_add, var(counter), small(1)) + Code{counter});
        uint32_t jl_at = story.code(op2(op_jl, var(counter), var(limit)));
        story.code(branch_back_to(loop_start, jl_at + 3));
        story.code(op0(op_quit));
        std::vector<zbyte> text = encode_lower_case(sentence);
        for (size_t i = 0; i < text.size(); ++i) story.byte(text_address + i, text[i]);
        uint32_t at = dictionary_address;
        story.byte(at++, 0);  // no separators
        story.byte(at++, entry_length);
        story.word(at, dictionary_entries);
        start_story(story.save(dir));
        fill_dictionary();
    }

    static void fill_dictionary() {
        for (int i = 0; i < dictionary_entries; ++i) {
            std::string word = entry_word(i);
            word.copy(entry_text, word.size());
            entry_text[word.size()] = 0;
            encode_entry(5);
            zword entry = zword(dictionary_address + 4 + i * entry_length);
            for (int k = 0; k < 3; ++k) put_word_raw(zword(entry + 2 * k), entry_code[k]);
        }
    }
};

BenchStory& bench_story() {
    static BenchStory story;
    return story;
}

void set_operands(std::initializer_list<zword> values) {
    machine.operand_count = 0;
    for (zword value : values) machine.operands[machine.operand_count++] = value;
}

void Dispatch(benchmark::State& state) {
    BenchStory& story = bench_story();
    for (auto _ : state) {
        write_word_at(global_variable(machine, counter), 0);
        machine.pc = story.loop_start;
        machine.exit_level = 0;
        if (continue_story() != RunEnd::quit) state.SkipWithError("the loop did not quit");
    }
    state.SetItemsProcessed(state.iterations() * 2 * loop_count);
    state.SetLabel("items: Z-instructions");
}
BENCHMARK(Dispatch);

// Decoding into a stream 3 table, as stories print into memory.
void DecodeZString(benchmark::State& state) {
    bench_story();
    for (auto _ : state) {
        set_operands({3, table_address});
        op_output_stream();
        decode_text(text_byte_address, text_address);
        set_operands({zword(-3)});
        op_output_stream();
    }
    state.SetItemsProcessed(state.iterations() * sentence.size());
    state.SetLabel("items: characters");
}
BENCHMARK(DecodeZString);

void LookUpWord(benchmark::State& state) {
    bench_story();
    int number = 0;
    for (auto _ : state) {
        std::string word = entry_word(number);
        number = (number + 337) % dictionary_entries;
        word.copy(entry_text, word.size());
        entry_text[word.size()] = 0;
        benchmark::DoNotOptimize(lookup_word(5, dictionary_address));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(LookUpWord);

// Words and blanks through the word buffer, its wrapping and the screen.
void WordBuffer(benchmark::State& state) {
    bench_story();
    for (auto _ : state) {
        for (char c : sentence) buffer_char(c);
        buffer_new_line();
        fake.output.clear();
    }
    state.SetItemsProcessed(state.iterations() * (sentence.size() + 1));
    state.SetLabel("items: characters");
}
BENCHMARK(WordBuffer);

}  // namespace

BENCHMARK_MAIN();

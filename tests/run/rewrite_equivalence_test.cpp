// Random observation files, run through the two-pass rewrite and through the plain list rewrite:
// both must leave the same pane and the same output, byte for byte.

#include "header_comment.hpp"
#include "process.hpp"
#include "reference_rewrite.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <random>

using namespace tessivane;
using namespace tessivane::testing;

namespace {

struct random_file {
    std::mt19937 random;

    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }
    bool chance(int percent) { return pick(1, 100) <= percent; }
    // Blanks that some converters pad epoch lines with, now and then.
    std::string padding() { return chance(10) ? std::string(pick(1, 3), ' ') : ""; }

    std::string stamp(long long tenths_of_ms) {
        const long long seconds = tenths_of_ms / 10000;
        char text[64];
        std::snprintf(text, sizeof text, "> 2024 05 07 09 %02lld %02lld.%04lld%03d",
                      seconds / 60 % 60, seconds % 60, tenths_of_ms % 10000,
                      chance(20) ? pick(0, 999) : 0);
        return text;
    }

    // Epochs every 100 ms with marks among them: valid, invalid with their comment line, out
    // of order now and then, several in one interval, some before the first epoch, and now and
    // then a line whose time does not read.
    std::string make(int epochs, bool with_faults, int first_mark_epoch = 0) {
        const char* ends[] = {"\n", "\r\n", "\r"};
        const std::string end = chance(70) ? "\n" : ends[pick(0, 2)];
        std::string out;
        for (int i = pick(0, 5); i > 0; --i)
            out += "header line " + std::to_string(i) + end;
        long long t = 30000;
        if (first_mark_epoch == 0 && chance(20))
            for (int i = pick(1, 3); i > 0; --i)
                out += stamp(t - pick(0, 20000)) + "  5  0" + end;
        for (int e = 0; e < epochs; ++e) {
            if (e >= first_mark_epoch && chance(25))
                out += stamp(t + pick(-3000, 3000)) + "  5  0" + padding() + end;
            if (e >= first_mark_epoch && chance(8))
                for (int i = pick(2, 5); i > 0; --i)
                    out += stamp(t - pick(100, 900)) + "  5  0" + padding() + end;
            if (chance(5))
                out += stamp(t + pick(0, 900)) + "  5  1" + padding() + end +
                       " Time mark is not valid                                     COMMENT"
                       "             " +
                       end;
            if (chance(3)) out += " Time mark is not valid" + end;
            if (with_faults && chance(2)) out += "> 2024 05 07 09 xx yy.0000000  0  1" + end;
            if (with_faults && chance(1)) out += "> 2024 13 07 09 00 00.0000000  5  0" + end;
            out +=
                stamp(t) + "  0  2" + padding() + end + "G05  123.456" + end + "G07  654.321" + end;
            t += 1000 * pick(1, 3);
        }
        if (chance(20) && out.ends_with('\n')) out.pop_back();
        return out;
    }
};

void expect_same_as_reference(const std::string& bytes, long long offset, std::size_t block_size,
                              const std::string& label) {
    temp_folder folder;
    write_bytes(folder / "f.obs", bytes);
    const rewrite_outcome two_pass = outcome_of_run(folder / "f.obs", offset, block_size);

    const rewrite_outcome expected = reference_rewrite(
        bytes, offset, comment_lines(manipulation_comment_text(offset, fixed_time)));
    ASSERT_EQ(two_pass.failed, expected.failed) << label << "\n" << two_pass.pane;
    ASSERT_EQ(two_pass.warned, expected.warned) << label;
    // A failure's own line begins with a break when the pane's last line was not finished.
    std::string two_pass_pane = two_pass.pane;
    if (two_pass.failed && two_pass_pane.ends_with("\n") && !expected.pane.ends_with("\n"))
        two_pass_pane.pop_back();
    EXPECT_EQ(two_pass_pane, expected.pane) << label;
    EXPECT_TRUE(two_pass.output == native_text(expected.output)) << label;
    EXPECT_EQ(read_bytes(folder / "f_backup.obs"), bytes) << label;
}

// The random files of the seeds first to last, each compared with the plain rewrite.
void expect_seeds_same_as_reference(unsigned first, unsigned last) {
    for (unsigned seed = first; seed <= last; ++seed) {
        random_file generator{std::mt19937(seed)};
        const std::string bytes = generator.make(generator.pick(0, 40), seed % 3 == 0);
        const long long offset = generator.chance(20) ? 0 : generator.pick(-2500, 2500);
        // Tiny read blocks put block edges everywhere, even inside lines and CR LF pairs.
        const std::size_t block = generator.chance(50) ? (4u << 20) : generator.pick(1, 400);
        expect_same_as_reference(bytes, offset, block, "seed " + std::to_string(seed));
        if (::testing::Test::HasFatalFailure()) return;
    }
}

} // namespace

// The 400 seeds in four tests of their own: under Wine on a busy machine all of them in one test
// ran past its time limit.
TEST(RewriteEquivalence, RandomFilesMatchThePlainRewrite) {
    expect_seeds_same_as_reference(1, 100);
}

TEST(RewriteEquivalence, RandomFilesMatchThePlainRewriteSeeds101To200) {
    expect_seeds_same_as_reference(101, 200);
}

TEST(RewriteEquivalence, RandomFilesMatchThePlainRewriteSeeds201To300) {
    expect_seeds_same_as_reference(201, 300);
}

TEST(RewriteEquivalence, RandomFilesMatchThePlainRewriteSeeds301To400) {
    expect_seeds_same_as_reference(301, 400);
}

TEST(RewriteEquivalence, FilesLargerThanOneBlock) {
    for (unsigned seed = 1000; seed <= 1003; ++seed) {
        // The later two have their first event only after the first block.
        random_file generator{std::mt19937(seed)};
        const std::string bytes = generator.make(16000, false, seed < 1002 ? 0 : 12000);
        ASSERT_GT(bytes.size(), 1u << 20);
        expect_same_as_reference(bytes, generator.pick(-400, 400), seed % 2 ? 4096 : 1u << 20,
                                 "seed " + std::to_string(seed));
    }
}

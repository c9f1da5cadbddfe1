#include "background_copy.hpp"
#include "test_support.hpp"
#include "text_blocks.hpp"
#include "worker_thread.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <stdexcept>

using namespace tessivane;
using namespace tessivane::testing;

namespace {

struct read_block {
    std::string bytes;
    std::uint64_t offset;
    bool without_cr;
};

std::vector<read_block> read_blocks(const std::string& path, std::size_t block_size,
                                    bool known_without_cr = false) {
    block_reader reader(path, 0, block_size);
    if (known_without_cr) reader.know_without_cr();
    std::vector<read_block> blocks;
    for (std::string_view block; reader.next(block);)
        blocks.push_back({std::string(block), reader.block_offset(), reader.block_without_cr()});
    return blocks;
}

// Lines of many lengths, some far longer than a block, with CR LF or lone CR in some stretches.
// Only those with CR hold lines too long for the room kept in front of a piece read ahead.
std::string mixed_lines(std::mt19937& random, bool with_cr) {
    std::string bytes;
    const std::size_t longest = with_cr ? 300'000 : 60'000;
    while (bytes.size() < 1'500'000) {
        const std::size_t length = random() % 50 == 0 ? random() % longest : random() % 90;
        bytes.append(length, char('a' + random() % 26));
        const bool cr_here = with_cr && (bytes.size() / 200'000) % 3 == 1;
        bytes += !cr_here ? "\n" : random() % 2 ? "\r\n" : "\r";
    }
    return bytes;
}

} // namespace

TEST(BlockReader, BlocksReadAheadJoinToTheFileAndEndAfterALineBreak) {
    std::mt19937 random(7);
    temp_folder folder;
    for (const bool with_cr : {false, true}) {
        const std::string bytes = mixed_lines(random, with_cr);
        write_bytes(folder / "f", bytes);
        for (const std::size_t block_size :
             {std::size_t{500}, std::size_t{8192}, std::size_t{1} << 20}) {
            SCOPED_TRACE(std::to_string(block_size) + (with_cr ? " with CR" : " LF only"));
            const auto blocks = read_blocks(folder / "f", block_size);
            std::string joined;
            for (const read_block& block : blocks) {
                EXPECT_EQ(block.offset, joined.size());
                joined += block.bytes;
                // A block that says it holds no CR holds none; in an LF file, every block read
                // ahead says so.
                const bool holds_cr = block.bytes.find('\r') != std::string::npos;
                if (block.without_cr) {
                    EXPECT_FALSE(holds_cr) << block.offset;
                }
                if (!with_cr && block.offset >= block_size) {
                    EXPECT_TRUE(block.without_cr) << block.offset;
                }
                // A CR LF is never split between blocks.
                if (joined.size() < bytes.size()) {
                    EXPECT_TRUE(joined.back() == '\n' || joined.back() == '\r');
                    if (joined.back() == '\r') {
                        EXPECT_NE(bytes[joined.size()], '\n');
                    }
                }
            }
            EXPECT_EQ(joined, bytes);
        }
    }
}

TEST(BlockReader, ACrLfAcrossTwoPiecesReadAheadIsSeen) {
    // Pieces of 1000 bytes are read; the CR ends the second, the LF begins the third.
    temp_folder folder;
    std::string bytes = std::string(1999, 'a') + "\r\n";
    for (int i = 0; i < 100; ++i)
        bytes += std::string(50, 'x') + "\n";
    write_bytes(folder / "f", bytes);
    const auto blocks = read_blocks(folder / "f", 1000);
    ASSERT_FALSE(blocks.empty());
    EXPECT_EQ(blocks[0].bytes.substr(1999, 2), "\r\n");
    EXPECT_FALSE(blocks[0].without_cr);
}

TEST(BlockReader, AFileKnownToHoldNoCrIsNotLookedAtAgain) {
    temp_folder folder;
    write_bytes(folder / "f", std::string(100'000, 'a') + "\n" + std::string(50'000, 'b'));
    for (const read_block& block : read_blocks(folder / "f", 1000, true))
        EXPECT_TRUE(block.without_cr);
}

TEST(WorkerThread, AFailedJobIsThrownByTheWaitAndTheNextJobRuns) {
    worker_thread worker;
    worker.start([] { throw std::runtime_error("the job failed"); });
    EXPECT_THROW(
        {
            try {
                worker.wait();
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "the job failed");
                throw;
            }
        },
        std::runtime_error);
    int runs = 0;
    worker.start([&] { ++runs; });
    worker.wait();
    worker.wait(); // nothing left to wait for
    EXPECT_EQ(runs, 1);
}

TEST(BackgroundCopy, CopiesWhileTheCallerPumpsAndReportsAFailureAtTheWait) {
    temp_folder folder;
    std::string bytes(3'000'000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7919 % 251);
    write_bytes(folder / "in.obs", bytes);
    {
        background_copy copy(folder / "in.obs", folder / "copy.obs");
        copy.wait([] {});
        EXPECT_TRUE(copy.ended());
    }
    EXPECT_EQ(read_bytes(folder / "copy.obs"), bytes);

    // A target that cannot be written: the failure names it, at the wait.
    std::filesystem::create_directory(folder / "taken.obs");
    write_bytes(folder / "taken.obs/keep", "x");
    background_copy failing(folder / "in.obs", folder / "taken.obs");
    try {
        failing.wait([] {});
        ADD_FAILURE() << "the copy should fail";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("cannot write " + folder / "taken.obs"),
                  std::string::npos)
            << e.what();
    }
    EXPECT_EQ(files_in(folder.path()),
              (std::vector<std::string>{"copy.obs", "in.obs", "taken.obs"}));
}

TEST(LineCursor, SplitsBlocksOfEveryLineEndConvention) {
    const auto split = [](std::string_view block) {
        std::vector<std::pair<std::string, bool>> lines;
        line_cursor cursor{block};
        for (text_line line; cursor.next(line);)
            lines.emplace_back(std::string(line.text), line.has_break);
        return lines;
    };
    using lines = std::vector<std::pair<std::string, bool>>;
    EXPECT_EQ(split("a\rb\r\nc\n\rd\r"),
              (lines{{"a", true}, {"b", true}, {"c", true}, {"", true}, {"d", true}}));
    EXPECT_EQ(split("a\r\rb\nc"), (lines{{"a", true}, {"", true}, {"b", true}, {"c", false}}));
    EXPECT_EQ(split("\r\n\n\r"), (lines{{"", true}, {"", true}, {"", true}}));

    // Lines that CR alone ends, in one block of 16 MiB, and the same with an LF at its very end:
    // each line's end is found without looking through the rest of the block (which took hours).
    std::string cr_only;
    while (cr_only.size() < (std::size_t{16} << 20))
        cr_only += "> 2024 05 07 09 05 03.0000000  0  1\rG05  21619163.824\r";
    for (const std::string& block : {cr_only, cr_only + "last\n"}) {
        line_cursor cursor{block};
        std::size_t count = 0, bytes = 0;
        for (text_line line; cursor.next(line); ++count)
            bytes += line.text.size() + 1;
        EXPECT_EQ(bytes, block.size());
        EXPECT_EQ(count, std::count(block.begin(), block.end(), '\r') + block.ends_with('\n'));
    }
}

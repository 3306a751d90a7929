// The heap pages faulted in ahead of a picture by a helper thread: no byte of the heap
// changes, with one thread or several, however far the range is asked to reach.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <vector>

#include "render/picture/setup_services.hpp"

namespace gittron {
namespace {

TEST(HeapPagesAhead, FaultsInWithoutChangingAByteOfTheHeap) {
    for (const int32_t threads : {1, 4}) {
        // Tables in use below the free end, one freed just below it, then the pages ahead
        // faulted in while this thread fills a table of its own meanwhile.
        std::vector<std::unique_ptr<unsigned char[]>> kept;
        for (int k = 0; k < 8; ++k) {
            kept.emplace_back(new unsigned char[std::size_t{300} << 10]);
            for (std::size_t i = 0; i < (std::size_t{300} << 10); ++i) kept.back()[i] = static_cast<unsigned char>(i * 7 + k);
        }
        kept.pop_back();
        for (const std::size_t bytes : {std::size_t{6} << 20, std::size_t{1} << 40}) {
            std::vector<int> table;
            {
                HeapPagesAhead ahead(bytes, threads);
                // Taken from the free end while the helper may still be at it.
                table.assign(std::size_t{1} << 20, 3);
            }
            EXPECT_EQ(std::count(table.begin(), table.end(), 3), static_cast<std::ptrdiff_t>(table.size()));
        }
        for (int k = 0; k < 7; ++k)
            for (std::size_t i = 0; i < (std::size_t{300} << 10); i += 997)
                ASSERT_EQ(kept[static_cast<std::size_t>(k)][i], static_cast<unsigned char>(i * 7 + k)) << k << " " << i;
        // What is taken from the pages faulted in reads as written.
        std::unique_ptr<unsigned char[]> fresh(new unsigned char[std::size_t{4} << 20]);
        for (std::size_t i = 0; i < (std::size_t{4} << 20); i += 4096) fresh[i] = 0x5A;
        for (std::size_t i = 0; i < (std::size_t{4} << 20); i += 4096) ASSERT_EQ(fresh[i], 0x5A);
    }
}

}  // namespace
}  // namespace gittron

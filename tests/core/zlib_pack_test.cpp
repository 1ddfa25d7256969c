// Streams written by zlib_pack are read back by zlib itself, as every
// receiver reads them, at every size and on both sides of the small-stream
// writer's limit.

#include "core/zlib_pack.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>
#include <zlib.h>

namespace {

std::vector<uint8_t> inflated(const std::vector<uint8_t>& packed, size_t expected)
{
    std::vector<uint8_t> out(expected + 16);
    uLongf n = static_cast<uLongf>(out.size());
    if (uncompress(out.data(), &n, packed.data(), static_cast<uLong>(packed.size())) != Z_OK)
        return { 0xde, 0xad };
    out.resize(n);
    return out;
}

} // namespace

TEST(ZlibPack, EveryStreamInflatesWithZlibToWhatWasPacked)
{
    std::mt19937 random(7);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    for (size_t n : { 0, 1, 2, 3, 4, 100, 150, 255, 256, 257, 1000, 14400, 40000, 65535, 65536, 70000 }) {
        std::vector<uint8_t> noise(n), zeros(n, 0), pattern(n), coefficients(n);
        // Side streams: zeros with a value now and then, repeats far apart.
        std::vector<uint8_t> sparse(n, 0);
        for (size_t i = 0; i < n; i += 37)
            sparse[i] = static_cast<uint8_t>(1 + (i / 37) % 5);
        for (size_t i = 0; i + 40000 < n && i < 64; ++i)
            sparse[i + 40000] = sparse[i] = static_cast<uint8_t>(200 + i);
        for (size_t i = 0; i < n; ++i) {
            noise[i] = static_cast<uint8_t>(random());
            pattern[i] = static_cast<uint8_t>("abcabd"[i % 6]);
            // Small signed values, end bytes and runs, as coded blocks give.
            coefficients[i] = random() % 4 == 0 ? 0x81 : static_cast<uint8_t>(static_cast<int>(random() % 7) - 3);
        }
        cases.push_back({ "noise", noise });
        cases.push_back({ "zeros", zeros });
        cases.push_back({ "pattern", pattern });
        cases.push_back({ "coefficients", coefficients });
        cases.push_back({ "sparse", sparse });
    }
    for (int level : { zlib_pack_fastest, zlib_pack_default }) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " of " + std::to_string(c.bytes.size()) + " at level " +
                         std::to_string(level));
            std::vector<uint8_t> packed(c.bytes.size() + c.bytes.size() / 8 + 64);
            int n = zlib_pack(c.bytes.data(), c.bytes.size(), packed.data(), packed.size(), level);
            ASSERT_GT(n, 0);
            packed.resize(static_cast<size_t>(n));
            EXPECT_EQ(inflated(packed, c.bytes.size()), c.bytes);
            // Runs shrink, whichever writer took them.
            if (std::string(c.what) == "zeros" && c.bytes.size() >= 100) {
                EXPECT_LT(packed.size(), c.bytes.size() / 4);
            }
        }
    }
}

TEST(ZlibPack, AStreamThatDoesNotFitGivesMinusOne)
{
    for (size_t n : { 100, 5000 }) {
        std::vector<uint8_t> noise(n);
        std::mt19937 random(static_cast<unsigned>(n));
        for (uint8_t& b : noise)
            b = static_cast<uint8_t>(random());
        std::vector<uint8_t> out(n / 2, 0xee);
        EXPECT_EQ(zlib_pack(noise.data(), noise.size(), out.data(), out.size(), zlib_pack_fastest), -1) << n;
        // Nothing written past the room given.
        std::vector<uint8_t> guarded(n / 2 + 8, 0xee);
        zlib_pack(noise.data(), noise.size(), guarded.data(), n / 2, zlib_pack_fastest);
        for (size_t i = n / 2; i < guarded.size(); ++i)
            ASSERT_EQ(guarded[i], 0xee) << n;
    }
}

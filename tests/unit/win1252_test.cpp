/*
 * Tests conversion between UTF-8 and Windows-1252 both ways, including characters the code page
 * lacks.
 */
#include "util/win1252.h"

#include <gtest/gtest.h>

namespace fiscalis {
namespace {

TEST(Win1252, IdaEVolta) {
    EXPECT_EQ(ParaWin1252("ação"), "a\xE7\xE3o");
    // These characters map to single bytes in the 0x80 to 0x9F range.
    EXPECT_EQ(ParaWin1252("€ “x” –"), "\x80 \x93x\x94 \x96");
    EXPECT_EQ(DeWin1252("a\xE7\xE3o"), "ação");
    EXPECT_EQ(DeWin1252("\x80"), "€");
    EXPECT_EQ(ParaWin1252("abc|123"), "abc|123");
}

TEST(Win1252, CaractereAusenteViraInterrogacao) {
    // Each code point with no Windows-1252 byte becomes one '?', whatever its UTF-8 length.
    EXPECT_EQ(ParaWin1252("a\xE2\x82\xBD"
                          "b"),
              "a?b");  // ₽
    EXPECT_EQ(ParaWin1252("日本"), "??");
    EXPECT_EQ(ParaWin1252("x\xF0\x9F\x98\x80y"), "x?y");  // an emoji, four bytes
    EXPECT_EQ(ParaWin1252("a\xFF"
                          "b"),
              "a?b");                          // not UTF-8 at all
    EXPECT_EQ(ParaWin1252("ç\xC3"), "\xE7?");  // cut sequence at the end
}

TEST(Win1252, BytesIndefinidosNaoSePerdem) {
    // Decoding turns each of these five bytes into two UTF-8 bytes, and re-encoding gives one '?'
    // for each.
    const std::string bytes = "\x81\x8D\x8F\x90\x9D";
    EXPECT_EQ(ParaWin1252(DeWin1252(bytes)), "?????");
    EXPECT_EQ(DeWin1252(bytes).size(), 10u);
}

}  // namespace
}  // namespace fiscalis

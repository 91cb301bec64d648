/*
 * Checks how ForEachInitialListEntry reads a block of list records, by building such blocks byte
 * by byte and comparing what comes out. Record makes one record and kEnd closes a block. Parse
 * runs the reader and turns each entry into text of the form id:message:text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "InitialListData.h"

namespace {

// Writes the low byte first: two bytes of id, two of message, four of length, then the text and
// its null. The length counts the null, so "A" has length 2.
std::string Record(WORD id, WORD message, const std::string& text) {
    std::string r;
    DWORD len = static_cast<DWORD>(text.size() + 1);
    r += static_cast<char>(id & 0xFF);
    r += static_cast<char>(id >> 8);
    r += static_cast<char>(message & 0xFF);
    r += static_cast<char>(message >> 8);
    for (int i = 0; i < 4; ++i) r += static_cast<char>((len >> (8 * i)) & 0xFF);
    r += text;
    r += '\0';
    return r;
}

std::vector<std::string> Parse(const std::string& data) {
    std::vector<std::string> out;
    ForEachInitialListEntry(reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                            [&](const InitialListEntry& e) {
                                out.push_back(std::to_string(e.controlId) + ":" +
                                              std::to_string(e.message) + ":" + e.text);
                            });
    return out;
}

// The length is passed because a plain literal would end at its first null and give an empty
// string.
const std::string kEnd("\0\0", 2);

}  // namespace

TEST(InitialListData, RecordsInOrderWithSixteenBitMessagesTranslated) {
    // 0x403 and 0x401 come out as CB_ADDSTRING and LB_ADDSTRING; 0x180, which is 384, passes
    // unchanged.
    std::string data = Record(1000, 0x403, "REAL_TIME") + Record(1002, 0x403, "HIGHEST") +
                       Record(1004, 0x401, "A") + Record(7, 0x180, "") + kEnd;
    EXPECT_EQ(Parse(data), (std::vector<std::string>{
                               "1000:" + std::to_string(CB_ADDSTRING) + ":REAL_TIME",
                               "1002:" + std::to_string(CB_ADDSTRING) + ":HIGHEST",
                               "1004:" + std::to_string(LB_ADDSTRING) + ":A",
                               "7:384:",
                           }));
}

TEST(InitialListData, StopsAtEndMarkerAndAtDamagedRecords) {
    std::string two = Record(1000, 0x403, "A") + Record(1000, 0x403, "B");
    EXPECT_EQ(Parse(two + kEnd + Record(1000, 0x403, "after end")).size(), 2u);
    EXPECT_EQ(Parse(two).size(), 2u);  // no end marker: stops at the data's end
    // "CUT" announces four bytes of text, but two of them are taken away.
    std::string cut = Record(1000, 0x403, "CUT");
    EXPECT_EQ(Parse(two + cut.substr(0, cut.size() - 2)).size(), 2u);  // runs past the end
    std::string unterminated = Record(1000, 0x403, "X");
    unterminated.back() = 'Y';
    EXPECT_EQ(Parse(unterminated + kEnd).size(), 0u);
    EXPECT_EQ(Parse("").size(), 0u);
    EXPECT_EQ(Parse(std::string("\x01", 1)).size(), 0u);
}

/*
 * Pins what FormatFailure writes into a buffer of kFailureTextSize characters: the message, a
 * colon, a blank and the error number read as signed, cut off where the buffer ends.
 */
#include <gtest/gtest.h>

#include "ReportFailure.h"

TEST(FailureText, MessageColonBlankAndSignedNumber) {
    struct Case {
        const char* message;
        DWORD error;
        const char* shown;
    } cases[] = {
        {"Erro ao criar processo", 2, "Erro ao criar processo: 2"},
        {"Erro ao criar processo", 0, "Erro ao criar processo: 0"},
        {"Erro ao tentar suspender thread1", 156, "Erro ao tentar suspender thread1: 156"},
        // The top bit set reads as a negative 32-bit number.
        {"x", 0x80004005u, "x: -2147467259"},
        {"x", 0xFFFFFFFFu, "x: -1"},
        {"x", 0x80000000u, "x: -2147483648"},
        {"x", 0x7FFFFFFFu, "x: 2147483647"},
        {"x", 1450, "x: 1450"},
    };
    for (const Case& c : cases) {
        char buffer[kFailureTextSize];
        FormatFailure(buffer, c.message, c.error);
        EXPECT_STREQ(buffer, c.shown) << c.error;
    }
}

TEST(FailureText, LongestMessageWithLongestNumberFitsAndOverlongIsCut) {
    // 186 letters, two characters for the colon and blank and eleven for -2147483648 make 199,
    // which leaves room for the terminating null.
    std::string message(186, 'a');
    char buffer[kFailureTextSize];
    FormatFailure(buffer, message.c_str(), 0x80000000u);
    EXPECT_EQ(std::string(buffer), message + ": -2147483648");
    EXPECT_EQ(strlen(buffer), 199u);

    // Past the limit the text is cut at 199, and here the number is lost with the tail.
    std::string overlong(300, 'b');
    FormatFailure(buffer, overlong.c_str(), 5);
    EXPECT_EQ(std::string(buffer), std::string(199, 'b'));
}

/*
 * Checks Base64Encode and Base64Decode against standard vectors and random round trips, and checks
 * that the decoder tolerates foreign characters, missing padding and an embedded NUL. The gRPC
 * record's payload is also checked in Base64 form. Encoding gives unbroken text over the standard
 * alphabet with `=` padding.
 */
#include "platform/base64.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "session/session_item.h"

using namespace velmora::platform;
using namespace velmora::session;
using namespace velmora::link;

namespace {

// The last vector is the one whose output uses both `+` and `/`.
TEST(Base64Test, EncodesTheStandardVectors) {
    const struct {
        const char* bytes;
        const char* text;
    } cases[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
        {"\xFB\xFF\xBF", "+/+/"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Base64Encode(std::string(c.bytes)), c.text) << c.bytes;
        EXPECT_EQ(Base64Decode(c.text), c.bytes) << c.text;
    }
}

// Lengths 0 to 199 cover every remainder modulo 3, and so every padding case.
TEST(Base64Test, RoundTripsRandomBytesOfEveryLengthRemainder) {
    std::mt19937 random(12345);
    for (size_t length = 0; length < 200; ++length) {
        std::string bytes(length, '\0');
        for (char& b : bytes) b = static_cast<char>(random());
        const std::string text = Base64Encode(bytes);
        // Four characters per started group of three bytes. For example, length 4 gives (4 + 2) /
        // 3 * 4 = 8 characters, two of them padding.
        ASSERT_EQ(text.size(), (length + 2) / 3 * 4) << length;
        EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << length;
        EXPECT_EQ(text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
                  std::string::npos);
        EXPECT_EQ(Base64Decode(text), bytes) << length;
    }
}

// The decoder ignores bytes outside the alphabet and stops at the first NUL. A trailing group of
// two or three characters still gives bytes, but a single leftover character gives none.
TEST(Base64Test, DecoderSkipsForeignCharactersAndStopsAtNul) {
    const struct {
        std::string text;
        std::string bytes;
    } cases[] = {
        {"Zm9v\r\nYmFy", "foobar"},
        {" Zm 9v*YmE= \t", "fooba"},
        {"Zm9v=YmFy", "foobar"},  // padding inside the text is skipped like any other foreign byte
        {std::string("Zm9v\0YmFy", 9), "foo"},
        {"Zg", "f"},       // missing padding
        {"Zm9vY", "foo"},  // a lone trailing character yields nothing
        {"\xC3\xA9!!", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Base64Decode(c.text), c.bytes) << c.text;
}

// An empty record encodes to an empty string. A 1000-byte payload, written whole at offset 0 with
// declared size 1000, must round-trip through Base64 with no line breaks.
TEST(Base64Test, GrpcPayloadInBase64) {
    GrpcMessageRecord record;
    EXPECT_EQ(record.GetPayloadBase64(), "");
    std::mt19937 random(7);
    std::string bytes(1000, '\0');
    for (char& b : bytes) b = static_cast<char>(random());
    ASSERT_TRUE(record.WritePayload(0, bytes.data(), static_cast<int32_t>(bytes.size()), 1000));
    const std::string text = record.GetPayloadBase64();
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
    EXPECT_EQ(Base64Decode(text), bytes);
}

}  // namespace

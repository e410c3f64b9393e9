/*
 * Tests the form codec: URL-safe base64 with optional padding, percent-encoding that leaves only
 * ASCII letters and digits as they are, and FormBuilder, which joins name=value pairs with '&' in
 * call order. The base64 tests pin known vectors, round-trip every byte value at each position of
 * a three-byte group, and list inputs the decoder must refuse with std::nullopt. The URL tests
 * show that decoding also accepts '+' as a blank and hex digits of either case, and refuses broken
 * escapes. The FormBuilder tests show that plain_field throws std::invalid_argument and writes
 * nothing when it refuses a value.
 */
#include "online/form_codec.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

// RFC 4648's test vectors (section 10), in the URL-safe alphabet, with and without their
// padding, and the digits where the URL-safe alphabet differs from plain base64.
TEST(Base64Url, EncodesAndDecodesTheKnownVectors) {
    struct Case {
        std::string bytes;
        const char* unpadded;
        const char* padded;
    };
    // Each row is checked four ways. The unpadded form has no '=', and the padded one is filled to
    // a multiple of four. The '-' and '_' rows use the two digits where plain base64 would write
    // '+' and '/'. Two zero bytes give three characters, 'AAA', which padding makes 'AAA='.
    const Case cases[] = {
        {"", "", ""},
        {"f", "Zg", "Zg=="},
        {"fo", "Zm8", "Zm8="},
        {"foo", "Zm9v", "Zm9v"},
        {"foob", "Zm9vYg", "Zm9vYg=="},
        {"fooba", "Zm9vYmE", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy", "Zm9vYmFy"},
        {"\xfb\xff\xfe", "-__-", "-__-"},
        {"\xfb\xff\xbf", "-_-_", "-_-_"},
        {std::string("\0\0", 2), "AAA", "AAA="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.padded);
        EXPECT_EQ(base64url_encode(c.bytes), c.unpadded);
        EXPECT_EQ(base64url_encode(c.bytes, true), c.padded);
        // The decoder takes either form, so padding is optional on input.
        EXPECT_EQ(base64url_decode(c.unpadded), c.bytes);
        EXPECT_EQ(base64url_decode(c.padded), c.bytes);
    }
}

// Every byte value survives, alone and in each place of a group of three, and strings of
// every length up to two whole alphabets' worth, padded and not.
TEST(Base64Url, EveryByteValueRoundTrips) {
    // Byte b is set among 0x55 filler bytes. Lengths from place+1 to 3 keep b inside the part, so
    // it ends 1-, 2- and 3-byte groups alike; for example, place 1 checks lengths 2 and 3.
    for (int b = 0; b < 256; ++b) {
        for (size_t place = 0; place < 3; ++place) {
            std::string bytes(3, '\x55');
            bytes[place] = char(b);
            for (size_t length = place + 1; length <= 3; ++length) {
                const std::string part = bytes.substr(0, length);
                ASSERT_EQ(base64url_decode(base64url_encode(part)), part) << b;
                ASSERT_EQ(base64url_decode(base64url_encode(part, true)), part) << b;
            }
        }
    }
    // 512 bytes that cycle through 0..255 twice, so every prefix from empty to full is encoded in
    // turn.
    std::string all;
    for (int b = 0; b < 512; ++b)
        all += char(b & 255);
    for (size_t length = 0; length <= all.size(); ++length) {
        const std::string part = all.substr(0, length);
        const std::string text = base64url_encode(part);
        // The unpadded length is the ceiling of 4n/3: n=1 gives (4+2)/3=2, n=2 gives 10/3=3, and
        // n=3 gives 14/3=4.
        ASSERT_EQ(text.size(), (length * 4 + 2) / 3) << length;
        ASSERT_EQ(text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                         "0123456789-_"),
                  std::string::npos);
        ASSERT_EQ(base64url_decode(text), part) << length;
        ASSERT_EQ(base64url_decode(base64url_encode(part, true)), part) << length;
    }
}

TEST(Base64Url, RefusesWhatIsNotUrlSafeBase64) {
    // Refused: '+' and '/' from plain base64, a blank, a length of 1 mod 4 ("Z", "Zm9vY"), padding
    // that does not complete a group of four or comes before data, leftover bits that are not zero
    // ("Zh==", "Zm9="), a line feed, and padding with no data.
    for (const char* text : {"Zm9v+g==", "Zm9v/g==", "Zm 9v", "Z", "Zm9vY", "Zg=", "Zg===", "Z=g=",
                             "=Zg=", "Zh==", "Zm9=", "Zm9v\n", "Zm9v=", "===="}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(base64url_decode(text), std::nullopt);
    }
}

TEST(UrlEncoding, LettersAndDigitsStayEveryOtherByteIsEscaped) {
    struct Case {
        std::string bytes;
        const char* encoded;
    };
    // The marks '-', '.', '_', '~' and '*' are escaped too, and escapes use upper-case hex.
    const Case cases[] = {
        {"", ""},
        {"AZaz09", "AZaz09"},
        {"Joe 7", "Joe%207"},
        {"J\xe4rvi", "J%E4rvi"},
        {"a+b&c=d%e", "a%2Bb%26c%3Dd%25e"},
        {"-._~*", "%2D%2E%5F%7E%2A"},
        {std::string("\0\x7f\xff", 3), "%00%7F%FF"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(url_encode(c.bytes), c.encoded);
        EXPECT_EQ(url_decode(c.encoded), c.bytes) << c.encoded;
    }
}

TEST(UrlEncoding, DecodeTakesPlusAsBlankAndEitherCaseOfHex) {
    // '+' decodes to a blank, while '%2b' gives a literal '+'.
    EXPECT_EQ(url_decode("a+b%2b%e4%E4"), "a b+\xe4\xe4");
    // Marks that url_encode would escape still decode to themselves when they come unescaped.
    EXPECT_EQ(url_decode("plain-text_~."), "plain-text_~.");
}

TEST(UrlEncoding, DecodeRefusesMalformedEscapes) {
    // An escape needs exactly two hex digits after '%'. A sign, a blank, a second '%' or a cut-off
    // end fails the whole string.
    for (const char* text : {"%", "%4", "abc%", "ab%4", "%G0", "%0G", "%%41", "% 41", "%-1"})
        EXPECT_EQ(url_decode(text), std::nullopt) << text;
}

TEST(UrlEncoding, EveryByteValueRoundTrips) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += char(b);
    const std::string encoded = url_encode(all);
    // 62 bytes (10 digits and 26 letters of each case) stay as they are, and the other 194 become
    // three bytes each: 62 + 582 = 644.
    EXPECT_EQ(encoded.size(), 62u + 3u * (256u - 62u));
    EXPECT_EQ(url_decode(encoded), all);
}

TEST(FormBuilder, WritesFieldsInOrderEachEscapedAsItsKindWants) {
    // Holds a zero byte and high bytes, which base64_field carries unpadded, as the expected body
    // shows.
    const std::string replay("KVR\0\xff\xfe", 6);
    FormBuilder form;
    form.field("name", "Ann & Bo=1%")
        .plain_field("score", "-50")
        .plain_field("sign", "0a1b")
        .base64_field("replay", replay)
        .field("empty", "");
    // plain_field copies '-50' unchanged, while field would have escaped the '-' as %2D. An empty
    // value still writes 'empty='.
    EXPECT_EQ(form.body(), "name=Ann%20%26%20Bo%3D1%25&score=-50&sign=0a1b&replay=S1ZSAP_-&empty=");
    EXPECT_EQ(FormBuilder().body(), "");
    EXPECT_EQ(FormBuilder().field("only", "x").body(), "only=x");
    // A field name is escaped like a value.
    EXPECT_EQ(FormBuilder().field("a b", "c").body(), "a%20b=c");
}

TEST(FormBuilder, APlainFieldCannotChangeTheForm) {
    // Each value holds at least one byte that url_encode escapes: '&', '=', '+', '%', a blank, a
    // line feed, '#' or a high byte.
    for (const char* value : {"1&sign=x", "a=b", "a+b", "50%", "a b", "a\nb", "#1", "\x85"}) {
        SCOPED_TRACE(value);
        FormBuilder form;
        EXPECT_THROW(form.plain_field("score", value), std::invalid_argument);
        // The refusal comes before anything is written, so the body stays empty.
        EXPECT_EQ(form.body(), "");
    }
}

/*
 * Checks how signing-key text is parsed and how signatures are verified over bytes and over a
 * file's contents, using throw-away keys from TestSigningKey. Key text is accepted only as
 * standard, padded base64 of exactly 32 bytes, with whitespace allowed only around it. A signature
 * verifies only for the signer's key, the exact signed bytes and its full length.
 */
#include "update/UpdateSignature.h"

#include <string>

#include <gtest/gtest.h>

#include "TestCrypto.h"
#include "TestHttpServer.h"
#include "base/WideString.h"

namespace keyloft {
namespace {

using test::Base64;
using test::TestSigningKey;

TEST(SigningKeyText, OnlyBase64OfThirtyTwoBytesIsAKey) {
    // 32 bytes encode to 43 characters plus one "=", 44 in all.
    const std::string bytes(32, '\x5a');
    const std::string text = Base64(bytes);  // ends in "="
    ASSERT_EQ(text.size(), 44u);
    struct Case {
        std::string text;
        bool isKey;
    };
    // Whitespace is trimmed only at the ends. 32 bytes are 256 bits but 43 characters carry 258,
    // so the last two bits must be zero; "B" sets one of them and is refused. Any byte count but
    // 32 is refused, as are an inner space, the base64url "-" and "=" anywhere but the end.
    const Case cases[] = {
        {text, true},
        {"  " + text + "\r\n", true},
        {"", false},
        {text.substr(0, 43), false},                            // padding missing
        {text.substr(0, 42) + "B=", false},                     // bits under the padding set
        {Base64(std::string(31, '\x5a')), false},
        {Base64(std::string(33, '\x5a')), false},
        {Base64(std::string(64, '\x5a')), false},               // a signature's length, not a key's
        {text.substr(0, 20) + " " + text.substr(20, 23), false},
        {text.substr(0, 10) + "-" + text.substr(11), false},    // base64url alphabet
        {text.substr(0, 10) + "=" + text.substr(11), false},    // padding inside
        {"=" + text.substr(1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::optional<SigningKey> key = ParseSigningKey(Utf8ToWide(c.text));
        ASSERT_EQ(key.has_value(), c.isKey);
        if (key) {
            // The decoded key must be the very 32 bytes that were encoded.
            EXPECT_EQ(std::string(key->bytes.begin(), key->bytes.end()), bytes);
        }
    }
}

TEST(UpdateSignature, VerifiesOnlyTheSignerAndTheSignedBytes) {
    TestSigningKey signer;
    TestSigningKey stranger;
    ASSERT_TRUE(signer.Valid() && stranger.Valid());
    std::optional<SigningKey> key = ParseSigningKey(Utf8ToWide(signer.PublicKeyBase64()));
    ASSERT_TRUE(key);
    const std::string data = "PK\x03\x04 an archive's bytes";
    const std::string good = signer.Sign(data);
    std::string flipped = good;
    // A signature is 64 bytes, so index 63 is its last byte; one bit of it is flipped.
    flipped[63] ^= 0x01;
    struct Case {
        const char* what;
        std::string data;
        std::string signature;
        bool valid;
    };
    // Even empty data verifies with a signature made over it. A signature cut to 63 bytes, doubled
    // to 128 or empty fails, as do one byte more or less of data and another signer's signature.
    const Case cases[] = {
        {"signed bytes", data, good, true},
        {"nothing, signed", "", signer.Sign(""), true},
        {"a byte more", data + ".", good, false},
        {"a byte less", data.substr(1), good, false},
        {"a signature bit changed", data, flipped, false},
        {"another signer", data, stranger.Sign(data), false},
        {"signature cut short", data, good.substr(0, 63), false},
        {"signature too long", data, good + good, false},
        {"no signature", data, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(VerifySignature(c.data, c.signature, *key), c.valid);
    }
}

TEST(UpdateSignature, VerifiesAFileByItsContents) {
    TestSigningKey signer;
    std::optional<SigningKey> key = ParseSigningKey(Utf8ToWide(signer.PublicKeyBase64()));
    ASSERT_TRUE(key);
    test::TempDir dir;
    // A file of 300000 varying bytes, so it differs far beyond the first part of the contents.
    std::string content(300000, '\0');
    for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 31 + i / 977);
    test::WriteFile(dir / "archive.zip", content);
    test::WriteFile(dir / "empty.zip", "");
    const std::string signature = signer.Sign(content);

    EXPECT_TRUE(VerifyFileSignature(dir / "archive.zip", signature, *key));
    EXPECT_TRUE(VerifyFileSignature(dir / "empty.zip", signer.Sign(""), *key));
    // The large content's signature must not match the empty file.
    EXPECT_FALSE(VerifyFileSignature(dir / "empty.zip", signature, *key));
    EXPECT_FALSE(VerifyFileSignature(dir / "missing.zip", signature, *key));
    // A folder or a missing path is refused rather than treated as empty content.
    EXPECT_FALSE(VerifyFileSignature(dir.path(), signature, *key));  // a folder
    // Changing only the file's last byte must fail, so verification covers the contents to their
    // very end.
    content[content.size() - 1] ^= 0x40;
    test::WriteFile(dir / "archive.zip", content);
    EXPECT_FALSE(VerifyFileSignature(dir / "archive.zip", signature, *key));
}

}  // namespace
}  // namespace keyloft

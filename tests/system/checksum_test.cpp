/*
 * Compares md5_hex with known digests, from the empty text to bytes beyond ASCII.
 */
#include "system/checksum.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Checksum, Md5OfKnownTexts) {
    // The test suite of the MD5 definition, and bytes beyond ASCII.
    const struct {
        // The zero-byte case passes its length of 2, since a string built from the bare literal
        // would end at the zero and be empty.
        std::string text, digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        {std::string("\0\xff", 2), "d07d34efac6328007ad67c7e0a985e00"},
    };
    for (const auto& c : cases) EXPECT_EQ(md5_hex(c.text), c.digest) << c.text;
}

}  // namespace

/*
 * Hashes one block of bytes in a single call, with the libmd context kept on the stack.
 */
#include "platform/md5.h"

#include <md5.h>

static_assert(MD5_BYTES == MD5_DIGEST_LENGTH);

void md5_digest(std::string_view bytes, uint8_t (&digest)[MD5_BYTES]) {
    MD5_CTX context;
    MD5Init(&context);
    MD5Update(&context, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    MD5Final(digest, &context);
}

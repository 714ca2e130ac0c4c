/*
 * Turns raw hash bytes, or the SHA-1 or MD5 digest that OpenSSL computes over a buffer, into
 * hexadecimal text through one shared formatter.
 */
#include "Runtime/Core/Utilities/HashStrings.h"

#include <openssl/evp.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/TextUtilities.h"

namespace
{
    core::string HexString(const void* bytes, size_t count)
    {
        core::string text;
        // BytesToHex writes into the string's own characters, so the text needs its full length
        // first: 16 bytes take 32 digits.
        text.resize(2 * count);
        BytesToHex(bytes, count, text.begin());
        return text;
    }

    core::string DigestToString(const void* data, size_t length, const EVP_MD* kind, unsigned int expectedLength,
                                const char* failure)
    {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int digestLength = 0;
        // An unexpected digest length counts as failure too, so HexString does not read digest
        // bytes that EVP_Digest left unwritten.
        if (EVP_Digest(data, length, digest, &digestLength, kind, nullptr) != 1 || digestLength != expectedLength)
        {
            ErrorString(failure);
            return core::string();
        }
        return HexString(digest, expectedLength);
    }
}

core::string Hash128ToString(const void* sixteenBytes)
{
    return HexString(sixteenBytes, 16);
}

core::string SHA1ToString(const void* data, size_t length)
{
    return DigestToString(data, length, EVP_sha1(), 20, "SHA1ToString: the SHA-1 digest could not be computed");
}

core::string MD5ToString(const void* data, size_t length)
{
    return DigestToString(data, length, EVP_md5(), 16, "MD5ToString: the MD5 digest could not be computed");
}

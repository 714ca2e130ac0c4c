#include "Runtime/Core/Utilities/HashStrings.h"

#include <openssl/evp.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/TextUtilities.h"

namespace
{
    core::string HexString(const void* bytes, size_t count)
    {
        core::string text;
        text.resize(2 * count);
        BytesToHex(bytes, count, text.begin());
        return text;
    }
}

core::string Hash128ToString(const void* sixteenBytes)
{
    return HexString(sixteenBytes, 16);
}

core::string SHA1ToString(const void* data, size_t length)
{
    enum { kSHA1Length = 20 };
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    if (EVP_Digest(data, length, digest, &digestLength, EVP_sha1(), nullptr) != 1 || digestLength != kSHA1Length)
    {
        ErrorString("SHA1ToString: the SHA-1 digest could not be computed");
        return core::string();
    }
    return HexString(digest, kSHA1Length);
}

core::string MD5ToString(const void* data, size_t length)
{
    enum { kMD5Length = 16 };
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    if (EVP_Digest(data, length, digest, &digestLength, EVP_md5(), nullptr) != 1 || digestLength != kMD5Length)
    {
        ErrorString("MD5ToString: the MD5 digest could not be computed");
        return core::string();
    }
    return HexString(digest, kMD5Length);
}

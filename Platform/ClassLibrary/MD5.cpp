// [SECTION] Hashes over OpenSSL's EVP digests.

#include "Platform/ClassLibrary/MD5.h"

#include <openssl/evp.h>

#include "Platform/ClassLibrary/Format.h"

using namespace quorax;
using System::Security::Cryptography::HashAlgorithm;
using ByteArray = HashAlgorithm::ByteArray;

// Hashes the whole array through the ranged overload. The null test must come first here because
// get_Length is read to build the call.
ByteArray HashAlgorithm::ComputeHash(ByteArray buffer)
{
    if (buffer.Get() == nullptr)
        ThrowArgumentNull("buffer");
    return ComputeHash(buffer, 0, buffer->get_Length());
}

// An empty range is valid, even with offset equal to the length; it yields the digest of no bytes.
ByteArray HashAlgorithm::ComputeHash(ByteArray buffer, int32_t offset, int32_t count)
{
    if (buffer.Get() == nullptr)
        ThrowArgumentNull("buffer");
    if (offset < 0)
        System::detail::ThrowArgumentOutOfRange("offset", "Non-negative number required.");
    if (count < 0 || count > buffer->get_Length())
        System::detail::ThrowArgument("Value was invalid.", "count");
    // Subtracting keeps the test free of the overflow that offset + count could cause, and count
    // <= length was checked above, so the difference is not negative. With length 10, count 4 and
    // offset 7, 6 < 7 raises.
    if (buffer->get_Length() - count < offset)
        System::detail::ThrowArgument("Offset and length were out of bounds for the array or count is greater than the number of elements from index to the end of the source collection.", "");
    ByteArray hash = quorax::Array<uint8_t>::New(get_HashSize() / 8);
    Digest(buffer->data() + offset, (size_t)count, hash->data());
    // Stored only after Digest returns, so a digest that raises leaves the previous hash in place.
    // The caller gets a separate copy, and writing to it cannot change what get_Hash later
    // answers.
    m_Hash = hash;
    ByteArray copy = quorax::Array<uint8_t>::New(hash->get_Length());
    __builtin_memcpy(copy->data(), hash->data(), (size_t)hash->get_Length());
    return copy;
}

// Copies on each call for the same reason as ComputeHash. Clear sets m_Hash back to null, after
// which this raises again until another hash is computed.
ByteArray HashAlgorithm::get_Hash()
{
    if (m_Hash.Get() == nullptr)
        ThrowInvalidOperation("Hash must be finalized before the hash value is retrieved.");
    ByteArray copy = quorax::Array<uint8_t>::New(m_Hash->get_Length());
    __builtin_memcpy(copy->data(), m_Hash->data(), (size_t)m_Hash->get_Length());
    return copy;
}

Ref<System::Security::Cryptography::MD5> System::Security::Cryptography::MD5::Create()
{
    return New<MD5CryptoServiceProvider>();
}

void System::Security::Cryptography::MD5CryptoServiceProvider::Digest(const uint8_t* bytes, size_t count, uint8_t* out)
{
    static const uint8_t kNothing = 0;
    unsigned int size = 0;
    // With no bytes, the pointer is swapped for the address of a static byte, so OpenSSL gets a
    // valid pointer whatever data() gave; a count of 0 means it is not read. The size must be 16,
    // matching the 128 bits that sized out.
    if (EVP_Digest(count > 0 ? bytes : &kNothing, count, out, &size, EVP_md5(), nullptr) != 1 || size != 16)
        ThrowInvalidOperation("The MD5 digest could not be computed.");
}

Ref<System::Security::Cryptography::SHA256> System::Security::Cryptography::SHA256::Create()
{
    return New<SHA256Managed>();
}

void System::Security::Cryptography::SHA256Managed::Digest(const uint8_t* bytes, size_t count, uint8_t* out)
{
    static const uint8_t kNothing = 0;
    unsigned int size = 0;
    // Same scheme as MD5, with 32 bytes for the 256 bits of get_HashSize. Changing the algorithm
    // means changing both numbers together.
    if (EVP_Digest(count > 0 ? bytes : &kNothing, count, out, &size, EVP_sha256(), nullptr) != 1 || size != 32)
        ThrowInvalidOperation("The SHA256 digest could not be computed.");
}

// [SECTION] Metadata
QUORAX_REGISTER(System::Security::Cryptography::HashAlgorithm, "mscorlib.dll")
{
    QUORAX_FIELD(m_Hash, QUORAX_PRIVATE);
    QUORAX_OVERLOAD(ComputeHash, ByteArray(ByteArray));
    QUORAX_OVERLOAD(ComputeHash, ByteArray(ByteArray, int32_t, int32_t));
    QUORAX_METHOD(get_Hash);
    QUORAX_METHOD(get_HashSize);
    QUORAX_METHOD(Clear);
}

QUORAX_REGISTER(System::Security::Cryptography::MD5, "mscorlib.dll")
{
    QUORAX_METHOD(Create);
}

QUORAX_REGISTER(System::Security::Cryptography::MD5CryptoServiceProvider, "mscorlib.dll")
{
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(System::Security::Cryptography::SHA256, "mscorlib.dll")
{
    QUORAX_METHOD(Create);
}

QUORAX_REGISTER(System::Security::Cryptography::SHA256Managed, "mscorlib.dll")
{
    QUORAX_CONSTRUCTOR();
}

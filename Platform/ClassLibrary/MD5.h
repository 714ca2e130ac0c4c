#pragma once
// [SECTION] System.Security.Cryptography: HashAlgorithm, MD5 (RFC 1321) and SHA256 (FIPS
// 180-4), computed by the system's crypto library. MD5.Create() and SHA256.Create() answer the
// library's one implementation of each.

#include "Platform/ClassLibrary/String.h"

namespace System::Security::Cryptography
{
    class HashAlgorithm : public Object
    {
        QUORAX_CLASS(HashAlgorithm, "System.Security.Cryptography", "HashAlgorithm", Object)

    public:
        using ByteArray = quorax::Ref<quorax::Array<uint8_t>>;

        ByteArray ComputeHash(ByteArray buffer);
        ByteArray ComputeHash(ByteArray buffer, int32_t offset, int32_t count);
        ByteArray get_Hash();  // the last hash computed; InvalidOperationException before one
        virtual int32_t get_HashSize() = 0;  // bits
        void Clear() { m_Hash = nullptr; }

    protected:
        // Writes the digest of the bytes (get_HashSize() / 8 of them) to out.
        virtual void Digest(const uint8_t* bytes, size_t count, uint8_t* out) = 0;

    private:
        ByteArray m_Hash;
    };

    class MD5 : public HashAlgorithm
    {
        QUORAX_CLASS(MD5, "System.Security.Cryptography", "MD5", HashAlgorithm)

    public:
        static quorax::Ref<MD5> Create();
        int32_t get_HashSize() override { return 128; }
    };

    class MD5CryptoServiceProvider final : public MD5
    {
        QUORAX_CLASS(MD5CryptoServiceProvider, "System.Security.Cryptography", "MD5CryptoServiceProvider", MD5)

    protected:
        void Digest(const uint8_t* bytes, size_t count, uint8_t* out) override;
    };

    class SHA256 : public HashAlgorithm
    {
        QUORAX_CLASS(SHA256, "System.Security.Cryptography", "SHA256", HashAlgorithm)

    public:
        static quorax::Ref<SHA256> Create();
        int32_t get_HashSize() override { return 256; }
    };

    class SHA256Managed final : public SHA256
    {
        QUORAX_CLASS(SHA256Managed, "System.Security.Cryptography", "SHA256Managed", SHA256)

    protected:
        void Digest(const uint8_t* bytes, size_t count, uint8_t* out) override;
    };
}

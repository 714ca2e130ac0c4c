#pragma once
// [SECTION] System.Security.Cryptography: SymmetricAlgorithm, Aes, DES and their transforms
// over OpenSSL's EVP ciphers (DES from the legacy provider, in a library context of our own
// so the process's default context is left as it is). CBC (the default) and ECB; PKCS#7 padding (the default) or none.
//   Ref<Aes> aes = Aes::Create();
//   aes->set_Key(key);  aes->set_IV(iv);               // 16, 24 or 32 key bytes; 16 IV bytes
//   Ref<ICryptoTransform> t = aes->CreateEncryptor();
//   ByteArray sealed = t->TransformFinalBlock(plain, 0, plain->get_Length());
// A key or IV never set is made at random on first ask. Every transform works on one whole
// message (TransformFinalBlock); errors (bad padding, a cut block, a bad size) raise
// CryptographicException.

#include "Platform/ClassLibrary/Collections/Interfaces.h"

namespace System::Security::Cryptography
{
    class CryptographicException : public SystemException
    {
        QUORAX_CLASS(CryptographicException, "System.Security.Cryptography", "CryptographicException", SystemException)

    public:
        CryptographicException();  // "Error occurred during a cryptographic operation."
        explicit CryptographicException(quorax::Ref<String> message);
    };

    enum class CipherMode : int32_t
    {
        CBC = 1,
        ECB = 2,
        OFB = 3,
        CFB = 4,
        CTS = 5,
    };
    QUORAX_ENUM(CipherMode, "System.Security.Cryptography", "CipherMode")

    enum class PaddingMode : int32_t
    {
        None = 1,
        PKCS7 = 2,
        Zeros = 3,
        ANSIX923 = 4,
        ISO10126 = 5,
    };
    QUORAX_ENUM(PaddingMode, "System.Security.Cryptography", "PaddingMode")

    class ICryptoTransform
    {
        QUORAX_INTERFACE(ICryptoTransform, "System.Security.Cryptography", "ICryptoTransform", System::IDisposable)

    public:
        using ByteArray = quorax::Ref<quorax::Array<uint8_t>>;
        struct Table
        {
            int32_t (*get_InputBlockSize)(QuoraxObject* self);
            int32_t (*get_OutputBlockSize)(QuoraxObject* self);
            ByteArray (*TransformFinalBlock)(QuoraxObject* self, ByteArray inputBuffer, int32_t inputOffset, int32_t inputCount);
        };
        template<class C>
        static constexpr Table kTable = {
            [](QuoraxObject* self) { return quorax::Self<C>(self)->get_InputBlockSize(); },
            [](QuoraxObject* self) { return quorax::Self<C>(self)->get_OutputBlockSize(); },
            [](QuoraxObject* self, ByteArray input, int32_t offset, int32_t count) {
                return quorax::Self<C>(self)->TransformFinalBlock(input, offset, count);
            },
        };
        int32_t get_InputBlockSize() { return QuoraxTable().get_InputBlockSize(QuoraxThis()); }
        int32_t get_OutputBlockSize() { return QuoraxTable().get_OutputBlockSize(QuoraxThis()); }
        ByteArray TransformFinalBlock(ByteArray inputBuffer, int32_t inputOffset, int32_t inputCount)
        {
            return QuoraxTable().TransformFinalBlock(QuoraxThis(), inputBuffer, inputOffset, inputCount);
        }
    };

    class SymmetricAlgorithm : public Object
    {
        QUORAX_CLASS(SymmetricAlgorithm, "System.Security.Cryptography", "SymmetricAlgorithm", Object, System::IDisposable)

    public:
        QUORAX_CLASS_FLAGS(kQuoraxClassAbstract)
        using ByteArray = quorax::Ref<quorax::Array<uint8_t>>;

        // Copies in and out.
        ByteArray get_Key();
        void set_Key(ByteArray value);
        ByteArray get_IV();
        void set_IV(ByteArray value);
        int32_t get_KeySize() { return m_KeySize; }
        // A legal size in bits; a different size forgets the key (the next ask makes one at random).
        void set_KeySize(int32_t value);
        int32_t get_BlockSize() { return m_BlockSize; }
        CipherMode get_Mode() { return m_Mode; }
        void set_Mode(CipherMode value);
        PaddingMode get_Padding() { return m_Padding; }
        void set_Padding(PaddingMode value);

        quorax::Ref<ICryptoTransform> CreateEncryptor();
        quorax::Ref<ICryptoTransform> CreateDecryptor();
        virtual quorax::Ref<ICryptoTransform> CreateEncryptor(ByteArray rgbKey, ByteArray rgbIV) = 0;
        virtual quorax::Ref<ICryptoTransform> CreateDecryptor(ByteArray rgbKey, ByteArray rgbIV) = 0;

        void Clear();  // forgets the key and IV
        void Dispose() { Clear(); }

    protected:
        SymmetricAlgorithm();
        // The algorithm's sizes: a legal key length in bytes, the key size made at random.
        virtual bool IsLegalKeyLength(int32_t bytes);

        ByteArray m_Key;
        ByteArray m_IV;
        int32_t m_KeySize;    // bits
        int32_t m_BlockSize;  // bits
        CipherMode m_Mode;
        PaddingMode m_Padding;
    };

    class Aes : public SymmetricAlgorithm
    {
        QUORAX_CLASS(Aes, "System.Security.Cryptography", "Aes", SymmetricAlgorithm)

    public:
        QUORAX_CLASS_FLAGS(kQuoraxClassAbstract)
        static quorax::Ref<Aes> Create();
    };

    class AesCryptoServiceProvider final : public Aes
    {
        QUORAX_CLASS(AesCryptoServiceProvider, "System.Security.Cryptography", "AesCryptoServiceProvider", Aes)

    public:
        quorax::Ref<ICryptoTransform> CreateEncryptor(ByteArray rgbKey, ByteArray rgbIV) override;
        quorax::Ref<ICryptoTransform> CreateDecryptor(ByteArray rgbKey, ByteArray rgbIV) override;
        using SymmetricAlgorithm::CreateDecryptor;
        using SymmetricAlgorithm::CreateEncryptor;
    };

    // DES (8-byte key and block), for stored values that already use it. Weak keys are
    // accepted: the values were made with whatever key the product chose.
    class DES : public SymmetricAlgorithm
    {
        QUORAX_CLASS(DES, "System.Security.Cryptography", "DES", SymmetricAlgorithm)

    public:
        QUORAX_CLASS_FLAGS(kQuoraxClassAbstract)
        static quorax::Ref<DES> Create();

    protected:
        DES();
        bool IsLegalKeyLength(int32_t bytes) override { return bytes == 8; }
    };

    class DESCryptoServiceProvider final : public DES
    {
        QUORAX_CLASS(DESCryptoServiceProvider, "System.Security.Cryptography", "DESCryptoServiceProvider", DES)

    public:
        quorax::Ref<ICryptoTransform> CreateEncryptor(ByteArray rgbKey, ByteArray rgbIV) override;
        quorax::Ref<ICryptoTransform> CreateDecryptor(ByteArray rgbKey, ByteArray rgbIV) override;
        using SymmetricAlgorithm::CreateDecryptor;
        using SymmetricAlgorithm::CreateEncryptor;
    };
}

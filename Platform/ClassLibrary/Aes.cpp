// [SECTION] AES over OpenSSL's EVP ciphers; each transform runs one whole message.

#include "Platform/ClassLibrary/Aes.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include "Platform/ClassLibrary/Format.h"

using namespace quorax;
using namespace System::Security::Cryptography;
using ByteArray = SymmetricAlgorithm::ByteArray;

namespace System::Security::Cryptography
{
    // One direction of AES with a fixed key, IV, mode and padding.
    class AesTransform final : public Object
    {
        QUORAX_CLASS(AesTransform, "System.Security.Cryptography", "AesTransform", Object, ICryptoTransform)

    public:
        AesTransform(ByteArray key, ByteArray iv, CipherMode mode, PaddingMode padding, bool encrypt);
        int32_t get_InputBlockSize() { return 16; }
        int32_t get_OutputBlockSize() { return 16; }
        ByteArray TransformFinalBlock(ByteArray inputBuffer, int32_t inputOffset, int32_t inputCount);
        void Dispose() {}

    private:
        ByteArray m_Key;
        ByteArray m_IV;
        CipherMode m_Mode;
        PaddingMode m_Padding;
        bool m_Encrypt;
    };
}

namespace
{
    constexpr const char* kCorlib = "mscorlib.dll";

    [[noreturn]] void Raise(const char* message)
    {
        Throw(New<CryptographicException>(Ref<System::String>(QuoraxStringNew(message))));
    }

    ByteArray Copy(const ByteArray& bytes)
    {
        ByteArray copy = quorax::Array<uint8_t>::New(bytes->get_Length());
        if (bytes->get_Length() > 0)
            __builtin_memcpy(copy->data(), bytes->data(), (size_t)bytes->get_Length());
        return copy;
    }

    ByteArray Random(int32_t count)
    {
        ByteArray bytes = quorax::Array<uint8_t>::New(count);
        if (RAND_bytes(bytes->data(), count) != 1)
            Raise("The random number generator failed.");
        return bytes;
    }

    bool ValidKeyLength(int32_t bytes) { return bytes == 16 || bytes == 24 || bytes == 32; }

    const EVP_CIPHER* CipherOf(int32_t keyBytes, CipherMode mode)
    {
        if (mode == CipherMode::CBC)
            return keyBytes == 16 ? EVP_aes_128_cbc() : keyBytes == 24 ? EVP_aes_192_cbc() : EVP_aes_256_cbc();
        return keyBytes == 16 ? EVP_aes_128_ecb() : keyBytes == 24 ? EVP_aes_192_ecb() : EVP_aes_256_ecb();
    }

    void CheckKeyAndIV(const ByteArray& key, const ByteArray& iv, CipherMode mode)
    {
        if (key.Get() == nullptr)
            ThrowArgumentNull("rgbKey");
        if (!ValidKeyLength(key->get_Length()))
            Raise("Specified key is not a valid size for this algorithm.");
        if (mode == CipherMode::CBC && (iv.Get() == nullptr || iv->get_Length() != 16))
            Raise("Specified initialization vector (IV) does not match the block size for this algorithm.");
    }
}

// [SECTION] CryptographicException
CryptographicException::CryptographicException() : CryptographicException(QUORAX_STR("Error occurred during a cryptographic operation.")) {}
CryptographicException::CryptographicException(Ref<String> message) : SystemException(message) { set_HResult((int32_t)0x80131430u); }

// [SECTION] SymmetricAlgorithm
SymmetricAlgorithm::SymmetricAlgorithm()
{
    m_KeySize = 256;
    m_Mode = CipherMode::CBC;
    m_Padding = PaddingMode::PKCS7;
}

ByteArray SymmetricAlgorithm::get_Key()
{
    if (m_Key.Get() == nullptr)
        m_Key = Random(m_KeySize / 8);
    return Copy(m_Key);
}

void SymmetricAlgorithm::set_Key(ByteArray value)
{
    if (value.Get() == nullptr)
        ThrowArgumentNull("value");
    if (!ValidKeyLength(value->get_Length()))
        Raise("Specified key is not a valid size for this algorithm.");
    m_Key = Copy(value);
    m_KeySize = value->get_Length() * 8;
}

ByteArray SymmetricAlgorithm::get_IV()
{
    if (m_IV.Get() == nullptr)
        m_IV = Random(16);
    return Copy(m_IV);
}

void SymmetricAlgorithm::set_IV(ByteArray value)
{
    if (value.Get() == nullptr)
        ThrowArgumentNull("value");
    if (value->get_Length() != 16)
        Raise("Specified initialization vector (IV) does not match the block size for this algorithm.");
    m_IV = Copy(value);
}

void SymmetricAlgorithm::set_Mode(CipherMode value)
{
    if (value != CipherMode::CBC && value != CipherMode::ECB)
        Raise("Specified cipher mode is not valid for this algorithm.");
    m_Mode = value;
}

void SymmetricAlgorithm::set_Padding(PaddingMode value)
{
    if (value != PaddingMode::PKCS7 && value != PaddingMode::None)
        Raise("Specified padding mode is not valid for this algorithm.");
    m_Padding = value;
}

Ref<ICryptoTransform> SymmetricAlgorithm::CreateEncryptor() { return CreateEncryptor(get_Key(), get_IV()); }
Ref<ICryptoTransform> SymmetricAlgorithm::CreateDecryptor() { return CreateDecryptor(get_Key(), get_IV()); }

void SymmetricAlgorithm::Clear()
{
    if (m_Key.Get() != nullptr)
        __builtin_memset(m_Key->data(), 0, (size_t)m_Key->get_Length());
    m_Key = nullptr;
    m_IV = nullptr;
}

Ref<Aes> Aes::Create() { return New<AesCryptoServiceProvider>(); }

Ref<ICryptoTransform> AesCryptoServiceProvider::CreateEncryptor(ByteArray rgbKey, ByteArray rgbIV)
{
    CheckKeyAndIV(rgbKey, rgbIV, m_Mode);
    return New<AesTransform>(Copy(rgbKey), rgbIV.Get() != nullptr ? Copy(rgbIV) : ByteArray(), m_Mode, m_Padding, true);
}

Ref<ICryptoTransform> AesCryptoServiceProvider::CreateDecryptor(ByteArray rgbKey, ByteArray rgbIV)
{
    CheckKeyAndIV(rgbKey, rgbIV, m_Mode);
    return New<AesTransform>(Copy(rgbKey), rgbIV.Get() != nullptr ? Copy(rgbIV) : ByteArray(), m_Mode, m_Padding, false);
}

// [SECTION] The transform
AesTransform::AesTransform(ByteArray key, ByteArray iv, CipherMode mode, PaddingMode padding, bool encrypt)
{
    m_Key = key;
    m_IV = iv;
    m_Mode = mode;
    m_Padding = padding;
    m_Encrypt = encrypt;
}

ByteArray AesTransform::TransformFinalBlock(ByteArray inputBuffer, int32_t inputOffset, int32_t inputCount)
{
    if (inputBuffer.Get() == nullptr)
        ThrowArgumentNull("inputBuffer");
    if (inputOffset < 0 || inputCount < 0 || inputOffset > inputBuffer->get_Length() - inputCount)
        System::detail::ThrowArgumentOutOfRange("inputOffset", "Value was invalid.");
    const bool padded = m_Padding == PaddingMode::PKCS7;
    if ((!m_Encrypt || !padded) && inputCount % 16 != 0)
        Raise("The input data is not a complete block.");
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    if (context == nullptr)
        System::detail::ThrowOutOfMemory();
    // At most one block more than the input (encryption adds the padding).
    static const uint8_t kNothing = 0;
    ByteArray output = quorax::Array<uint8_t>::New(inputCount + 16);
    int written = 0, tail = 0;
    bool ok = EVP_CipherInit_ex(context, CipherOf(m_Key->get_Length(), m_Mode), nullptr, m_Key->data(),
                                m_Mode == CipherMode::CBC ? m_IV->data() : nullptr, m_Encrypt ? 1 : 0) == 1;
    ok = ok && EVP_CIPHER_CTX_set_padding(context, padded ? 1 : 0) == 1;
    ok = ok && EVP_CipherUpdate(context, output->data(), &written, inputCount > 0 ? inputBuffer->data() + inputOffset : &kNothing, inputCount) == 1;
    const bool finished = ok && EVP_CipherFinal_ex(context, output->data() + written, &tail) == 1;
    EVP_CIPHER_CTX_free(context);
    if (!ok)
        Raise("Error occurred during a cryptographic operation.");
    if (!finished)
        Raise(m_Encrypt ? "The input data is not a complete block." : "Padding is invalid and cannot be removed.");
    const int32_t total = written + tail;
    if (total == output->get_Length())
        return output;
    ByteArray exact = quorax::Array<uint8_t>::New(total);
    if (total > 0)
        __builtin_memcpy(exact->data(), output->data(), (size_t)total);
    return exact;
}

// [SECTION] Metadata
QUORAX_REGISTER(System::Security::Cryptography::CryptographicException, kCorlib) { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER_TYPE(System::Security::Cryptography::CipherMode, kCorlib);
QUORAX_REGISTER_TYPE(System::Security::Cryptography::PaddingMode, kCorlib);
QUORAX_REGISTER(System::Security::Cryptography::ICryptoTransform, kCorlib)
{
    QUORAX_METHOD(get_InputBlockSize);
    QUORAX_METHOD(get_OutputBlockSize);
    QUORAX_METHOD(TransformFinalBlock);
}
QUORAX_REGISTER(System::Security::Cryptography::SymmetricAlgorithm, kCorlib)
{
    QUORAX_FIELD(m_Key, QUORAX_PRIVATE);
    QUORAX_FIELD(m_IV, QUORAX_PRIVATE);
    QUORAX_FIELD(m_KeySize, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Mode, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Padding, QUORAX_PRIVATE);
    QUORAX_METHOD(get_Key);
    QUORAX_METHOD(set_Key);
    QUORAX_METHOD(get_IV);
    QUORAX_METHOD(set_IV);
    QUORAX_METHOD(get_Mode);
    QUORAX_METHOD(set_Mode);
    QUORAX_METHOD(get_Padding);
    QUORAX_METHOD(set_Padding);
    QUORAX_OVERLOAD(CreateEncryptor, Ref<ICryptoTransform>());
    QUORAX_OVERLOAD(CreateDecryptor, Ref<ICryptoTransform>());
    QUORAX_METHOD(Clear);
}
QUORAX_REGISTER(System::Security::Cryptography::Aes, kCorlib) { QUORAX_METHOD(Create); }
QUORAX_REGISTER(System::Security::Cryptography::AesCryptoServiceProvider, kCorlib) { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER(System::Security::Cryptography::AesTransform, kCorlib)
{
    QUORAX_FIELD(m_Key, QUORAX_PRIVATE);
    QUORAX_FIELD(m_IV, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Mode, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Padding, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Encrypt, QUORAX_PRIVATE);
}

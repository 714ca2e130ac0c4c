// [SECTION] AES and DES over OpenSSL's EVP ciphers; each transform runs one whole message.

#include "Platform/ClassLibrary/Aes.h"
#include "Platform/ClassLibrary/CorlibName.h"

#include <openssl/evp.h>
#include <openssl/provider.h>
#include <openssl/rand.h>

#include <mutex>

#include "Platform/ClassLibrary/Format.h"

using namespace quorax;
using namespace System::Security::Cryptography;
using ByteArray = SymmetricAlgorithm::ByteArray;

namespace System::Security::Cryptography
{
    // One direction of AES or DES with a fixed key, IV, mode and padding.
    class SymmetricTransform final : public Object
    {
        QUORAX_CLASS(SymmetricTransform, "System.Security.Cryptography", "SymmetricTransform", Object, ICryptoTransform)

    public:
        SymmetricTransform(ByteArray key, ByteArray iv, CipherMode mode, PaddingMode padding, bool encrypt, bool des);
        // In bytes. AES has a 16-byte block whatever its key length.
        int32_t get_InputBlockSize() { return m_Des ? 8 : 16; }
        int32_t get_OutputBlockSize() { return m_Des ? 8 : 16; }
        ByteArray TransformFinalBlock(ByteArray inputBuffer, int32_t inputOffset, int32_t inputCount);
        // Nothing to release: the OpenSSL context lives only inside one TransformFinalBlock call.
        void Dispose() {}

    private:
        ByteArray m_Key;
        // May be null in ECB mode, which does not read it; CheckKeyAndIV makes sure it is there
        // for CBC.
        ByteArray m_IV;
        CipherMode m_Mode;
        PaddingMode m_Padding;
        bool m_Encrypt;
        bool m_Des;
    };
}

namespace
{
    // Does not return, so callers go on after it as if the checked condition held.
    [[noreturn]] void Raise(const char* message)
    {
        Throw(New<CryptographicException>(Ref<System::String>(QuoraxStringNew(message))));
    }

    // The caller must have ruled out null, since the length is read at once. An empty array gives
    // a new empty array.
    ByteArray Copy(const ByteArray& bytes)
    {
        ByteArray copy = quorax::Array<uint8_t>::New(bytes->get_Length());
        if (bytes->get_Length() > 0)
            __builtin_memcpy(copy->data(), bytes->data(), (size_t)bytes->get_Length());
        return copy;
    }

    // RAND_bytes reports success only with 1; on any other result the bytes are dropped and an
    // exception raised, so a key or IV is never made from a failed draw.
    ByteArray Random(int32_t count)
    {
        ByteArray bytes = quorax::Array<uint8_t>::New(count);
        if (RAND_bytes(bytes->data(), count) != 1)
            Raise("The random number generator failed.");
        return bytes;
    }

    // DES lives in OpenSSL's legacy provider; it is loaded into a library context of our
    // own, once, so nothing else in the process gets the legacy algorithms.
    struct DesCiphers
    {
        // Both pointers stay null if the providers cannot be loaded; TransformFinalBlock turns
        // that into an exception.
        EVP_CIPHER* cbc = nullptr;
        EVP_CIPHER* ecb = nullptr;
    };

    const DesCiphers& Des()
    {
        static DesCiphers ciphers;
        static std::once_flag once;
        // Threads that ask at the same time wait for one load. The early return counts as done for
        // call_once, so a failed load is not tried again in this process.
        std::call_once(once, [] {
            OSSL_LIB_CTX* context = OSSL_LIB_CTX_new();
            // Once a provider is loaded explicitly, OpenSSL no longer adds the default one to that
            // context by itself, so both are named.
            if (context == nullptr || OSSL_PROVIDER_load(context, "legacy") == nullptr || OSSL_PROVIDER_load(context, "default") == nullptr)
                return;
            ciphers.cbc = EVP_CIPHER_fetch(context, "DES-CBC", nullptr);
            ciphers.ecb = EVP_CIPHER_fetch(context, "DES-ECB", nullptr);
        });
        return ciphers;
    }

    // Relies on earlier checks: every mode other than CBC is taken as ECB, and every AES key
    // length other than 16 or 24 as 32 bytes. The result can be null only for DES.
    const EVP_CIPHER* CipherOf(int32_t keyBytes, CipherMode mode, bool des)
    {
        if (des)
            return mode == CipherMode::CBC ? Des().cbc : Des().ecb;
        if (mode == CipherMode::CBC)
            return keyBytes == 16 ? EVP_aes_128_cbc() : keyBytes == 24 ? EVP_aes_192_cbc() : EVP_aes_256_cbc();
        return keyBytes == 16 ? EVP_aes_128_ecb() : keyBytes == 24 ? EVP_aes_192_ecb() : EVP_aes_256_ecb();
    }

    void CheckKeyAndIV(const ByteArray& key, const ByteArray& iv, CipherMode mode, int32_t keyBytes, int32_t blockBytes);

    // A transform with copies of the key and IV; des: 8-byte key and block, else AES.
    Ref<ICryptoTransform> MakeTransform(const ByteArray& key, const ByteArray& iv, CipherMode mode, PaddingMode padding, bool encrypt, bool des)
    {
        // The check must come before the copies, because Copy does not test for null. For AES the
        // 16 passed as keyBytes only means "not DES"; 24-byte and 32-byte keys pass as well.
        CheckKeyAndIV(key, iv, mode, des ? 8 : 16, des ? 8 : 16);
        return New<SymmetricTransform>(Copy(key), iv.Get() != nullptr ? Copy(iv) : ByteArray(), mode, padding, encrypt, des);
    }

    void CheckKeyAndIV(const ByteArray& key, const ByteArray& iv, CipherMode mode, int32_t keyBytes, int32_t blockBytes)
    {
        if (key.Get() == nullptr)
            ThrowArgumentNull("rgbKey");
        // A keyBytes of 8 selects the DES rule, exactly 8 bytes; any other value selects the three
        // AES lengths.
        if (keyBytes == 8 ? key->get_Length() != 8 : !(key->get_Length() == 16 || key->get_Length() == 24 || key->get_Length() == 32))
            Raise("Specified key is not a valid size for this algorithm.");
        // Only CBC chains from an IV, so in ECB a null IV or one of any length is accepted.
        if (mode == CipherMode::CBC && (iv.Get() == nullptr || iv->get_Length() != blockBytes))
            Raise("Specified initialization vector (IV) does not match the block size for this algorithm.");
    }
}

// [SECTION] CryptographicException
CryptographicException::CryptographicException() : CryptographicException(QUORAX_STR("Error occurred during a cryptographic operation.")) {}
// The code is above the largest int32_t, so it is written unsigned and cast.
CryptographicException::CryptographicException(Ref<String> message) : SystemException(message) { set_HResult((int32_t)0x80131430u); }

// [SECTION] SymmetricAlgorithm
SymmetricAlgorithm::SymmetricAlgorithm()
{
    // Sizes are in bits: a random key has 256 / 8 = 32 bytes and a random IV 128 / 8 = 16. A
    // derived constructor may replace these, as the one of DES does.
    m_KeySize = 256;
    m_BlockSize = 128;
    m_Mode = CipherMode::CBC;
    m_Padding = PaddingMode::PKCS7;
}

ByteArray SymmetricAlgorithm::get_Key()
{
    // The random key is stored before it is handed out, so later calls and the transforms made
    // from this object all use the same one.
    if (m_Key.Get() == nullptr)
        m_Key = Random(m_KeySize / 8);
    return Copy(m_Key);
}

void SymmetricAlgorithm::set_Key(ByteArray value)
{
    if (value.Get() == nullptr)
        ThrowArgumentNull("value");
    // A virtual call: the base accepts 16, 24 or 32 bytes, DES only 8.
    if (!IsLegalKeyLength(value->get_Length()))
        Raise("Specified key is not a valid size for this algorithm.");
    m_Key = Copy(value);
    // Keeps the size in step with the key: 24 bytes make it 192 bits.
    m_KeySize = value->get_Length() * 8;
}

void SymmetricAlgorithm::set_KeySize(int32_t value)
{
    // The remainder test is needed because the division rounds down: 129 / 8 is 16 and would pass
    // as a legal length.
    if (value <= 0 || value % 8 != 0 || !IsLegalKeyLength(value / 8))
        Raise("Specified key is not a valid size for this algorithm.");
    // Setting the current size again keeps the key.
    if (value != m_KeySize)
        m_Key = nullptr;
    m_KeySize = value;
}

ByteArray SymmetricAlgorithm::get_IV()
{
    if (m_IV.Get() == nullptr)
        m_IV = Random(m_BlockSize / 8);
    return Copy(m_IV);
}

void SymmetricAlgorithm::set_IV(ByteArray value)
{
    if (value.Get() == nullptr)
        ThrowArgumentNull("value");
    if (value->get_Length() != m_BlockSize / 8)
        Raise("Specified initialization vector (IV) does not match the block size for this algorithm.");
    m_IV = Copy(value);
}

void SymmetricAlgorithm::set_Mode(CipherMode value)
{
    // The enum has more modes, but CipherOf knows only these two and would treat another as ECB.
    if (value != CipherMode::CBC && value != CipherMode::ECB)
        Raise("Specified cipher mode is not valid for this algorithm.");
    m_Mode = value;
}

void SymmetricAlgorithm::set_Padding(PaddingMode value)
{
    // The transform treats everything except PKCS7 as no padding, so other values are refused
    // here.
    if (value != PaddingMode::PKCS7 && value != PaddingMode::None)
        Raise("Specified padding mode is not valid for this algorithm.");
    m_Padding = value;
}

bool SymmetricAlgorithm::IsLegalKeyLength(int32_t bytes) { return bytes == 16 || bytes == 24 || bytes == 32; }

// The IV is asked for in ECB mode too, and made at random if it was not set. Since both values are
// stored, a decryptor made afterwards from the same object matches this encryptor.
Ref<ICryptoTransform> SymmetricAlgorithm::CreateEncryptor() { return CreateEncryptor(get_Key(), get_IV()); }
Ref<ICryptoTransform> SymmetricAlgorithm::CreateDecryptor() { return CreateDecryptor(get_Key(), get_IV()); }

void SymmetricAlgorithm::Clear()
{
    // Overwrites the object's own key array before letting go of it. Copies handed out by get_Key
    // and those held by existing transforms are separate arrays and keep their bytes.
    if (m_Key.Get() != nullptr)
        __builtin_memset(m_Key->data(), 0, (size_t)m_Key->get_Length());
    m_Key = nullptr;
    m_IV = nullptr;
}

Ref<Aes> Aes::Create() { return New<AesCryptoServiceProvider>(); }

Ref<ICryptoTransform> AesCryptoServiceProvider::CreateEncryptor(ByteArray rgbKey, ByteArray rgbIV)
{
    // The last two arguments are encrypt and des. Mode and padding are passed by value, so
    // changing them later does not affect a transform already made.
    return MakeTransform(rgbKey, rgbIV, m_Mode, m_Padding, true, false);
}

Ref<ICryptoTransform> AesCryptoServiceProvider::CreateDecryptor(ByteArray rgbKey, ByteArray rgbIV)
{
    return MakeTransform(rgbKey, rgbIV, m_Mode, m_Padding, false, false);
}

// [SECTION] DES
DES::DES()
{
    // Runs after the base constructor and replaces its AES sizes, so random keys and IVs have 64 /
    // 8 = 8 bytes. CBC and PKCS7 stay as the base set them.
    m_KeySize = 64;
    m_BlockSize = 64;
}

Ref<DES> DES::Create() { return New<DESCryptoServiceProvider>(); }

Ref<ICryptoTransform> DESCryptoServiceProvider::CreateEncryptor(ByteArray rgbKey, ByteArray rgbIV)
{
    return MakeTransform(rgbKey, rgbIV, m_Mode, m_Padding, true, true);
}

Ref<ICryptoTransform> DESCryptoServiceProvider::CreateDecryptor(ByteArray rgbKey, ByteArray rgbIV)
{
    return MakeTransform(rgbKey, rgbIV, m_Mode, m_Padding, false, true);
}

// [SECTION] The transform
SymmetricTransform::SymmetricTransform(ByteArray key, ByteArray iv, CipherMode mode, PaddingMode padding, bool encrypt, bool des)
{
    // Keeps the references as given; MakeTransform passes copies, so later changes to the caller's
    // arrays do not reach the transform.
    m_Key = key;
    m_IV = iv;
    m_Mode = mode;
    m_Padding = padding;
    m_Encrypt = encrypt;
    m_Des = des;
}

// Builds a new OpenSSL context from the stored key and IV on each call and keeps nothing from it,
// so a transform can be used again and every message starts from the same IV.
ByteArray SymmetricTransform::TransformFinalBlock(ByteArray inputBuffer, int32_t inputOffset, int32_t inputCount)
{
    if (inputBuffer.Get() == nullptr)
        ThrowArgumentNull("inputBuffer");
    // Written as a subtraction so that offset plus count cannot overflow. With length 10, offset 8
    // and count 4, the test 8 > 6 refuses the range.
    if (inputOffset < 0 || inputCount < 0 || inputOffset > inputBuffer->get_Length() - inputCount)
        System::detail::ThrowArgumentOutOfRange("inputOffset", "Value was invalid.");
    const bool padded = m_Padding == PaddingMode::PKCS7;
    const int32_t block = get_InputBlockSize();
    // Only encryption with padding can fill up a partial block. For AES, 20 bytes are refused when
    // decrypting or when padding is off.
    if ((!m_Encrypt || !padded) && inputCount % block != 0)
        Raise("The input data is not a complete block.");
    const EVP_CIPHER* cipher = CipherOf(m_Key->get_Length(), m_Mode, m_Des);
    // Tested before the context is created, so there is nothing to free when this raises.
    if (cipher == nullptr)
        Raise("The cipher is not available.");
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    if (context == nullptr)
        System::detail::ThrowOutOfMemory();
    // At most one block more than the input (encryption adds the padding).
    static const uint8_t kNothing = 0;
    // Encrypting 20 bytes with AES and padding reserves 36 and yields 32; 32 bytes reserve 48 and
    // fill them all, since PKCS#7 adds a whole block to a complete message.
    ByteArray output = quorax::Array<uint8_t>::New(inputCount + block);
    int written = 0, tail = 0;
    bool ok = EVP_CipherInit_ex(context, cipher, nullptr, m_Key->data(),
                                m_Mode == CipherMode::CBC ? m_IV->data() : nullptr, m_Encrypt ? 1 : 0) == 1;
    ok = ok && EVP_CIPHER_CTX_set_padding(context, padded ? 1 : 0) == 1;
    // Each step runs only if the ones before it succeeded. For an empty input kNothing supplies a
    // valid address, and no byte is read from it.
    ok = ok && EVP_CipherUpdate(context, output->data(), &written, inputCount > 0 ? inputBuffer->data() + inputOffset : &kNothing, inputCount) == 1;
    // Writes the last block, with the padding added or checked and removed. Its result is kept
    // apart from ok so that bad padding gets a message of its own.
    const bool finished = ok && EVP_CipherFinal_ex(context, output->data() + written, &tail) == 1;
    // Freed before either result is looked at, because Raise would skip a later release.
    EVP_CIPHER_CTX_free(context);
    if (!ok)
        Raise("Error occurred during a cryptographic operation.");
    if (!finished)
        Raise(m_Encrypt ? "The input data is not a complete block." : "Padding is invalid and cannot be removed.");
    const int32_t total = written + tail;
    if (total == output->get_Length())
        return output;
    // The managed array's length is what the caller sees, so unused room is cut off. Decrypting a
    // block that holds only padding gives an empty array.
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
    QUORAX_FIELD(m_BlockSize, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Mode, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Padding, QUORAX_PRIVATE);
    QUORAX_METHOD(get_Key);
    QUORAX_METHOD(set_Key);
    QUORAX_METHOD(get_IV);
    QUORAX_METHOD(set_IV);
    QUORAX_METHOD(get_KeySize);
    QUORAX_METHOD(set_KeySize);
    QUORAX_METHOD(get_Mode);
    QUORAX_METHOD(set_Mode);
    QUORAX_METHOD(get_Padding);
    QUORAX_METHOD(set_Padding);
    // The signature picks the overload without arguments; the one taking a key and IV is not
    // registered here.
    QUORAX_OVERLOAD(CreateEncryptor, Ref<ICryptoTransform>());
    QUORAX_OVERLOAD(CreateDecryptor, Ref<ICryptoTransform>());
    QUORAX_METHOD(Clear);
}
QUORAX_REGISTER(System::Security::Cryptography::Aes, kCorlib) { QUORAX_METHOD(Create); }
QUORAX_REGISTER(System::Security::Cryptography::AesCryptoServiceProvider, kCorlib) { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER(System::Security::Cryptography::DES, kCorlib) { QUORAX_METHOD(Create); }
QUORAX_REGISTER(System::Security::Cryptography::DESCryptoServiceProvider, kCorlib) { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER(System::Security::Cryptography::SymmetricTransform, kCorlib)
{
    QUORAX_FIELD(m_Key, QUORAX_PRIVATE);
    QUORAX_FIELD(m_IV, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Mode, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Padding, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Encrypt, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Des, QUORAX_PRIVATE);
}

// AES: the published CBC and ECB test vectors, PKCS#7 padding, and the errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ClassLibrary/Aes.h"
#include "Platform/Quorax/Tests/QuoraxTestSupport.h"

namespace aes_tests
{

using namespace quorax;
using namespace quorax_test;
using namespace System::Security::Cryptography;
using Bytes = Ref<quorax::Array<uint8_t>>;

namespace
{
    // Takes two digits per byte, so "0011" gives the two bytes 0x00 and 0x11. An odd last digit is
    // dropped by the division, and a pair that does not start with a hex digit makes std::stoi
    // throw.
    Bytes Hex(const char* hex)
    {
        const size_t n = strlen(hex) / 2;
        Bytes b = quorax::Array<uint8_t>::New((int32_t)n);
        for (size_t i = 0; i < n; ++i)
            b->data()[i] = (uint8_t)std::stoi(std::string(hex + 2 * i, 2), nullptr, 16);
        return b;
    }
    std::string HexOf(const Bytes& b)
    {
        static const char* digits = "0123456789abcdef";
        std::string s;
        for (uint8_t v : *b)
        {
            // High half first, in lower case: 0x7b becomes "7b". The expected vectors are spelled
            // the same way, so the strings compare directly.
            s += digits[v >> 4];
            s += digits[v & 15];
        }
        return s;
    }
    // Sends the whole input through one final call, so padding is added or removed inside it.
    // Callers pass a newly created transform each time, which keeps chaining state from one
    // message out of the next.
    Bytes Transform(const Ref<ICryptoTransform>& t, const Bytes& input) { return t->TransformFinalBlock(input, 0, input->get_Length()); }

    // True only when the body raises a CryptographicException. No exception, or a wrapped one of
    // another type, gives false; an exception that is not a QuoraxExceptionWrapper passes through
    // to the caller.
    bool RaisesCrypto(const std::function<void()>& body)
    {
        try
        {
            body();
        }
        catch (const QuoraxExceptionWrapper& w)
        {
            return As<CryptographicException>(w.Exception()).Get() != nullptr;
        }
        return false;
    }

    // NIST SP 800-38A, F.2.1 and F.1.1 (first two blocks), without padding.
    TEST(AesTest, PublishedVectorsEncryptAndDecrypt)
    {
        const char* plain = "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51";
        Ref<Aes> aes = Aes::Create();
        aes->set_Key(Hex("2b7e151628aed2a6abf7158809cf4f3c"));
        aes->set_IV(Hex("000102030405060708090a0b0c0d0e0f"));
        // The input is exactly two blocks. With PKCS#7 a third block would follow and the result
        // would no longer equal the published 64 digits.
        aes->set_Padding(PaddingMode::None);
        // The mode has not been set yet, so this pins CBC as the default, which the first vector
        // depends on.
        EXPECT_EQ(aes->get_Mode(), CipherMode::CBC);
        const Bytes sealed = Transform(aes->CreateEncryptor(), Hex(plain));
        EXPECT_EQ(HexOf(sealed), "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2");
        EXPECT_EQ(HexOf(Transform(aes->CreateDecryptor(), sealed)), plain);
        // Key and padding stay as set; only an encryptor created after this line works in ECB.
        aes->set_Mode(CipherMode::ECB);
        EXPECT_EQ(HexOf(Transform(aes->CreateEncryptor(), Hex(plain))), "3ad77bb40d7a3660a89ecaf32466ef97f5d3d58503b9699de785895a96fdbaaf");
    }

    // FIPS-197, appendix C.1: one block under ECB.
    TEST(AesTest, TheFipsExampleBlockUnderEcb)
    {
        Ref<Aes> aes = Aes::Create();
        aes->set_Mode(CipherMode::ECB);
        aes->set_Padding(PaddingMode::None);
        // No IV is set because ECB does not use one.
        aes->set_Key(Hex("000102030405060708090a0b0c0d0e0f"));
        const Bytes sealed = Transform(aes->CreateEncryptor(), Hex("00112233445566778899aabbccddeeff"));
        EXPECT_EQ(HexOf(sealed), "69c4e0d86a7b0430d8cdb78070b4c55a");
        EXPECT_EQ(HexOf(Transform(aes->CreateDecryptor(), sealed)), "00112233445566778899aabbccddeeff");
    }

    // The parameter is the length of the plaintext in bytes.
    class AesPaddingTest : public ::testing::TestWithParam<int32_t> {};
    TEST_P(AesPaddingTest, Pkcs7PadsToTheNextBlockAndRoundTrips)
    {
        const int32_t size = GetParam();
        Ref<Aes> aes = Aes::Create();
        // 64 digits make a 32-byte key, so this test runs AES-256, while the vectors above use
        // 16-byte keys.
        aes->set_Key(Hex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f"));
        aes->set_IV(Hex("0f0e0d0c0b0a09080706050403020100"));
        Bytes plain = quorax::Array<uint8_t>::New(size);
        // The product wraps at 256 (i = 9 gives 279, stored as 23), so neighbouring bytes differ
        // and a shifted or lost byte shows.
        for (int32_t i = 0; i < size; ++i)
            plain->data()[i] = (uint8_t)(i * 31);
        const Bytes sealed = Transform(aes->CreateEncryptor(), plain);
        // PKCS#7 adds between 1 and 16 bytes, so a full last block still gains another: 0 and 15
        // give 16, 16 gives 32, and 1000 gives (62 + 1) * 16 = 1008.
        EXPECT_EQ(sealed->get_Length(), (size / 16 + 1) * 16);
        EXPECT_EQ(HexOf(Transform(aes->CreateDecryptor(), sealed)), HexOf(plain));
    }
    INSTANTIATE_TEST_SUITE_P(Sizes, AesPaddingTest, ::testing::Values(0, 1, 15, 16, 17, 1000));

    TEST(AesTest, DamagedInputAndBadSizesRaiseCryptographicException)
    {
        Ref<Aes> aes = Aes::Create();
        aes->set_Key(Hex("2b7e151628aed2a6abf7158809cf4f3c"));
        aes->set_IV(Hex("000102030405060708090a0b0c0d0e0f"));
        Bytes sealed = Transform(aes->CreateEncryptor(), Hex("00112233"));
        // Key and IV are fixed, so the block decrypts to the same garbage on every run. Under a
        // random key, garbage could now and then end in valid padding and the test would fail by
        // chance.
        sealed->data()[15] ^= 0x55;  // the padding no longer reads
        EXPECT_TRUE(RaisesCrypto([&] { Transform(aes->CreateDecryptor(), sealed); }));
        EXPECT_TRUE(RaisesCrypto([&] { Transform(aes->CreateDecryptor(), Hex("0011")); }));  // not a whole block
        // From here on the setters themselves must raise, without waiting for a transform to be
        // created.
        EXPECT_TRUE(RaisesCrypto([&] { aes->set_Key(Hex("0011")); }));
        EXPECT_TRUE(RaisesCrypto([&] { aes->set_IV(Hex("0011")); }));
        EXPECT_TRUE(RaisesCrypto([&] { aes->set_Mode(CipherMode::CFB); }));
        EXPECT_TRUE(RaisesCrypto([&] { aes->set_Padding(PaddingMode::Zeros); }));
    }

    TEST(AesTest, AKeyNeverSetIsMadeAtRandomOnce)
    {
        Ref<Aes> aes = Aes::Create();
        const Bytes key = aes->get_Key();
        EXPECT_EQ(key->get_Length(), 32);
        EXPECT_EQ(HexOf(aes->get_Key()), HexOf(key));
        EXPECT_EQ(aes->get_IV()->get_Length(), 16);
        // Neither key nor IV was set by the test, so the round trip works only if both transforms
        // get the same generated values.
        EXPECT_EQ(HexOf(Transform(aes->CreateDecryptor(), Transform(aes->CreateEncryptor(), Hex("abcdef")))), "abcdef");
        // Another key size forgets the key; the next one is made at random in that size.
        aes->set_KeySize(128);
        EXPECT_EQ(aes->get_KeySize(), 128);
        const Bytes shorter = aes->get_Key();
        EXPECT_EQ(shorter->get_Length(), 16);
        // Compares with the first 16 bytes of the old key, so merely cutting the old key short
        // would fail here.
        EXPECT_NE(HexOf(shorter), HexOf(key).substr(0, 32));
        EXPECT_TRUE(RaisesCrypto([&] { aes->set_KeySize(100); }));
        // The refused size of 100 must leave the earlier size in force.
        EXPECT_EQ(aes->get_KeySize(), 128);
    }

    // FIPS 81's CBC example, then PKCS#7 padding and the DES errors.
    TEST(DesTest, PublishedVectorPaddingAndErrors)
    {
        Ref<DES> des = DES::Create();
        EXPECT_EQ(64, des->get_BlockSize());
        des->set_Key(Hex("0123456789abcdef"));
        des->set_IV(Hex("1234567890abcdef"));
        des->set_Padding(PaddingMode::None);
        // 24 bytes are three whole 8-byte DES blocks, so the vector can run without padding.
        const char* plain = "4e6f77206973207468652074696d6520666f7220616c6c20";  // "Now is the time for all "
        const Bytes sealed = Transform(des->CreateEncryptor(), Hex(plain));
        EXPECT_EQ("e5c7cdde872bf27c43e934008c389c0f683788499a7c05f6", HexOf(sealed));
        EXPECT_EQ(plain, HexOf(Transform(des->CreateDecryptor(), sealed)));

        des->set_Padding(PaddingMode::PKCS7);
        const Bytes padded = Transform(des->CreateEncryptor(), Hex("01020304"));
        EXPECT_EQ(8, padded->get_Length());
        EXPECT_EQ("01020304", HexOf(Transform(des->CreateDecryptor(), padded)));
        // 16 bytes would suit AES, but a DES key and IV are 8 bytes each.
        EXPECT_TRUE(RaisesCrypto([&] { des->set_Key(Hex("0123456789abcdef0123456789abcdef")); }));
        EXPECT_TRUE(RaisesCrypto([&] { des->set_IV(Hex("000102030405060708090a0b0c0d0e0f")); }));
        EXPECT_TRUE(RaisesCrypto([&] { Transform(des->CreateDecryptor(), Hex("0102030405060708")); }));  // bad padding
        EXPECT_TRUE(RaisesCrypto([&] { Transform(des->CreateDecryptor(), Hex("0102")); }));              // cut block
    }
}

}  // namespace aes_tests

// The game's data helpers: range lookups, the credential cipher, length prefixes, bytes to
// text, records to bytes and back, and the number helpers.
#include "Game/Tests/GameTestSupport.h"

#include <string>
#include <vector>

#include "Game/Common/GameUtil.h"
#include "Game/Common/debug/LevelLog.h"
#include "Platform/ClassLibrary/Aes.h"
#include "Platform/ClassLibrary/Convert.h"
#include "Platform/ClassLibrary/InteropServices/Marshal.h"

namespace game_util_tests
{

using namespace game_test;
using game::GameUtil;

namespace game_util_test
{
    // Mixes field sizes so that its native form needs padding: seat takes bytes 0 to 3, flags byte
    // 4, the four tiles bytes 6 to 13 and score bytes 16 to 19.
    struct SeatRecord
    {
        QUORAX_STRUCT(SeatRecord, "", "GameUtilSeatRecord")
        int32_t seat;
        uint8_t flags;
        // In memory this is a reference to a separate array, so the struct cannot simply be copied
        // byte for byte; the attribute given at registration says how it is laid out natively.
        Ref<Array<int16_t>> tiles;
        float score;
    };
}
QUORAX_REGISTER(game_util_test::SeatRecord, "GameTests.dll")
{
    QUORAX_FIELD(seat);
    QUORAX_FIELD(flags);
    // Places four elements inline in the native record. The count is part of the size the
    // round-trip test expects: four elements of two bytes make 8 of its 20 bytes.
    QUORAX_FIELD(tiles, QUORAX_ATTRIBUTE(System::Runtime::InteropServices::MarshalAsAttribute,
                                         System::Runtime::InteropServices::UnmanagedType::ByValArray, 4));
    QUORAX_FIELD(score);
}

namespace
{
    using game_util_test::SeatRecord;

    Ref<System::String> S(const std::string& utf8) { return Ref<System::String>(QuoraxStringNew(utf8.c_str())); }
    using quorax_test::Utf8;
    // Builds a managed byte array from a literal list; its length is the number of values given,
    // zeros included.
    Ref<Array<uint8_t>> Bytes(std::initializer_list<uint8_t> values)
    {
        Ref<Array<uint8_t>> b = Array<uint8_t>::New((int32_t)values.size());
        int32_t i = 0;
        for (uint8_t v : values)
            b->at(i++) = v;
        return b;
    }

    class GameUtilTest : public GameTest
    {
    protected:
        void TearDown() override
        {
            // The key is static state of GameUtil. Clearing it lets the cipher test begin without
            // a key, whichever test ran before it.
            GameUtil::SetCipherKeyText(nullptr);
            GameTest::TearDown();
        }
    };

    TEST_F(GameUtilTest, RangesAndNames)
    {
        // A hundred thresholds bound 99 ranges. Range i + 1 runs from threshold i up to one below
        // threshold i + 1, and the loop probes both ends of every range.
        const Ref<Array<int32_t>> t = GameUtil::get_RangeThresholds();
        ASSERT_EQ(100, t->get_Length());
        for (int32_t i = 0; i < 99; ++i)
        {
            // Fatal, because the lookups below depend on it: with equal or falling thresholds the
            // end of a range would lie before its start.
            ASSERT_LT(t->at(i), t->at(i + 1));
            EXPECT_EQ(i + 1, GameUtil::FindRangeIndex(t->at(i)));
            EXPECT_EQ(i + 1, GameUtil::FindRangeIndex(t->at(i + 1) - 1));
        }
        // The last threshold closes range 99 and belongs to none, so it answers 0, as does a value
        // just under the first.
        EXPECT_EQ(0, GameUtil::FindRangeIndex(t->at(99)));
        EXPECT_EQ(0, GameUtil::FindRangeIndex(t->at(0) - 1));
        // Index 13 is the first value of range 14, as ranges count from 1 and the array from 0.
        // The three probes fall in ranges with the factors 0.9, 0.95 and 0.98.
        EXPECT_EQ(90, GameUtil::ScaleByRange(100, t->at(13)));   // range 14
        EXPECT_EQ(95, GameUtil::ScaleByRange(100, t->at(18)));   // range 19
        EXPECT_EQ(98, GameUtil::ScaleByRange(100, t->at(19)));   // range 20
        EXPECT_EQ(90, GameUtil::ScaleByRange(100, t->at(99)));   // outside every range: 0, so 0.9
        EXPECT_EQ(30, GameUtil::get_Names()->get_Length());
        EXPECT_EQ(3, GameUtil::IndexOfName(GameUtil::get_Names()->at(3)));
        EXPECT_EQ(-1, GameUtil::IndexOfName(S("nobody")));
        // A null name is simply not found; it does not raise.
        EXPECT_EQ(-1, GameUtil::IndexOfName(nullptr));
    }

    TEST_F(GameUtilTest, TheCipherRoundTripsAndRefusesWhatItDidNotMake)
    {
        GameLogCapture log;
        EXPECT_EQ("", Utf8(GameUtil::EncryptText(S("secret"))));  // no key yet
        EXPECT_EQ(1u, log.Messages().size());
        // Decrypting without a key logs as well, which brings the running total to two.
        EXPECT_EQ("", Utf8(GameUtil::DecryptText(S("AAAAAAAAAAA="))));
        EXPECT_EQ(2u, log.Messages().size());

        // Four characters give eight bytes in UTF-16, the key size DES takes.
        GameUtil::SetCipherKeyText(S("k9#z"));
        // Chinese characters, a space and ASCII together, so the round trip would fail if the text
        // were narrowed to single bytes on the way.
        const Ref<System::String> sealed = GameUtil::EncryptText(S("口令 pass123"));
        EXPECT_NE("", Utf8(sealed));
        EXPECT_EQ("口令 pass123", Utf8(GameUtil::DecryptText(sealed)));
        EXPECT_EQ("", Utf8(GameUtil::EncryptText(S(""))));
        // Null and text that is not Base64 are answered without an exception, unlike the
        // well-formed block further down.
        EXPECT_EQ("", Utf8(GameUtil::DecryptText(nullptr)));
        EXPECT_EQ("", Utf8(GameUtil::DecryptText(S("not base64!"))));
        // The format: DES-CBC, key = IV = the UTF-16LE bytes of the key text.
        Ref<System::Security::Cryptography::DES> des = System::Security::Cryptography::DES::Create();
        Ref<Array<uint8_t>> key = Bytes({ 'k', 0, '9', 0, '#', 0, 'z', 0 });
        des->set_Key(key);
        des->set_IV(key);
        // Opens the sealed text with the library's own cipher and not with DecryptText. A change
        // made alike to both directions would still pass the round trip but fail here.
        Ref<Array<uint8_t>> raw = System::Convert::FromBase64String(sealed);
        Ref<Array<uint8_t>> plain = des->CreateDecryptor()->TransformFinalBlock(raw, 0, raw->get_Length());
        EXPECT_EQ(20, plain->get_Length());  // ten UTF-16 units
        // Eight bytes are one whole DES block in valid Base64, so the input passes the decoding
        // step and fails in the decryption itself. That exception reaches the caller.
        EXPECT_TRUE(Raises<System::Security::Cryptography::CryptographicException>(
            [] { GameUtil::DecryptText(System::Convert::ToBase64String(Bytes({ 1, 2, 3, 4, 5, 6, 7, 8 }))); }));
        // An unusable key text also displaces the one before it; the earlier key does not stay in
        // force.
        GameUtil::SetCipherKeyText(S("other"));  // not 4 characters: as no key
        EXPECT_EQ("", Utf8(GameUtil::EncryptText(S("x"))));
    }

    TEST_F(GameUtilTest, LengthPrefixesAndBytes)
    {
        // The prefix is one character whose code is the length of the text: "a b" becomes the
        // character 3 followed by three characters, four in all.
        const Ref<System::String> prefixed = GameUtil::PrefixLength(S("a b"));
        ASSERT_EQ(4, prefixed->get_Length());
        EXPECT_EQ(3, prefixed->Chars()[0]);
        EXPECT_EQ("a b", Utf8(GameUtil::StripLengthPrefix(prefixed)));
        EXPECT_EQ("abc", Utf8(GameUtil::StripLengthPrefix(S("abc"))));  // every character 47 or above
        EXPECT_EQ("", Utf8(GameUtil::PrefixLength(nullptr)));
        EXPECT_EQ("", Utf8(GameUtil::StripLengthPrefix(S(""))));
        // The prefix promises nine characters and two follow. Stripping raises here, while
        // UnpackText takes the same input in the next test and returns the two.
        EXPECT_TRUE(Raises<System::IndexOutOfRangeException>([] { GameUtil::StripLengthPrefix(S("\x09" "ab")); }));
        // Reading ends at the first zero byte, so the 67 behind it does not appear as a C.
        EXPECT_EQ("AB", Utf8(GameUtil::BytesToText(Bytes({ 65, 66, 0, 67 }))));
        // These two bytes are the character in the GBK family of encodings. BytesToText is thus
        // not a UTF-8 decoder; Utf8ToText below is the one for that.
        EXPECT_EQ("中", Utf8(GameUtil::BytesToText(Bytes({ 0xd6, 0xd0 }))));
        EXPECT_EQ("", Utf8(GameUtil::BytesToText(nullptr)));
        EXPECT_EQ("é", Utf8(GameUtil::Utf8ToText(Bytes({ 0xc3, 0xa9 }))));
        Ref<Array<char16_t>> chars = Array<char16_t>::New(2);
        chars->at(0) = u'o';
        chars->at(1) = u'k';
        EXPECT_EQ("ok", Utf8(GameUtil::CharsToText(chars)));
        EXPECT_EQ("", Utf8(GameUtil::CharsToText(nullptr)));
    }

    // Packing uses the same one-character length prefix. A comma has code 44, under the limit of
    // 47, so a list with a comma is taken as prefixed when it is unpacked, whether it was packed
    // or not.
    TEST_F(GameUtilTest, PackedCardListsGoBackAndAShortTextGivesWhatIsThere)
    {
        const Ref<System::String> packed = GameUtil::PackText(S("12,34"));
        ASSERT_EQ(6, packed->get_Length());
        EXPECT_EQ(5, packed->Chars()[0]);
        EXPECT_EQ("12,34", Utf8(GameUtil::UnpackText(packed)));
        EXPECT_EQ("", Utf8(GameUtil::PackText(S(""))));
        EXPECT_EQ("", Utf8(GameUtil::UnpackText(nullptr)));
        EXPECT_EQ("1234", Utf8(GameUtil::UnpackText(S("1234"))));  // every character 47 or above
        EXPECT_EQ("ab", Utf8(GameUtil::UnpackText(S("\x09" "ab"))));  // the prefix promises more than follows
        EXPECT_EQ("2,34", Utf8(GameUtil::UnpackText(S("12,34"))));    // an unpacked list reads its first digit as the prefix
        // A prefix of one with nothing behind it is accepted too.
        EXPECT_EQ("", Utf8(GameUtil::UnpackText(S("\x01"))));
    }

    TEST_F(GameUtilTest, RecordsRoundTripThroughTheirNativeBytes)
    {
        SeatRecord record{};
        record.seat = 3;
        // The top bit is set, so a byte wrongly carried as a signed value would show.
        record.flags = 0x81;
        record.tiles = Array<int16_t>::New(4);
        // The last element is the one set, and it is negative: the test would notice a shortened
        // array or a lost sign. The other three stay 0.
        record.tiles->at(3) = -9;
        record.score = 2.5f;
        const Ref<Array<uint8_t>> bytes = GameUtil::StructToBytes(record);
        ASSERT_EQ(20, bytes->get_Length());  // 4 + 1, 4 x 2 at 6, float at 16
        // Flags follows the four bytes of seat directly, at offset 4.
        EXPECT_EQ(0x81, bytes->at(4));
        const SeatRecord back = GameUtil::BytesToStruct<SeatRecord>(bytes);
        EXPECT_EQ(3, back.seat);
        EXPECT_EQ(-9, back.tiles->at(3));
        EXPECT_EQ(2.5f, back.score);
        // One byte short of the 20 a record needs: the input is refused, not filled up.
        EXPECT_TRUE(Raises<System::ArgumentException>([] { GameUtil::BytesToStruct<SeatRecord>(Array<uint8_t>::New(19)); }));
    }

    TEST_F(GameUtilTest, NumberHelpers)
    {
        struct Case
        {
            int32_t p, base, expected;
        };
        // Halves round to the even number: half of 3 is 1.5 and gives 2, half of 5 is 2.5 and also
        // gives 2. A negative percentage gives 0. 150 of 7 gives 50, so above 100 the result is
        // not the plain share of the base.
        for (const Case& c : { Case{ 150, 7, 50 }, Case{ 50, 3, 2 }, Case{ 50, 5, 2 }, Case{ 10, 0, 0 }, Case{ -50, 10, 0 }, Case{ 100, 9, 9 } })
            EXPECT_EQ(c.expected, GameUtil::PercentOf(c.p, c.base)) << c.p << " " << c.base;
        EXPECT_EQ(1, GameUtil::StepDown(12, 3, 1));
        EXPECT_EQ(5, GameUtil::StepDown(9, 1, 4));
        EXPECT_EQ(10, GameUtil::StepDown(10, 0, 2));  // b = 0: q = 0
        EXPECT_EQ(7, GameUtil::ParseIntOr(S(""), 7));
        EXPECT_EQ(-12, GameUtil::ParseIntOr(S("-12"), 7));
        // The number does not fit 32 bits, so the fallback comes back instead of a wrapped value.
        EXPECT_EQ(7, GameUtil::ParseIntOr(S("99999999999"), 7));
    }

    // The helpers name no request-layer class: with its hooks taken away, the table request and
    // the room entry's text are logged and skipped.
    TEST_F(GameUtilTest, WithoutTheRequestLayersHooksTheTableRequestAndEntryTextAreLoggedAndSkipped)
    {
        const GameUtil::RequestHooks saved = GameUtil::requestHooks;
        // Checked before anything is replaced: if the hooks were missing from the start, taking
        // them away would prove nothing.
        ASSERT_NE(saved.tableEntryText, nullptr);
        ASSERT_NE(saved.sendTableRequest, nullptr);
        GameUtil::requestHooks = GameUtil::RequestHooks{};
        // Static because the sink's lambda captures nothing. As it then survives a repeated run of
        // the test, it is cleared before use.
        static std::vector<std::string> s_Errors;
        s_Errors.clear();
        const Ref<game::LevelLogSink> before = game::LevelLog::sink;
        // Lines below level 2 are dropped, so the comparison at the end is over the higher levels
        // alone.
        game::LevelLog::sink = game::LevelLogSink::Create([](int32_t level, Ref<System::String> text) {
            if (level >= 2)
                s_Errors.push_back(Utf8(text));
        });
        GameLogCapture log;
        GameUtil::SendTableRequest(S("cards"), 9);
        const Ref<System::String> text = GameUtil::GetTableEntryText(3);
        // Sink and hooks go back before the results are checked, so nothing stays replaced,
        // whatever the checks find.
        game::LevelLog::sink = before;
        GameUtil::requestHooks = saved;
        EXPECT_EQ(text.Get(), nullptr);
        // This message appears with no hook in place, so it is no sign that a hook was called.
        EXPECT_TRUE(log.Contains("Table request sent."));
        EXPECT_EQ(s_Errors, (std::vector<std::string>{ "Nothing registered sends the table request.",
                                                       "Nothing registered finds the room entry of kind 3" }));
    }
}

}  // namespace game_util_tests

// PackUtil: hex lengths, MD5 text, Base64, the checksum test, the JSON mapping of records
// and the text frame.
#include "Game/Tests/GameTestSupport.h"

#include <string>

#include "Game/Session/Pack/PackUtil.h"
#include "Game/Session/Wire/WireSettings.h"
#include "Platform/ClassLibrary/Format.h"

namespace pack_util_tests
{

using namespace game_test;
using game::MsgHead;
using game::PackHead;
using game::PackUtil;
using game::WireSettings;

namespace pack_test
{
    // Checks the conversions that turn a header and a body into a wire text and back, first piece
    // by piece and then as a whole frame. The small record types here are registered so that the
    // JSON mapping can find their fields, and between them they cover inheritance, arrays,
    // nesting, a private field, a static field and a date. A frame is two eight-digit hex lengths,
    // the header's JSON, the body and, when asked for, a 32-digit checksum; encoding wraps all of
    // it in Base64. The checksum depends on a salt held in static settings, so tests that change
    // the salt save it first and put it back afterwards.
    enum class Suit : int32_t { None = 0, Hearts = 2 };
    QUORAX_ENUM(Suit, "", "Suit")

    class Tile : public System::Object
    {
        QUORAX_CLASS(Tile, "", "Tile", System::Object)

    public:
        // A value other than zero lets the tests tell a field that was absent from the JSON, which
        // keeps -1, from one that was read as 0.
        Tile() { Rank = -1; }
        int32_t Rank;
        Ref<System::String> Name;
    };

    // One field of every kind the mapping carries.
    class Sample final : public Tile
    {
        QUORAX_CLASS(Sample, "", "Sample", Tile)

    public:
        bool Flag;
        int8_t Small;
        uint8_t Byte;
        int16_t Short;
        uint16_t Word;
        uint32_t Unsigned;
        int64_t Long;
        uint64_t Huge;
        float Single;
        double Double;
        char16_t Letter;
        Suit Kind;
        Ref<Array<int32_t>> Numbers;
        Ref<Array<Ref<System::String>>> Words;
        Ref<Tile> Child;
        Ref<Array<Ref<Tile>>> Tiles;
        int32_t Hidden;
        static inline int32_t Shared;
    };

    // A record that holds its own kind, so that nesting can be made as deep as a test likes.
    class Chain final : public System::Object
    {
        QUORAX_CLASS(Chain, "", "Chain", System::Object)

    public:
        Ref<Chain> Next;
    };

    // Its field is a struct with a text form in JSON, which a number cannot fill.
    class WithStruct final : public System::Object
    {
        QUORAX_CLASS(WithStruct, "", "WithStruct", System::Object)

    public:
        System::DateTime When;
    };
}

QUORAX_REGISTER_TYPE(pack_test::Suit, "GamePackTests.dll");
QUORAX_REGISTER(pack_test::Tile, "GamePackTests.dll")
{
    QUORAX_FIELD(Rank);
    QUORAX_FIELD(Name);
    QUORAX_CONSTRUCTOR();
}
QUORAX_REGISTER(pack_test::Sample, "GamePackTests.dll")
{
    QUORAX_FIELD(Flag);
    QUORAX_FIELD(Small);
    QUORAX_FIELD(Byte);
    QUORAX_FIELD(Short);
    QUORAX_FIELD(Word);
    QUORAX_FIELD(Unsigned);
    QUORAX_FIELD(Long);
    QUORAX_FIELD(Huge);
    QUORAX_FIELD(Single);
    QUORAX_FIELD(Double);
    QUORAX_FIELD(Letter);
    QUORAX_FIELD(Kind);
    QUORAX_FIELD(Numbers);
    QUORAX_FIELD(Words);
    QUORAX_FIELD(Child);
    QUORAX_FIELD(Tiles);
    // The private mark is what keeps this field out of the JSON in both directions. Shared below
    // carries no such mark and is still left out when writing, being static.
    QUORAX_FIELD(Hidden, QUORAX_PRIVATE);
    QUORAX_FIELD(Shared);
    QUORAX_CONSTRUCTOR();
}
QUORAX_REGISTER(pack_test::Chain, "GamePackTests.dll")
{
    QUORAX_FIELD(Next);
    QUORAX_CONSTRUCTOR();
}
QUORAX_REGISTER(pack_test::WithStruct, "GamePackTests.dll")
{
    QUORAX_FIELD(When);
    QUORAX_CONSTRUCTOR();
}

namespace
{
    using pack_test::Sample;
    using pack_test::Tile;

    class PackUtilTest : public GameTest {};

    struct HexCase
    {
        int32_t value;
        const char* text;
    };
    class ToHex8Test : public ::testing::TestWithParam<HexCase> {};
    TEST_P(ToHex8Test, WritesEightLowerCaseDigitsOfTheBits)
    {
        EXPECT_EQ(Utf8(PackUtil::ToHex8(GetParam().value)), GetParam().text);
        // The same row is read backwards, so the eight digits have to carry the sign bit: ffffffff
        // comes back as -1 and 80000000 as the lowest integer.
        EXPECT_EQ(PackUtil::ParseHex(Str(GetParam().text)), GetParam().value);
    }
    INSTANTIATE_TEST_SUITE_P(Values, ToHex8Test,
                             ::testing::Values(HexCase{ 0, "00000000" }, HexCase{ 255, "000000ff" }, HexCase{ -1, "ffffffff" },
                                               HexCase{ 2147483647, "7fffffff" }, HexCase{ (int32_t)0x80000000, "80000000" }));

    TEST_F(PackUtilTest, ParseHexTakesEitherCaseAndRefusesOtherText)
    {
        EXPECT_EQ(PackUtil::ParseHex(Str("0000ABcd")), 0xabcd);
        EXPECT_EQ(PackUtil::ParseHex(Str("2a")), 42);
        // Blanks, signs and a 0x prefix are refused just as a wrong letter is, and so is an empty
        // text; none of them counts as zero.
        for (const char* bad : { "0000000g", "", " 1", "-1", "0x10" })
            EXPECT_TRUE(Raises<System::FormatException>([&] { PackUtil::ParseHex(Str(bad)); })) << bad;
        // Nine digits, one more than 32 bits can hold: every character is valid, so the error is
        // an overflow and not a format error.
        EXPECT_TRUE(Raises<System::OverflowException>([] { PackUtil::ParseHex(Str("100000000")); }));
    }

    TEST_F(PackUtilTest, Md5HexIsUpperCaseOverUtf8)
    {
        EXPECT_EQ(Utf8(PackUtil::Md5Hex(System::String::Empty())), "D41D8CD98F00B204E9800998ECF8427E");
        EXPECT_EQ(Utf8(PackUtil::Md5Hex(Str("abc"))), "900150983CD24FB0D6963F7D28E17F72");
        // The hash runs over the three UTF-8 bytes, not over the single UTF-16 unit the string
        // stores.
        EXPECT_EQ(Utf8(PackUtil::Md5Hex(Str("\xe4\xb8\xad"))), "AED1DFBC31703955E64806B799B67645");  // U+4E2D as UTF-8
    }

    TEST_F(PackUtilTest, Base64IsOverUtf8AndRefusesMalformedText)
    {
        // The literal is split because a hex escape takes in every hex digit that follows, and the
        // letter a would be read as part of \xad. The four bytes E4 B8 AD 61 give 5Lit for the
        // first three and YQ== for the last.
        EXPECT_EQ(Utf8(PackUtil::ToBase64(Str("\xe4\xb8\xad" "a"))), "5LitYQ==");
        EXPECT_EQ(Utf8(PackUtil::FromBase64(Str("5LitYQ=="))), "\xe4\xb8\xad" "a");
        EXPECT_TRUE(Raises<System::FormatException>([] { PackUtil::FromBase64(Str("5Lit*Q==")); }));
    }

    TEST_F(PackUtilTest, VerifyChecksumLooksOnlyWhenAskedAndIgnoresCase)
    {
        // With checking switched off the text is not looked at, so even null passes; with it on,
        // null fails without raising.
        EXPECT_TRUE(PackUtil::VerifyChecksum(nullptr, false));
        EXPECT_FALSE(PackUtil::VerifyChecksum(nullptr, true));
        // The shortest frame that can hold a checksum has 16 length digits and 32 checksum digits,
        // 48 characters in all. This text is one short and has to be turned down before anything
        // is cut from it.
        EXPECT_FALSE(PackUtil::VerifyChecksum(Str(std::string(47, '0').c_str()), true));
        Ref<MsgHead> header = New<MsgHead>(30006);
        header->Version = 9;
        Ref<System::String> frame = PackUtil::BuildText(header, Str("body"), true);
        EXPECT_TRUE(PackUtil::VerifyChecksum(frame, true));
        // Only the last 32 characters, the checksum, are lowered; the header and body in front
        // stay as they were, since a change there would alter the hash.
        Ref<System::String> lower = System::String::Concat(frame->Substring(0, frame->get_Length() - 32),
                                                           frame->Substring(frame->get_Length() - 32)->ToLowerInvariant());
        EXPECT_TRUE(PackUtil::VerifyChecksum(lower, true));
        // The new body has the same length, so both length fields still fit and the checksum alone
        // can tell the difference.
        Ref<System::String> changed = frame->Replace(Str("body"), Str("bodz"));
        EXPECT_FALSE(PackUtil::VerifyChecksum(changed, true));
    }

    TEST_F(PackUtilTest, HeaderConstructorsClearTheFlagAndStoreTheIdUnchanged)
    {
        Ref<MsgHead> plain = New<MsgHead>();
        Ref<MsgHead> zero = New<MsgHead>(0);
        EXPECT_EQ(plain->MsgId, 0);
        EXPECT_FALSE(plain->Flag);
        EXPECT_EQ(Utf8(PackUtil::ToJson(plain)), Utf8(PackUtil::ToJson(zero)));
        for (int32_t id : { 0, -5, 30006, INT32_MAX, INT32_MIN })
        {
            Ref<MsgHead> header = New<MsgHead>(id);
            EXPECT_EQ(header->MsgId, id);
            EXPECT_FALSE(header->Flag) << id;
            EXPECT_EQ(header->UserId, 0) << id;
            EXPECT_EQ(header->Version, 0) << id;
        }
    }

    TEST_F(PackUtilTest, AHeaderLeavesOutNullArgsAndAFalseFlag)
    {
        Ref<MsgHead> header = New<MsgHead>(30006);
        header->Version = 9;
        header->Session = Str("s1");
        // UserId is 0 and is missing as well: members with default values are dropped, and the
        // rest keep a fixed order.
        EXPECT_EQ(Utf8(PackUtil::ToJson(header)), "{\"MsgId\":30006,\"Version\":9,\"Session\":\"s1\"}");
        // Leaving out defaults applies to members and not to array elements: element 0 stays 0 and
        // is written, which gives [0,-1].
        header->Args = Array<int32_t>::New(2);
        header->Args->at(1) = -1;
        header->Flag = true;
        header->Session = System::String::Empty();  // only null is left out
        EXPECT_EQ(Utf8(PackUtil::ToJson(header)), "{\"MsgId\":30006,\"Version\":9,\"Args\":[0,-1],\"Session\":\"\",\"Flag\":true}");
        EXPECT_EQ(Utf8(PackUtil::ToJson(nullptr)), "null");
    }

    TEST_F(PackUtilTest, EveryCarriedKindRoundTrips)
    {
        Ref<Sample> s = New<Sample>();
        s->Rank = 3;
        // A character outside ASCII, quotes, a backslash and a line break, each of which the
        // writer has to escape or encode so that the reader gets the same text back.
        s->Name = Str("\xe4\xb8\xad \"quoted\" \\ line\n");
        s->Flag = true;
        s->Small = -8;
        // The unsigned values lie above the signed limit of their width: 200 is over 127, 65000
        // over 32767, and Huge over 9223372036854775807. A mapping that went through the signed
        // type would bring back a negative number.
        s->Byte = 200;
        s->Short = -300;
        s->Word = 65000;
        s->Unsigned = 4000000000u;
        s->Long = -9000000000000ll;
        s->Huge = 18000000000000000000ull;
        s->Single = 0.1f;
        s->Double = 2.5e-300;
        s->Letter = u'Z';
        s->Kind = pack_test::Suit::Hearts;
        s->Numbers = Array<int32_t>::New(3);
        s->Numbers->at(0) = 7;
        s->Words = Array<Ref<System::String>>::New(2);
        s->Words->at(0) = Str("a");
        s->Child = New<Tile>();
        s->Child->Rank = 0;  // a default value: left out, and -1 comes back from the constructor
        s->Tiles = Array<Ref<Tile>>::New(2);
        s->Tiles->at(1) = New<Tile>();
        s->Tiles->at(1)->Name = Str("east");
        // Shared gets a value other than the default, so its absence from the JSON below cannot be
        // put down to default values being dropped.
        Sample::Shared = 5;
        const std::string json = Utf8(PackUtil::ToJson(s));
        // Searching backwards from position 0 can match at the very start alone, which makes this
        // a test for a prefix.
        EXPECT_EQ(json.rfind("{\"Rank\":3,\"Name\":", 0), 0u) << json;  // the base class's fields first
        // The float is written in its own short form; widened to double first it would show as
        // 0.10000000149.
        EXPECT_NE(json.find("\"Single\":0.1,"), std::string::npos) << json;
        // A null element is written as null, because dropping it would move the elements after it.
        EXPECT_NE(json.find("\"Words\":[\"a\",null]"), std::string::npos) << json;
        EXPECT_EQ(json.find("Hidden"), std::string::npos);
        EXPECT_EQ(json.find("Shared"), std::string::npos);
        Ref<Sample> back = PackUtil::FromJson<Sample>(Str(json.c_str()));
        ASSERT_NE(back.Get(), nullptr) << json;
        EXPECT_EQ(back->Rank, 3);
        EXPECT_EQ(Utf8(back->Name), Utf8(s->Name));
        EXPECT_TRUE(back->Flag);
        EXPECT_EQ(back->Small, -8);
        EXPECT_EQ(back->Byte, 200);
        EXPECT_EQ(back->Short, -300);
        EXPECT_EQ(back->Word, 65000);
        EXPECT_EQ(back->Unsigned, 4000000000u);
        EXPECT_EQ(back->Long, -9000000000000ll);
        EXPECT_EQ(back->Huge, 18000000000000000000ull);
        EXPECT_EQ(back->Single, 0.1f);
        EXPECT_EQ(back->Double, 2.5e-300);
        EXPECT_EQ(back->Letter, u'Z');
        EXPECT_EQ(back->Kind, pack_test::Suit::Hearts);
        ASSERT_EQ(back->Numbers->get_Length(), 3);
        EXPECT_EQ(back->Numbers->at(0), 7);
        EXPECT_EQ(back->Words->at(1).Get(), nullptr);
        EXPECT_EQ(back->Child->Rank, -1);
        EXPECT_EQ(back->Tiles->at(0).Get(), nullptr);
        EXPECT_EQ(Utf8(back->Tiles->at(1)->Name), "east");
    }

    TEST_F(PackUtilTest, ReadingIgnoresUnknownMembersAndKeepsConstructorValues)
    {
        // The unknown member holds an array with an object inside, so skipping it means passing
        // over a nested value as a whole before Name can be read.
        Ref<Tile> t = PackUtil::FromJson<Tile>(Str("{\"Unknown\":[1,{\"x\":2}],\"Name\":\"n\"}"));
        ASSERT_NE(t.Get(), nullptr);
        EXPECT_EQ(t->Rank, -1);
        EXPECT_EQ(Utf8(t->Name), "n");
        EXPECT_EQ(PackUtil::FromJson<Tile>(Str("null")).Get(), nullptr);
        EXPECT_EQ(PackUtil::FromJson<Tile>(Str("{\"Name\":null}"))->Name.Get(), nullptr);
    }

    // The reader looks for the next member after the last one found first: members out of
    // field order, twice, or of the base record still land in their fields.
    TEST_F(PackUtilTest, MembersInAnyOrderReachTheirFields)
    {
        // Name and Rank belong to the base class and come after members of the derived one, so the
        // search has to wrap around to the front of the field list.
        Ref<Sample> s = PackUtil::FromJson<Sample>(
            Str("{\"Double\":2.5,\"Flag\":true,\"Name\":\"n\",\"Long\":7,\"Rank\":3,\"Small\":-2,\"Long\":8,\"Hidden\":9}"));
        ASSERT_NE(s.Get(), nullptr);
        EXPECT_EQ(s->Double, 2.5);
        EXPECT_TRUE(s->Flag);
        EXPECT_EQ(Utf8(s->Name), "n");
        EXPECT_EQ(s->Rank, 3);
        EXPECT_EQ(s->Small, -2);
        EXPECT_EQ(s->Long, 8);  // the last one wins
        EXPECT_EQ(s->Hidden, 0);  // not public: not read
    }

    class BadJsonTest : public GameTest, public ::testing::WithParamInterface<const char*> {};
    TEST_P(BadJsonTest, FromJsonGivesNullAndLogsNothingWhileParseJsonRaises)
    {
        // The sink has to exist before the call, since it shows that FromJson fails silently.
        fake_engine::LogSink sink;
        EXPECT_EQ(PackUtil::FromJson<Sample>(Str(GetParam())).Get(), nullptr);
        EXPECT_TRUE(sink.entries.empty());
        EXPECT_TRUE(Raises<game::PackJsonException>([] { PackUtil::ParseJson<Sample>(Str(GetParam())); })) << GetParam();
    }
    // The rows cover cut-off text, text after the value, a root of the wrong kind, and members
    // whose value does not fit. 2147483648 is one above the int32 limit, -1 is below an unsigned
    // byte, null cannot fill a number, and two letters cannot fill one character.
    INSTANTIATE_TEST_SUITE_P(Texts, BadJsonTest,
                             ::testing::Values("", "{", "{\"Rank\":1} trailing", "[1]", "{\"Rank\":\"5\"}", "{\"Rank\":1.5}",
                                               "{\"Rank\":2147483648}", "{\"Byte\":-1}", "{\"Flag\":1}", "{\"Rank\":null}",
                                               "{\"Name\":5}", "{\"Numbers\":{}}", "{\"Letter\":\"ab\"}", "{\"Child\":[]}",
                                               "{\"Tiles\":[1]}"));

    // A zero character: as an escape it is part of a string, written out it is no JSON, also
    // after a whole value.
    TEST_F(PackUtilTest, ZeroCharactersAreKeptEscapedAndRefusedRaw)
    {
        // In a raw literal the escape reaches the parser as six characters, and the parser makes
        // one zero character of it. The name is then three characters long: a, zero, b.
        Ref<Sample> s = PackUtil::FromJson<Sample>(Str(R"({"Name":"a\u0000b","Words":["\u0000"]})"));
        ASSERT_NE(s.Get(), nullptr);
        EXPECT_EQ(s->Name->get_Length(), 3);
        EXPECT_EQ(s->Name->Chars()[1], u'\0');
        EXPECT_EQ(s->Words->at(0)->get_Length(), 1);
        // The lengths are given because a plain C string would end at the zero. {"Rank":1} has 10
        // characters, so 11 takes in the zero after it and 12 the brace behind that.
        for (const std::string text : { std::string("{\"Rank\":1}\0", 11), std::string("{\"Rank\":1}\0{", 12), std::string("{\"Name\":\"a\0b\"}", 14) })
            EXPECT_EQ(PackUtil::FromJson<Sample>(Ref<System::String>(QuoraxStringNewLength(text.data(), text.size()))).Get(), nullptr);
    }

    TEST_F(PackUtilTest, DeepNestingAndMismatchedDatesAreRefused)
    {
        // Wraps an empty object depth times: a depth of 1 gives {"Next":{}}, so 30 means 31
        // objects inside one another.
        auto nested = [](int depth) {
            std::string text;
            for (int i = 0; i < depth; ++i)
                text += "{\"Next\":";
            text += "{}";
            for (int i = 0; i < depth; ++i)
                text += "}";
            return text;
        };
        EXPECT_NE(PackUtil::FromJson<pack_test::Chain>(Str(nested(30).c_str())).Get(), nullptr);
        EXPECT_TRUE(Raises<game::PackJsonException>([&] { PackUtil::ParseJson<pack_test::Chain>(Str(nested(100).c_str())); }));
        // Writing refuses it too.
        Ref<pack_test::Chain> head = New<pack_test::Chain>();
        // Builds the chain from its tail, each new link pointing at the former head, which leaves
        // head on top of 101 objects.
        for (int i = 0; i < 100; ++i)
        {
            Ref<pack_test::Chain> link = New<pack_test::Chain>();
            link->Next = head;
            head = link;
        }
        EXPECT_TRUE(Raises<game::PackJsonException>([&] { PackUtil::ToJson(head); }));
        EXPECT_EQ(PackUtil::FromJson<pack_test::WithStruct>(Str("{}"))->When.get_Ticks(), 0);  // absent: fine
        // A missing date keeps its zero ticks, but a number given for it is an error, because
        // dates are carried as text.
        EXPECT_TRUE(Raises<game::PackJsonException>([] { PackUtil::ParseJson<pack_test::WithStruct>(Str("{\"When\":1}")); }));
        Ref<pack_test::WithStruct> dated = New<pack_test::WithStruct>();
        dated->When = System::DateTime(2020, 1, 1);
        EXPECT_EQ(Utf8(PackUtil::ToJson(dated)), "{\"When\":\"2020-01-01T00:00:00.0000000\"}");
    }

    // [SECTION] The text frame
    TEST_F(PackUtilTest, LengthsCountUtf16UnitsAndExcludeTheChecksum)
    {
        Ref<MsgHead> header = New<MsgHead>(5);  // {"MsgId":5} is 11 characters
        // The first eight digits are the header's length, 11 or 0xb, and the next eight the
        // body's, 3.
        EXPECT_EQ(Utf8(PackUtil::BuildText(header, Str("abc"), false)).substr(0, 16), "0000000b00000003");
        // Without a checksum a null header is allowed: its length is zero and the body follows
        // directly. The last check of this test shows that asking for a checksum makes the same
        // null an error.
        EXPECT_EQ(Utf8(PackUtil::BuildText(nullptr, Str("abc"), false)), "0000000000000003abc");
        EXPECT_EQ(Utf8(PackUtil::BuildText(header, Str(std::string(300, 'x').c_str()), true)).substr(8, 8), "0000012c");
        const std::string chinese = "\xe4\xb8\xad\xe6\x96\x87\xf0\x9f\x80\x84";  // two BMP characters and one surrogate pair
        Ref<System::String> frame = PackUtil::BuildText(header, Str(chinese.c_str()), false);
        // Two single units and one surrogate pair make 4, although the same text takes 10 bytes in
        // UTF-8.
        EXPECT_EQ(Utf8(frame).substr(8, 8), "00000004");
        EXPECT_EQ(Utf8(PackUtil::FromBase64(PackUtil::EncodeText(header, Str(chinese.c_str()), false))), Utf8(frame));
        EXPECT_TRUE(Raises<System::ArgumentNullException>([] { PackUtil::BuildText(nullptr, Str("x"), true); }));
    }

    TEST_F(PackUtilTest, AHeaderWithoutBodyAndAKnownSaltGivesTheKnownFrame)
    {
        // The salt is static and shared with the rest of the program, so the old value is kept and
        // set again at the end.
        Ref<System::String> saved = WireSettings::get_Salt();
        WireSettings::set_Salt(Str("SALT"));
        Ref<MsgHead> header = New<MsgHead>(30006);
        header->Version = 9;
        header->Session = Str("s1");
        // The header has 42 characters, 0x2a, and a null body counts as zero. The 32 digits at the
        // end depend on the salt set above.
        EXPECT_EQ(Utf8(PackUtil::BuildText(header, nullptr, true)),
                  "0000002a00000000{\"MsgId\":30006,\"Version\":9,\"Session\":\"s1\"}6B71C1B6F1939EA37976CD50F7BB4610");
        // 16 length digits, 42 header characters and 32 checksum digits make 90 bytes, and Base64
        // turns each 3 bytes into 4 characters, hence 120.
        EXPECT_EQ(PackUtil::EncodeText(header, nullptr, true)->get_Length(), 120);
        // Version 1 takes no salt.
        header->Version = 1;
        const std::string unsalted = Utf8(PackUtil::BuildText(header, nullptr, true));
        EXPECT_EQ(unsalted.substr(unsalted.size() - 32), Utf8(PackUtil::Md5Hex(Str("{\"MsgId\":30006,\"Version\":1,\"Session\":\"s1\"}"))));
        WireSettings::set_Salt(saved);
    }

    TEST_F(PackUtilTest, ParseTextVerifiesOnlyVersionsAboveOne)
    {
        Ref<MsgHead> header = New<MsgHead>(70001);
        header->Version = 9;
        Ref<System::String> wire = PackUtil::EncodeObjectText(header, New<Tile>(), true);
        Ref<MsgHead> parsed;
        EXPECT_EQ(Utf8(PackUtil::ParseText<MsgHead>(wire, &parsed, true)), "{\"Rank\":-1}");
        EXPECT_EQ(parsed->MsgId, 70001);
        Ref<System::String> saved = WireSettings::get_Salt();
        // The frame was made under the old salt, so a changed salt makes its checksum wrong: the
        // result is null when verifying, and the body when not.
        WireSettings::set_Salt(Str("another salt"));
        EXPECT_EQ(PackUtil::ParseText<MsgHead>(wire, &parsed, true).Get(), nullptr);
        EXPECT_EQ(Utf8(PackUtil::ParseText<MsgHead>(wire, &parsed, false)), "{\"Rank\":-1}");
        header->Version = 1;  // not verified, even without a checksum
        EXPECT_EQ(Utf8(PackUtil::ParseText<MsgHead>(PackUtil::EncodeText(header, Str("b"), false), &parsed, true)), "b");
        WireSettings::set_Salt(saved);
        // The header length says 0xffff, 65535 characters, while two follow. That is a format
        // error even with verification off.
        EXPECT_TRUE(Raises<System::FormatException>([] {
            Ref<MsgHead> h;
            PackUtil::ParseText<MsgHead>(PackUtil::ToBase64(Str("0000ffff00000000{}")), &h, false);
        }));
    }
}

}  // namespace pack_util_tests

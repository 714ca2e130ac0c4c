// The JSON transfers over plain transfer routines: members and lookups, versions, the
// scalar coercions, rendering and parsing, failures and flags.
#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>

#include <limits>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Objects/Serialize/RapidJson.h"
#include "Runtime/Objects/Serialize/RenamedFields.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Tests/JsonTestSupport.h"
#include "Runtime/Objects/Tests/SerializeTestSupport.h"

namespace json_transfer_tests
{

using jsontest::Output;
using jsontest::ReadField;
using jsontest::ReadRoot;
using jsontest::WriteField;
using jsontest::WriteRoot;
using serializetest::LogCapture;

namespace
{
    // Runs the JSON writer and reader over small value types and compares the results with literal
    // texts. Each type has one templated Transfer routine that serves both directions, so a single
    // member list decides what is written and what is looked up. Most tests use helpers that build
    // a fresh transfer for a single value; tests that need state across lookups, a table of former
    // names or two renderings of one document hold a transfer themselves. Fields usually start at
    // values that differ from the expected ones, which separates a field left alone from one read
    // as zero. Failure tests also count the captured log entries.
    struct NoFields
    {
        static const char* GetTypeString() { return "NoFields"; }
        template<class TransferFunction>
        void Transfer(TransferFunction&) {}
    };

    // Transfers two fields under the same name. The writer appends both without merging them, so
    // the reader's choice between equal names becomes visible.
    struct SameNameTwice
    {
        int32_t first = 0;
        int32_t second = 0;
        static const char* GetTypeString() { return "SameNameTwice"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(first, "a");
            transfer.Transfer(second, "a");
        }
    };

    // Both fields start at -1, a value the texts read into this type do not contain, so a missed
    // lookup cannot pass for a successful read.
    struct Pair
    {
        int32_t a = -1;
        int32_t b = -1;
        static const char* GetTypeString() { return "JsonTestPair"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(a, "a");
            transfer.Transfer(b, "b");
        }
    };

    // A type whose field "m_Speed" was once "speed", and before that "m_Velocity".
    struct Renamed
    {
        int32_t speed = -1;
        static const char* GetTypeString() { return "JsonTestRenamed"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // Only the current name is given here. The reader finds former names through the
            // string from GetTypeString, so that string and the type name used at registration
            // must stay identical.
            transfer.Transfer(speed, "m_Speed");
        }
    };

    // Declares version 2 and records what the reader reports.
    struct VersionProbe
    {
        int32_t value = 0;
        bool storedTwo = false;
        bool atMostOne = false;
        bool current = false;
        static const char* GetTypeString() { return "VersionProbe"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // The version is declared before the fields because the writer puts it in front of
            // them as a member of the same object.
            transfer.SetVersion(2);
            transfer.Transfer(value, "value");
            // The queries are made inside Transfer because the stored version belongs to the value
            // being read at that moment; the results are kept in fields so that the test can
            // inspect them afterwards.
            storedTwo = transfer.IsStoredVersion(2);
            atMostOne = transfer.IsStoredVersionAtMost(1);
            current = transfer.IsCurrentVersion();
        }
    };

    struct Skippable
    {
        int32_t kept = 1;
        int32_t skipped = 2;
        static const char* GetTypeString() { return "Skippable"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(kept, "kept");
            transfer.Transfer(skipped, "skipped", kSkippableField);
        }
    };

    // Turns its own value into a number, then adds a member to it.
    struct MemberOfANumber
    {
        int32_t value = 5;
        int32_t member = 6;
        static const char* GetTypeString() { return "MemberOfANumber"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // This makes the current node the number 5. The following Transfer then has no object
            // to add a member to, so the member is dropped, one error is logged and the text stays
            // {"v":5}.
            transfer.TransferBasicData(value);
            transfer.Transfer(member, "member");
        }
    };

    // Neither field asks for the hexadecimal form itself. Both can get it only from the flags
    // passed for the enclosing value.
    struct Hex64Pair
    {
        int64_t s = 0;
        uint64_t u = 0;
        static const char* GetTypeString() { return "Hex64Pair"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(s, "s");
            transfer.Transfer(u, "u");
        }
    };

    struct Bytes
    {
        dynamic_array<uint8_t> data;
        static const char* GetTypeString() { return "JsonTestBytes"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            TransferTypelessBytes(transfer, data, "m_Data");
        }
    };
}

// [SECTION] Members and lookups
TEST(JsonStructure, NoFieldsWritesAnEmptyObjectUnderItsName)
{
    NoFields value;
    // The name belongs to the enclosing object, so the root form of the same value is just the
    // braces.
    EXPECT_EQ("{\"empty\":{}}", WriteField(value, "empty"));
    EXPECT_EQ("{}", WriteRoot(value));
}

TEST(JsonStructure, TwoFieldsOfOneNameGiveTwoMembersAndBothReadTheFirst)
{
    SameNameTwice value;
    value.first = 1;
    value.second = 2;
    EXPECT_EQ("{\"a\":1,\"a\":2}", WriteRoot(value));
    SameNameTwice back;
    // A lookup by name starts again at the first member instead of moving on from the last match.
    // The 8 is therefore not reached, and second also becomes 7.
    ReadRoot("{\"a\":7,\"a\":8}", back);
    EXPECT_EQ(7, back.first);
    EXPECT_EQ(7, back.second);
}

TEST(JsonStructure, ExtraMembersAndAnyOrderAreAccepted)
{
    Pair value;
    // Here b precedes a, and members of other kinds lie between them. Fields are matched by name,
    // so unknown members are passed over whatever they hold.
    ASSERT_TRUE(ReadField("{\"x\":1,\"v\":{\"extra\":[1,{}],\"b\":2,\"zz\":null,\"a\":1}}", value));
    EXPECT_EQ(1, value.a);
    EXPECT_EQ(2, value.b);
}

TEST(JsonStructure, NamesAreExactBytes)
{
    Pair value;
    // "A" differs in case and "a " has a trailing space, so a keeps -1. Reading b as 3 shows that
    // the object itself was entered.
    EXPECT_TRUE(ReadField("{\"v\":{\"A\":1,\"a \":2,\"b\":3}}", value));
    EXPECT_EQ(-1, value.a);
    EXPECT_EQ(3, value.b);
}

TEST(JsonStructure, FormerNamesOfTheTypeAreReadAndTheCurrentNameWins)
{
    // The arguments are the type, the former name and the current name. This entry goes into the
    // process table, which readers consult without being given a table of their own.
    RegisterRenamedField("JsonTestRenamed", "m_Velocity", "m_Speed");
    // Readers receive the address of this table, so it is declared outside the loop and outlives
    // each of them.
    RenamedFieldTable own(kMemTempAlloc);
    own.Add("JsonTestRenamed", "speed", "m_Speed");

    struct Case
    {
        const char* text;
        bool withOwnTable;
        int32_t expected;
    };
    // The last two rows hold the same members in opposite order and both give 7, so the current
    // name wins by rule and not by position. In the fourth row both former names are present, and
    // the reader's own table decides for speed, giving 6.
    const Case cases[] = {
        {"{\"v\":{\"m_Velocity\":5}}", false, 5},           // the process table
        {"{\"v\":{\"speed\":6}}", true, 6},                 // the reader's own table
        {"{\"v\":{\"speed\":6}}", false, -1},               // not registered there
        {"{\"v\":{\"speed\":6,\"m_Velocity\":5}}", true, 6},  // own table first
        {"{\"v\":{\"m_Velocity\":5,\"m_Speed\":7}}", false, 7},  // the current name wins
        {"{\"v\":{\"m_Speed\":7,\"m_Velocity\":5}}", false, 7},
    };
    for (const Case& c : cases)
    {
        Renamed value;
        JsonReadTransfer transfer(c.text);
        // The table has to be set before Transfer, since names are resolved while the value is
        // being read.
        if (c.withOwnTable)
            transfer.SetRenamedFields(&own);
        transfer.Transfer(value, "v");
        EXPECT_EQ(c.expected, value.speed) << c.text;
    }

    // Former names belong to the type being read: the same name elsewhere is not one.
    Pair other;
    JsonReadTransfer transfer("{\"m_Velocity\":5}");
    transfer.Transfer(other.a, "m_Speed");
    EXPECT_FALSE(transfer.LastFieldFound());
}

TEST(JsonStructure, FindChildAndFindFieldLookInTheCurrentNode)
{
    // Registered again so that this test does not depend on another one having run first. Entering
    // the same triple twice must leave lookups unchanged.
    RegisterRenamedField("JsonTestRenamed", "m_Velocity", "m_Speed");
    JsonReadTransfer transfer("{\"m_Velocity\":3,\"other\":true}");
    ASSERT_NE(nullptr, transfer.FindChild("other"));
    EXPECT_TRUE(transfer.FindChild("other")->IsBool());
    // FindChild compares the given name only and does not consult former names, although one is
    // registered and present in the text.
    EXPECT_EQ(nullptr, transfer.FindChild("m_Speed"));
    // Without a type name there are no former names.
    EXPECT_EQ(nullptr, transfer.FindField(*transfer.GetCurrentNode(), "m_Speed"));
    Renamed probe;
    // Reading through the type supplies the type name that the direct lookups lacked, so the same
    // document now gives 3 by way of m_Velocity.
    transfer.TransferRoot(probe);
    EXPECT_EQ(3, probe.speed);
}

TEST(JsonStructure, LookupsInAnArrayTakeTheNextElementAndStopAfterTheLast)
{
    JsonReadTransfer transfer("[10,20]");
    // In an array the name is ignored and each lookup moves one element on, so the order of the
    // calls decides which element is returned.
    const JsonValue* first = transfer.FindChild("any");
    const JsonValue* second = transfer.FindChild("name");
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(10, first->GetInt());
    EXPECT_EQ(20, second->GetInt());
    EXPECT_EQ(nullptr, transfer.FindChild("past"));
    // Asked a second time, an exhausted array still answers null; it does not wrap round to the
    // first element.
    EXPECT_EQ(nullptr, transfer.FindChild("past"));
}

TEST(JsonStructure, NullForAStructureCountsAsFoundAndKeepsItsFields)
{
    Pair value;
    value.a = 4;
    value.b = 5;
    EXPECT_TRUE(ReadField("{\"v\":null}", value));
    EXPECT_EQ(4, value.a);
    EXPECT_EQ(5, value.b);
    // An array is not entered as a structure. Lookups inside it would hand out elements by
    // position and set a to 1, but a stays 4 while the member still counts as found.
    EXPECT_TRUE(ReadField("{\"v\":[1,2]}", value));
    EXPECT_EQ(4, value.a);
}

TEST(JsonStructure, MissingMemberLeavesTheFieldAndClearsTheFoundFlag)
{
    JsonReadTransfer transfer("{\"a\":1}");
    int32_t a = 0, b = 9;
    transfer.Transfer(a, "a");
    EXPECT_TRUE(transfer.LastFieldFound());
    transfer.Transfer(b, "b");
    // The flag describes the latest Transfer only, so a caller has to read it before transferring
    // the next field.
    EXPECT_FALSE(transfer.LastFieldFound());
    EXPECT_EQ(9, b);
}

TEST(JsonStructure, MapsSetsAndTypelessBytesAreArrays)
{
    // The entries are given as 2, 1 but written as 1, 2, because a std::map iterates in key order.
    std::map<int, core::string> table{{2, core::string("two")}, {1, core::string("one")}};
    const std::string text = WriteField(table);
    EXPECT_EQ("{\"v\":[{\"first\":1,\"second\":\"one\"},{\"first\":2,\"second\":\"two\"}]}", text);
    // The entry under key 5 must disappear: reading replaces the contents of the map and does not
    // merge into them.
    std::map<int, core::string> back{{5, core::string("gone")}};
    ASSERT_TRUE(ReadField(text, back));
    EXPECT_EQ(table, back);

    Bytes bytes;
    const uint8_t raw[] = {0, 7, 255};
    // The arguments are a begin and an end pointer, not a count. The const_cast only satisfies the
    // parameter types, since the array is written out here and not modified.
    bytes.data.assign_external(const_cast<uint8_t*>(raw), const_cast<uint8_t*>(raw) + 3);
    EXPECT_EQ("{\"m_Data\":[0,7,255]}", WriteRoot(bytes));
    Bytes readBytes;
    ReadRoot("{\"m_Data\":[1,2,3,4]}", readBytes);
    ASSERT_EQ(4u, readBytes.data.size());
    EXPECT_EQ(4, readBytes.data[3]);
}

// [SECTION] Versions
TEST(JsonVersions, SetVersionWritesAStringFirst)
{
    VersionProbe value;
    value.value = 3;
    EXPECT_EQ("{\"v\":{\"serializedVersion\":\"2\",\"value\":3}}", WriteField(value));
}

TEST(JsonVersions, StoredVersionForms)
{
    struct Case
    {
        const char* text;
        bool storedTwo;
        bool atMostOne;
    };
    const Case cases[] = {
        {"{\"v\":{\"value\":1}}", false, true},                         // none: version 1
        {"{\"v\":{\"serializedVersion\":\"2\"}}", true, false},         // a string
        {"{\"v\":{\"serializedVersion\":2}}", true, false},             // a number
        {"{\"v\":{\"serializedVersion\":2.9}}", true, false},           // truncated
        {"{\"v\":{\"serializedVersion\":\"2abc\"}}", true, false},      // leading integer
        {"{\"v\":{\"serializedVersion\":true}}", false, true},          // another kind: 0
        {"{\"v\":{\"serializedVersion\":\"3\"}}", false, false},
    };
    for (const Case& c : cases)
    {
        VersionProbe value;
        // The rows without a value member still return true. The flag seen here is that of v
        // itself, set again after its nested fields, and not that of the last lookup inside it.
        ASSERT_TRUE(ReadField(c.text, value)) << c.text;
        EXPECT_EQ(c.storedTwo, value.storedTwo) << c.text;
        EXPECT_EQ(c.atMostOne, value.atMostOne) << c.text;
        // The probe declares version 2, so current has to agree with storedTwo. The row with "3"
        // shows that a newer stored version is not current either.
        EXPECT_EQ(c.storedTwo, value.current) << c.text;
    }
}

TEST(JsonVersions, ElementsOfAnArrayShareTheFirstElementsVersion)
{
    std::vector<VersionProbe> probes;
    // The second element has no version and the third says 1, yet both report 2. The version is
    // taken from the first element and kept for the rest, so elements written to one array must
    // share a version.
    ASSERT_TRUE(ReadField("{\"v\":[{\"serializedVersion\":\"2\"},{},{\"serializedVersion\":\"1\"}]}", probes));
    ASSERT_EQ(3u, probes.size());
    for (const VersionProbe& probe : probes)
        EXPECT_TRUE(probe.storedTwo);

    // Gradients: the second element's keys are read as version 2 floats, not as bytes.
    std::vector<Gradient> gradients;
    ASSERT_TRUE(ReadField("{\"v\":[{\"serializedVersion\":\"2\",\"key0\":{\"r\":0.5,\"g\":0,\"b\":0,\"a\":1}},"
                          "{\"key0\":{\"r\":0.25,\"g\":0,\"b\":0,\"a\":1}}]}",
                          gradients));
    ASSERT_EQ(2u, gradients.size());
    EXPECT_EQ(0.5f, gradients[0].GetKey(0).r);
    // Read alone, an object without a version counts as version 1. The exact 0.25 shows that the
    // first element's version governed this one too.
    EXPECT_EQ(0.25f, gradients[1].GetKey(0).r);
}

// [SECTION] Scalars
namespace
{
    // Reads member "v" of {"v": <member>} into a field of the named type (preset to a
    // non-zero value) and renders the result.
    std::string ReadScalarAs(const std::string& fieldType, const std::string& member, int metaFlags)
    {
        // The member is spliced in unquoted, so a JSON string must bring its own quotes, while
        // NaN, null or a large number reaches the parser exactly as spelled.
        const std::string text = "{\"v\":" + member + "}";
        char out[128];
        if (fieldType == "int")
        {
            // The preset of 77 exposes a field that was never assigned, because ReadField's result
            // is ignored here. An expected 0 therefore means that the reader stored a zero.
            int32_t v = 77;
            ReadField(text, v, "v", metaFlags);
            snprintf(out, sizeof(out), "%d", v);
        }
        else if (fieldType == "unsigned int")
        {
            uint32_t v = 77;
            ReadField(text, v, "v", metaFlags);
            snprintf(out, sizeof(out), "%u", v);
        }
        else if (fieldType == "SInt16")
        {
            int16_t v = 77;
            ReadField(text, v, "v", metaFlags);
            snprintf(out, sizeof(out), "%d", v);
        }
        else if (fieldType == "UInt16")
        {
            uint16_t v = 77;
            ReadField(text, v, "v", metaFlags);
            snprintf(out, sizeof(out), "%u", v);
        }
        else if (fieldType == "SInt8")
        {
            int8_t v = 77;
            ReadField(text, v, "v", metaFlags);
            snprintf(out, sizeof(out), "%d", v);
        }
        else if (fieldType == "UInt8")
        {
            uint8_t v = 77;
            ReadField(text, v, "v", metaFlags);
            snprintf(out, sizeof(out), "%u", v);
        }
        else if (fieldType == "bool")
        {
            // A bool has no neutral preset. Starting at true makes a false result visible, and the
            // literal true starts from false for the same reason.
            bool v = true;
            if (member == "true")
                v = false;
            ReadField(text, v, "v", metaFlags);
            snprintf(out, sizeof(out), "%s", v ? "true" : "false");
        }
        else if (fieldType == "float")
        {
            float v = 77;
            ReadField(text, v, "v", metaFlags);
            // Nine significant digits identify any float, and the seventeen used for double below
            // do the same there, so two different values cannot render alike.
            snprintf(out, sizeof(out), "%.9g", v);
        }
        else if (fieldType == "double")
        {
            double v = 77;
            ReadField(text, v, "v", metaFlags);
            snprintf(out, sizeof(out), "%.17g", v);
        }
        else if (fieldType == "SInt64")
        {
            int64_t v = 77;
            ReadField(text, v, "v", metaFlags);
            snprintf(out, sizeof(out), "%lld", (long long)v);
        }
        else if (fieldType == "UInt64")
        {
            uint64_t v = 77;
            ReadField(text, v, "v", metaFlags);
            snprintf(out, sizeof(out), "%llu", (unsigned long long)v);
        }
        else
        {
            core::string v("preset");
            ReadField(text, v, "v", metaFlags);
            // Other type names end up here and return before the fixed buffer is used, so the
            // length of the string is not limited by it. Rendering through c_str() compares the
            // text up to the first zero byte.
            return std::string("\"") + v.c_str() + "\"";
        }
        return out;
    }
}

// A member of an unsuitable kind does not keep the old value: null, an object or an array gives
// zero, false or the empty string. That differs from a missing member, which leaves the field
// alone.
TEST(JsonScalars, MembersReadIntoEachFieldType)
{
    // The hexadecimal rows spell the eight bytes in memory order, lowest first: ABCDEF followed by
    // zeros is 0xEFCDAB, or 15715755. Exactly sixteen hexadecimal digits are needed, in either
    // case; a shorter string, a bad digit or a plain number gives 0.
    struct Case
    {
        const char* fieldType;
        const char* member;
        int metaFlags;
        const char* expected;
    };
    // Narrow fields keep the low bits: 300 - 256 = 44, 70000 - 65536 = 4464 and 200 - 256 = -56.
    // For a 32-bit int, a real is first clamped to the unsigned range and then reinterpreted, so
    // 3e9 becomes 3000000000 - 4294967296 = -1294967296, 1e20 becomes 4294967295 and thus -1, and
    // -3.7 becomes 0. The integer -3 bypasses that path and stays -3. The string "0.1" reaches a
    // double with float precision only, while the number 0.1 keeps full precision.
    const Case cases[] = {
        // 8-bit unsigned, with and without the boolean form
        {"UInt8", "3", kTreatIntegerValueAsBoolean, "3"},
        {"UInt8", "true", kTreatIntegerValueAsBoolean, "1"},
        {"UInt8", "false", kTreatIntegerValueAsBoolean, "0"},
        {"UInt8", "true", 0, "0"},
        {"UInt8", "300", 0, "44"},
        // signed 32-bit: integers as they are, other numbers truncated into 0..4294967295
        {"int", "-3", 0, "-3"},
        {"int", "-3.7", 0, "0"},
        {"int", "3.7", 0, "3"},
        {"int", "3e9", 0, "-1294967296"},
        {"int", "3000000000", 0, "-1294967296"},
        {"int", "1e20", 0, "-1"},
        {"int", "NaN", 0, "0"},
        {"int", "\"42abc\"", 0, "42"},
        {"int", "\"-12\"", 0, "-12"},
        {"int", "\"x1\"", 0, "0"},
        {"int", "true", 0, "0"},
        {"int", "null", 0, "0"},
        {"int", "{}", 0, "0"},
        {"unsigned int", "4000000000", 0, "4000000000"},
        {"unsigned int", "-5", 0, "0"},
        {"SInt16", "70000", 0, "4464"},
        {"SInt8", "200", 0, "-56"},
        {"UInt16", "65537", 0, "1"},
        // booleans
        {"bool", "\"TRUE\"", 0, "true"},
        {"bool", "\"yes\"", 0, "false"},
        {"bool", "0", 0, "false"},
        {"bool", "2.5", 0, "true"},
        {"bool", "null", 0, "false"},
        // reals: strings without exponents
        {"float", "\"1e3\"", 0, "1"},
        {"float", "1e3", 0, "1000"},
        {"float", "\"-2.5x\"", 0, "-2.5"},
        {"float", "\".5\"", 0, "0.5"},
        {"float", "\"abc\"", 0, "0"},
        {"float", "null", 0, "0"},
        {"double", "\"0.1\"", 0, "0.10000000149011612"},
        {"double", "0.1", 0, "0.10000000000000001"},
        // 64-bit: hexadecimal form, integers, reals clamped, strings
        {"UInt64", "\"0100000000000000\"", kTransferAsHex64, "1"},
        {"UInt64", "\"ABCDEF0000000000\"", kTransferAsHex64, "15715755"},
        {"UInt64", "\"abcdef0000000000\"", kTransferAsHex64, "15715755"},
        {"UInt64", "\"01\"", kTransferAsHex64, "0"},
        {"UInt64", "\"010000000000000g\"", kTransferAsHex64, "0"},
        {"UInt64", "1", kTransferAsHex64, "0"},
        {"SInt64", "\"ffffffffffffffff\"", kTransferAsHex64, "-1"},
        {"SInt64", "-5000000000", 0, "-5000000000"},
        {"SInt64", "-2.9", 0, "-2"},
        {"SInt64", "1e30", 0, "9223372036854775807"},
        {"SInt64", "NaN", 0, "0"},
        {"SInt64", "\"123abc\"", 0, "123"},
        {"SInt64", "true", 0, "0"},
        {"SInt64", "null", 0, "0"},
        {"UInt64", "18446744073709551615", 0, "18446744073709551615"},
        {"UInt64", "-1.5", 0, "0"},
        {"UInt64", "\"-4\"", 0, "0"},
        // strings
        {"string", "2.75", 0, "\"2.750000\""},
        {"string", "true", 0, "\"true\""},
        {"string", "false", 0, "\"false\""},
        {"string", "-7", 0, "\"-7\""},
        {"string", "3000000000", 0, "\"3000000000\""},
        {"string", "-5000000000", 0, "\"-5000000000\""},
        {"string", "18446744073709551615", 0, "\"18446744073709551615\""},
        {"string", "\"a\\u0000b\"", 0, "\"a\""},
        {"string", "null", 0, "\"\""},
        {"string", "[1]", 0, "\"\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, ReadScalarAs(c.fieldType, c.member, c.metaFlags)) << c.fieldType << " from " << c.member;
}

TEST(JsonScalars, WrittenForms)
{
    uint8_t flag = 1, byte = 200;
    bool yes = true;
    int32_t negative = -1;
    uint32_t large = 4000000000u;
    int64_t s64 = -5000000000;
    uint64_t one = 1;
    float half = 0.5f, tenth = 0.1f, zero = 0.0f;
    double exact = 0.1;
    core::string withZero;
    // The explicit length of 5 is needed to get the zero byte and the cd behind it into the
    // string; the writer later stops at that zero.
    withZero.assign("ab\0cd", 5);
    EXPECT_EQ("{\"v\":true}", WriteField(flag, "v", kTreatIntegerValueAsBoolean));
    EXPECT_EQ("{\"v\":200}", WriteField(byte));
    EXPECT_EQ("{\"v\":true}", WriteField(yes));
    EXPECT_EQ("{\"v\":-1}", WriteField(negative));
    EXPECT_EQ("{\"v\":4000000000}", WriteField(large));
    EXPECT_EQ("{\"v\":-5000000000}", WriteField(s64));
    EXPECT_EQ("{\"v\":1}", WriteField(one));
    EXPECT_EQ("{\"v\":\"0100000000000000\"}", WriteField(one, "v", kTransferAsHex64));
    // The value is 0xFFFFFFFED5FA0E00, and its bytes are written lowest first: 00 0e fa d5 fe ff
    // ff ff.
    EXPECT_EQ("{\"v\":\"000efad5feffffff\"}", WriteField(s64, "v", kTransferAsHex64));
    EXPECT_EQ("{\"v\":0.5}", WriteField(half));
    // The float is widened to double before rendering, which exposes its real value; the double
    // 0.1 further down renders in its short form.
    EXPECT_EQ("{\"v\":0.10000000149011612}", WriteField(tenth));
    // A real keeps its fraction even when it is zero, so it does not look like the integer 0.
    EXPECT_EQ("{\"v\":0.0}", WriteField(zero));
    EXPECT_EQ("{\"v\":0.1}", WriteField(exact));
    EXPECT_EQ("{\"v\":\"ab\"}", WriteField(withZero));
}

TEST(JsonScalars, HexFormRoundTripsAndIsInherited)
{
    Hex64Pair value;
    value.s = -2;
    value.u = 0x0123456789ABCDEFull;
    // The flag is passed for the structure only, and both 64-bit fields inherit it. The lowest
    // byte comes first, so -2 starts with fe and 0x0123456789ABCDEF starts with ef.
    const std::string text = WriteField(value, "v", kTransferAsHex64);
    EXPECT_EQ("{\"v\":{\"s\":\"feffffffffffffff\",\"u\":\"efcdab8967452301\"}}", text);
    Hex64Pair back;
    ASSERT_TRUE(ReadField(text, back, "v", kTransferAsHex64));
    EXPECT_EQ(value.s, back.s);
    EXPECT_EQ(value.u, back.u);
    // Without the flag the strings are decimal text.
    Hex64Pair plain;
    ASSERT_TRUE(ReadField(text, plain));
    // Both strings begin with a letter, so there is no leading integer to take and the result is
    // 0. Writing and reading must therefore use the same flag.
    EXPECT_EQ(0, plain.s);
    EXPECT_EQ(0u, plain.u);
}

TEST(JsonScalars, ArrayElementsUseTheArraysMetaFlags)
{
    std::vector<uint8_t> flags{1, 0, 1};
    const std::string text = WriteField(flags, "v", kTreatIntegerValueAsBoolean);
    EXPECT_EQ("{\"v\":[true,false,true]}", text);
    std::vector<uint8_t> back;
    ASSERT_TRUE(ReadField(text, back, "v", kTreatIntegerValueAsBoolean));
    EXPECT_EQ(flags, back);
    // Without the flag a boolean is not a number for an 8-bit field, so each element becomes 0.
    // The array still takes its three elements from the text.
    ASSERT_TRUE(ReadField(text, back));
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 0}), back);
}

// [SECTION] Rendering and parsing
TEST(JsonText, NonFiniteRealsRenderBareAndReadBack)
{
    std::vector<double> values{std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity()};
    // A single transfer serves both renderings: the layout is chosen at output, and producing the
    // text leaves the document as it was.
    JsonWriteTransfer transfer;
    transfer.Transfer(values, "v");
    EXPECT_EQ("{\"v\":[NaN,Infinity,-Infinity]}", Output(transfer));
    EXPECT_EQ("{\n    \"v\": [\n        NaN,\n        Infinity,\n        -Infinity\n    ]\n}",
              Output(transfer, JsonWriteTransfer::kOutputPretty));
    for (const std::string& text : {Output(transfer), Output(transfer, JsonWriteTransfer::kOutputPretty)})
    {
        std::vector<double> back;
        ASSERT_TRUE(ReadField(text, back));
        ASSERT_EQ(3u, back.size());
        // NaN compares unequal to itself, so it needs isnan, while the infinities can be compared
        // directly.
        EXPECT_TRUE(isnan(back[0]));
        EXPECT_EQ(values[1], back[1]);
        EXPECT_EQ(values[2], back[2]);
    }
    // The reader accepts more spellings than the writer produces: Inf is taken like Infinity, and
    // a sign before NaN is allowed.
    std::vector<float> tokens;
    ASSERT_TRUE(ReadField("{\"v\":[Inf,-Inf,-NaN,Infinity]}", tokens));
    ASSERT_EQ(4u, tokens.size());
    EXPECT_EQ(std::numeric_limits<float>::infinity(), tokens[0]);
    EXPECT_EQ(-std::numeric_limits<float>::infinity(), tokens[1]);
    EXPECT_TRUE(isnan(tokens[2]));
    EXPECT_EQ(std::numeric_limits<float>::infinity(), tokens[3]);
}

TEST(JsonText, StringEscapes)
{
    core::string text;
    text.assign("\"\\\b\t\n\f\r\x01\x1f/\xc3\xa9", 12);
    EXPECT_EQ("{\"v\":\"\\\"\\\\\\b\\t\\n\\f\\r\\u0001\\u001F/\xc3\xa9\"}", WriteField(text));
    core::string back;
    ASSERT_TRUE(ReadField(WriteField(text), back));
    EXPECT_EQ(text, back);
}

TEST(JsonText, PrettyOutputIndentsFourSpaces)
{
    Pair pair;
    pair.a = 1;
    pair.b = 2;
    NoFields none;
    JsonWriteTransfer transfer;
    transfer.Transfer(pair, "p");
    transfer.Transfer(none, "n");
    // An object without members stays {} on one line even in the indented form.
    EXPECT_EQ("{\n    \"p\": {\n        \"a\": 1,\n        \"b\": 2\n    },\n    \"n\": {}\n}",
              Output(transfer, JsonWriteTransfer::kOutputPretty));
    EXPECT_EQ("{\"p\":{\"a\":1,\"b\":2},\"n\":{}}", Output(transfer));
}

TEST(JsonText, InPlaceParsingDecodesInsideTheText)
{
    // This must be a writable array: in-place parsing overwrites the text, turning the backslash
    // and n into a single newline byte. It is declared before the transfer so that it outlives it.
    char text[] = "{\"v\":\"a\\nb\"}";
    JsonReadTransfer transfer(text, true, kNoTransferFlags, kMemTempAlloc);
    core::string value;
    transfer.Transfer(value, "v");
    EXPECT_TRUE(transfer.LastFieldFound());
    EXPECT_EQ(core::string("a\nb"), value);
}

// [SECTION] Failures and flags
TEST(JsonFailures, UnreadableTextLeavesTheDocumentNullQuietly)
{
    // Several of these contain a complete {"v":1}, followed by stray text or a second value or
    // preceded by a comment. An error anywhere discards the whole document, so v is not found
    // there either. The bare token nan is refused in lower case.
    const char* texts[] = {"", "   ", "{", "{\"v\":1,}", "{\"v\":1} x", "{\"v\":1}{}", "// c\n{\"v\":1}", "nan"};
    LogCapture log;
    for (const char* text : texts)
    {
        JsonReadTransfer transfer(text);
        int32_t v = 5;
        transfer.Transfer(v, "v");
        EXPECT_FALSE(transfer.LastFieldFound()) << text;
        EXPECT_EQ(5, v) << text;
        EXPECT_EQ(nullptr, transfer.FindChild("v")) << text;
        EXPECT_TRUE(transfer.GetCurrentNode()->IsNull()) << text;
        EXPECT_EQ(1, transfer.GetVersion()) << text;
    }
    // A null text pointer is accepted and gives the same null root as unreadable text.
    JsonReadTransfer none(nullptr);
    EXPECT_TRUE(none.GetCurrentNode()->IsNull());
    EXPECT_TRUE(log.entries.empty());
    // Whitespace after the value is fine.
    int32_t v = 0;
    EXPECT_TRUE(ReadField(" {\"v\":3}\n\t ", v));
    EXPECT_EQ(3, v);
}

TEST(JsonFailures, DeeplyNestedTextsParseWithoutExhaustingTheStack)
{
    // A parser that recursed would need a stack frame for each of the 100000 levels. The member w
    // behind the array shows that parsing carried on to the end of the text.
    const std::string deep = "{\"v\":" + std::string(100000, '[') + std::string(100000, ']') + ",\"w\":1}";
    std::vector<int32_t> v{5};
    int32_t w = 0;
    JsonReadTransfer transfer(deep.c_str());
    transfer.Transfer(v, "v");
    transfer.Transfer(w, "w");
    EXPECT_EQ(1u, v.size());  // one element, an array: read as 0
    EXPECT_EQ(0, v[0]);
    EXPECT_EQ(1, w);
    // Nothing is closed here, so the error only appears once all 100000 levels are open, and
    // giving up must not depend on stack depth either.
    JsonReadTransfer unclosed(std::string(100000, '[').c_str());
    EXPECT_TRUE(unclosed.GetCurrentNode()->IsNull());
}

TEST(JsonFailures, ArrayFromNullEmptiesAndFromAnythingElseLogsAndKeeps)
{
    LogCapture log;
    dynamic_array<int32_t> values;
    values.PushBack(1);
    values.PushBack(2);
    // A wrong kind still counts as found, so the return value alone does not tell the caller that
    // the array was left unchanged; the log entry does.
    EXPECT_TRUE(ReadField("{\"v\":{}}", values));
    EXPECT_EQ(1, log.Count("Unexpected node type."));
    EXPECT_EQ(2u, values.size());
    EXPECT_TRUE(ReadField("{\"v\":7}", values));
    EXPECT_EQ(2, log.Count("Unexpected node type."));
    EXPECT_EQ(2u, values.size());
    // Null is the one non-array value that empties the array, and it does so without a log entry.
    EXPECT_TRUE(ReadField("{\"v\":null}", values));
    EXPECT_EQ(0u, values.size());
    // Elements follow the scalar rules: the string "4" gives 4 and null gives 0, neither of which
    // is logged.
    EXPECT_TRUE(ReadField("{\"v\":[3,\"4\",null]}", values));
    ASSERT_EQ(3u, values.size());
    EXPECT_EQ(3, values[0]);
    EXPECT_EQ(4, values[1]);
    EXPECT_EQ(0, values[2]);
    // The total is still the two entries from the object and the number, which confirms that the
    // later reads logged nothing.
    EXPECT_EQ(2u, log.entries.size());
}

TEST(JsonFailures, AMemberAddedToANumberIsDroppedWithAnError)
{
    LogCapture log;
    MemberOfANumber value;
    EXPECT_EQ("{\"v\":5}", WriteField(value));
    EXPECT_EQ(1, log.Count("Unexpected node type."));
}

TEST(JsonFlags, SkippableFieldsAreLeftOutBothWaysUnderFlag2)
{
    Skippable value;
    // Leaving a field out takes both flags, one on the transfer and one on the field. The unmarked
    // field is still written here, and the marked one is written by the next call, whose transfer
    // lacks the flag.
    EXPECT_EQ("{\"kept\":1}", WriteRoot(value, kSkipSkippableFields));
    EXPECT_EQ("{\"kept\":1,\"skipped\":2}", WriteRoot(value));

    const std::string text = "{\"kept\":10,\"skipped\":20}";
    Skippable skipping;
    ReadRoot(text, skipping, kSkipSkippableFields);
    EXPECT_EQ(10, skipping.kept);
    // The text does offer 20, but the marked field is passed over when reading as well and keeps
    // its initial 2.
    EXPECT_EQ(2, skipping.skipped);
    Skippable reading;
    ReadRoot(text, reading);
    EXPECT_EQ(20, reading.skipped);

    // Only a field's own flags count: a marked structure is left out, its fields are not
    // marked by inheritance alone.
    Pair pair;
    JsonWriteTransfer transfer(kSkipSkippableFields);
    transfer.Transfer(pair, "marked", kSkippableField);
    transfer.Transfer(pair, "plain");
    EXPECT_EQ("{\"plain\":{\"a\":-1,\"b\":-1}}", Output(transfer));
}

}  // namespace json_transfer_tests

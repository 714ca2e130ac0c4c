// The converting read: field lookups by name in the stored tree, skipping of stored data,
// the conversion table, former field names, bounds of stored counts, and a class read from
// data that an older layout of it wrote.
#include <gtest/gtest.h>

#include <ctype.h>
#include <string.h>

#include <initializer_list>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "Runtime/Objects/BaseObjects/ClassList.h"
#include "Runtime/Objects/BaseObjects/TypeRegistry.h"
#include "Runtime/Objects/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Objects/Serialize/MemoryCacherRead.h"
#include "Runtime/Objects/Serialize/RenamedFields.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Serialize/TypeConversions.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"
#include "Runtime/Objects/Tests/SerializeTestSupport.h"

namespace converting_read_tests
{

using serializetest::CorruptionMessage;
using serializetest::LogCapture;
using serializetest::RecordingCacheReader;
using serializetest::ToDynamicArray;

// [SECTION] Test support
namespace
{
    // LogCapture counts entries by this text, so it has to match what the reader logs for a wrong
    // root name.
    const char kRootNameMessage[] = "name != m_OldBaseType.Name()";

    // Stored bytes in either byte order.
    class StoredBytes
    {
    public:
        explicit StoredBytes(bool bigEndian = false) : m_BigEndian(bigEndian) {}

        // The low bytes of value go out in the chosen order: Value(0x1234, 2) appends 34 12 for
        // little endian and 12 34 for big endian. The size may be at most 8, since a shift by 64
        // bits or more is undefined. Returning the object lets a test write a whole layout as one
        // chain.
        StoredBytes& Value(uint64_t value, int size)
        {
            for (int i = 0; i < size; ++i)
            {
                const int shift = 8 * (m_BigEndian ? size - 1 - i : i);
                bytes.push_back((uint8_t)(value >> shift));
            }
            return *this;
        }
        StoredBytes& Int(int32_t value) { return Value((uint32_t)value, 4); }
        // Copies the bit pattern through memcpy, so the float goes through the same byte ordering
        // as an integer.
        StoredBytes& Float(float value)
        {
            uint32_t bits;
            memcpy(&bits, &value, 4);
            return Value(bits, 4);
        }
        // A count, the characters without their terminator, then padding: "abc" takes 4 + 3 + 1 =
        // 8 bytes and "four" takes 8 with no padding. The byte order applies to the count only.
        StoredBytes& Text(const char* text)
        {
            Int((int32_t)strlen(text));
            for (const char* p = text; *p != 0; ++p)
                bytes.push_back((uint8_t)*p);
            return Align();
        }
        // Pads to a multiple of four counted from the start of the buffer, so offsets come out
        // right only while the buffer begins where the stored object begins.
        StoredBytes& Align()
        {
            while (bytes.size() % 4 != 0)
                bytes.push_back(0);
            return *this;
        }

        std::vector<uint8_t> bytes;

    private:
        bool m_BigEndian;
    };

    // A stored tree from a pre-order node list; the first node is the root.
    struct StoredNode
    {
        int depth;
        const char* type;
        const char* name;
        // The trees below give -1 to nodes whose size depends on their contents, such as strings
        // and arrays.
        int32_t byteSize;
        uint32_t metaFlags = 0;
        bool isArray = false;
        int16_t version = 1;
    };

    // The stack parents holds the index of the latest node at each depth. With the nodes Base
    // (depth 0), m_Text (1), Array (2), size (3) and data (3), the second depth 3 node cuts the
    // stack back to three entries and again finds Array on top. A node may be at most one level
    // deeper than the one before it, and only the first may have depth 0.
    void BuildTree(TypeTree& tree, std::initializer_list<StoredNode> nodes)
    {
        tree.Reset();
        std::vector<int> parents;
        int index = 0;
        for (const StoredNode& desc : nodes)
        {
            // After Reset the tree has its root at index 0, so the first description fills that
            // node in and the others are appended.
            if (index == 0)
            {
                tree.Nodes()[0].typeNameOffset = tree.StoreName(desc.type);
                tree.Nodes()[0].nameOffset = tree.StoreName(desc.name);
            }
            else
            {
                // Cutting the stack to the node's depth drops its earlier siblings and their
                // children, which leaves the parent at the back.
                parents.resize((size_t)desc.depth);
                tree.AppendChild(parents.back(), desc.type, desc.name);
            }
            // The running index finds the node just added, because nodes are appended in the order
            // of the list.
            TypeTreeNode& node = tree.Nodes()[(size_t)index];
            node.byteSize = desc.byteSize;
            node.metaFlags = desc.metaFlags;
            node.isArray = desc.isArray ? 1 : 0;
            node.version = desc.version;
            parents.resize((size_t)desc.depth + 1);
            parents.back() = index;
            ++index;
        }
    }

    // Stored data for a converting read: the tree of the layout that wrote it and its bytes.
    struct StoredData
    {
        TypeTree tree;
        dynamic_array<uint8_t> bytes{kMemDefault};

        // Runs the same Transfer once to describe the layout and once to write the bytes, so the
        // two cannot disagree. The parameter is not const because the Transfer methods of the test
        // structures are not. The root gets the name "Base", which ConvertRead asks for by
        // default.
        template<class Old>
        static StoredData Written(Old& old)
        {
            StoredData data;
            GenerateTypeTree(old, "Base", data.tree);
            WriteValueToMemory(old, data.bytes);
            return data;
        }
    };

    template<class New>
    uint64_t ConvertRead(const StoredData& stored, New& value, uint32_t flags = kNoTransferFlags,
                         const RenamedFieldTable* renamedFields = nullptr, const char* rootName = "Base")
    {
        // Declared before the transfer that reads through it, so it is destroyed after it.
        MemoryCacheReader cacher(stored.bytes);
        ConvertingReadTransfer transfer(stored.tree.Root(), cacher, 0, stored.bytes.size(), flags, kMemDefault,
                                        nullptr, renamedFields);
        transfer.Transfer(value, rootName);
        // The answer is the position behind the last field read, which need not be the end of the
        // data when the fields are read in another order.
        return transfer.End();
    }

    class ConvertingRead : public ::testing::Test
    {
    public:
        // Both tables are global and the reads below look things up in them. Registering again
        // changes nothing, so it does no harm that each suite built on this fixture runs it.
        static void SetUpTestSuite()
        {
            RegisterTypeConversions();
            RegisterBuiltinRenamedFields();
        }
    };
}

// [SECTION] Field lookups
namespace
{
    // Together with PairBA this forms the pattern of most tests here: one structure writes the
    // data, another reads it, and both answer the same type name so that the reader takes them for
    // one class with two layouts.
    struct PairAB
    {
        int a = 0;
        int b = 0;
        static const char* GetTypeString() { return "Pair"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(a, "a");
            transfer.Transfer(b, "b");
        }
    };

    struct PairBA
    {
        // Starts at -1, so a field that was not read can be told from one that was read as zero.
        int a = -1;
        int b = -1;
        int c = 99;  // not in the stored data
        static const char* GetTypeString() { return "Pair"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // The order matters: b is stored behind a, c is not stored at all, and a lies before
            // the position reached by then. The lookup therefore has to run ahead, fail and still
            // find an earlier field.
            transfer.Transfer(b, "b");
            transfer.Transfer(c, "c");
            transfer.Transfer(a, "a");
        }
    };
}

TEST_F(ConvertingRead, FieldsInAnotherOrderAreFoundAndMissingOnesKeepTheirValues)
{
    PairAB old;
    old.a = 11;
    old.b = 22;
    StoredData stored = StoredData::Written(old);

    PairBA value;
    EXPECT_EQ(4u, ConvertRead(stored, value));  // the last read was a, at 0
    EXPECT_EQ(11, value.a);
    EXPECT_EQ(22, value.b);
    EXPECT_EQ(99, value.c);
}

// Calls BeginTransfer by hand to see its four answers: readable as raw bytes, matching but to be
// read by the general way, of another type, and missing.
TEST_F(ConvertingRead, BeginTransferTellsHowToReadTheStoredField)
{
    TypeTree tree;
    BuildTree(tree, {{0, "Thing", "Base", -1, kAnyChildUsesAlignBytesFlag},
                     {1, "int", "m_Int", 4},
                     {1, "bool", "m_Bool", 1, kAlignBytesFlag},
                     {1, "string", "m_Text", -1, kAlignBytesFlag},
                     {2, "Array", "Array", -1, kHideInEditorMask, true},
                     {3, "int", "size", 4},
                     {3, "char", "data", 1},
                     {1, "SInt64", "m_Long", 8}});
    // The offsets expected below follow from this line: m_Int at 0, m_Bool at 4 with three bytes
    // of padding, the length of m_Text at 8, its two characters at 12 with two bytes of padding,
    // and m_Long from 16 to 24.
    dynamic_array<uint8_t> bytes = ToDynamicArray(StoredBytes().Int(5).Value(1, 1).Align().Text("hi").Value(9, 8).bytes);
    MemoryCacheReader cacher(bytes);
    ConvertingReadTransfer transfer(tree.Root(), cacher, 0, bytes.size(), kNoTransferFlags, kMemDefault);

    // The root is begun like any other field, and the lookups that follow search among its
    // children. It is ended last, after the other fields.
    ASSERT_EQ(kStoredFieldMatches, transfer.BeginTransfer("Base", "Thing", nullptr));
    ConversionFunction converter = nullptr;
    EXPECT_EQ(kStoredFieldMatchesAsBytes, transfer.BeginTransfer("m_Int", "int", &converter));
    EXPECT_EQ(0u, transfer.GetStoredPosition());
    transfer.EndTransfer();
    EXPECT_EQ(kStoredFieldMatches, transfer.BeginTransfer("m_Bool", "bool", &converter));  // aligned after
    EXPECT_EQ(4u, transfer.GetStoredPosition());
    transfer.EndTransfer();
    EXPECT_EQ(kStoredFieldMatches, transfer.BeginTransfer("m_Text", "string", &converter));  // variable size
    EXPECT_EQ(8u, transfer.GetStoredPosition());
    transfer.EndTransfer();
    EXPECT_EQ(kStoredFieldNeedsConversion, transfer.BeginTransfer("m_Long", "int", &converter));
    EXPECT_EQ(nullptr, converter);  // nothing converts from "SInt64"
    EXPECT_EQ(16u, transfer.GetStoredPosition());
    transfer.EndTransfer();
    // The field was found, and that is what counts here; it makes no difference that no converter
    // existed for it.
    EXPECT_TRUE(transfer.DidReadLastField());
    EXPECT_EQ(kStoredFieldMatchesAsBytes, transfer.BeginTransfer("m_Long", "int", &converter, true));  // forced
    transfer.EndTransfer();
    // A missing field opens nothing and so must not be ended. The EndTransfer two lines down
    // already closes the root.
    EXPECT_EQ(kStoredFieldMissing, transfer.BeginTransfer("m_Missing", "int", &converter));
    EXPECT_FALSE(transfer.DidReadLastField());
    transfer.EndTransfer();  // the root
    transfer.End();
    EXPECT_FALSE(transfer.GetCachedReader().IsOutOfBounds());
}

// Only the name of the root is wrong. It costs one log entry, and the count of all entries makes
// sure that the fields underneath do not add more.
TEST_F(ConvertingRead, AWrongRootNameIsLoggedOnceAndTheFieldsAreStillRead)
{
    LogCapture log;
    PairAB old;
    old.a = 3;
    old.b = 4;
    StoredData stored = StoredData::Written(old);

    PairBA value;
    ConvertRead(stored, value, kNoTransferFlags, nullptr, "Root");
    EXPECT_EQ(1, log.Count(kRootNameMessage));
    EXPECT_EQ(1u, log.entries.size());
    EXPECT_EQ(3, value.a);
    EXPECT_EQ(4, value.b);
}

TEST_F(ConvertingRead, AnArrayWithoutStoredSizeKeepsTheCountGiven)
{
    TypeTree tree;
    // The array node has just an element child and no "size" child, so there is no stored count to
    // read.
    BuildTree(tree, {{0, "Thing", "Base", -1}, {1, "Array", "m_List", -1, 0, true}, {2, "int", "data", 4}});
    dynamic_array<uint8_t> bytes = ToDynamicArray(StoredBytes().Int(1).bytes);
    MemoryCacheReader cacher(bytes);
    ConvertingReadTransfer transfer(tree.Root(), cacher, 0, bytes.size(), kNoTransferFlags, kMemDefault);
    transfer.BeginTransfer("Base", "Thing", nullptr);
    // The count goes in as well as out: a stored count would replace it, and here the caller's 5
    // has to survive.
    int32_t count = 5;
    ASSERT_TRUE(transfer.BeginArrayTransfer("m_List", "Array", count));
    EXPECT_EQ(5, count);
    transfer.EndArrayTransfer();
    // An array that is not found answers false and opens nothing, so just the root is left to be
    // ended.
    EXPECT_FALSE(transfer.BeginArrayTransfer("m_Other", "Array", count));
    transfer.EndTransfer();
}

// [SECTION] Versions
namespace
{
    struct VersionedOld
    {
        int value = 0;
        static const char* GetTypeString() { return "Versioned"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // The version is kept in the type tree, not in the bytes, and the reader compares
            // against it there.
            transfer.SetVersion(2);
            transfer.Transfer(value, "value");
        }
    };

    struct VersionedNew
    {
        int value = 0;
        // The three flags start with the opposite of what the test expects, so a query that does
        // nothing cannot pass.
        bool current = true;
        bool atMostTwo = false;
        bool storedTwo = false;
        static const char* GetTypeString() { return "Versioned"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // Has to come before the queries. IsCurrentVersion compares the stored version, 2 in
            // this test, with the one set here, and so answers false.
            transfer.SetVersion(3);
            current = transfer.IsCurrentVersion();
            atMostTwo = transfer.IsStoredVersionAtMost(2);
            storedTwo = transfer.IsStoredVersion(2);
            transfer.Transfer(value, "value");
        }
    };
}

TEST_F(ConvertingRead, VersionQueriesAnswerForTheStoredStructure)
{
    VersionedOld old;
    old.value = 8;
    StoredData stored = StoredData::Written(old);
    VersionedNew value;
    ConvertRead(stored, value);
    EXPECT_FALSE(value.current);
    EXPECT_TRUE(value.atMostTwo);
    EXPECT_TRUE(value.storedTwo);
    EXPECT_EQ(8, value.value);
}

// [SECTION] The conversion table
namespace
{
    struct ConversionCase
    {
        const char* stored;
        int storedSize;
        // Only the lowest storedSize bytes are written, so negative numbers are given as their bit
        // pattern in that width: 0xFF in one byte is -1 for "SInt8".
        uint64_t storedValue;
        const char* expected;
        int expectedSize;
        uint64_t expectedValue;  // the destination's bytes, as a little-endian number
    };

    uint64_t FloatBits(float value)
    {
        uint32_t bits;
        memcpy(&bits, &value, 4);
        return bits;
    }
    uint64_t DoubleBits(double value)
    {
        uint64_t bits;
        memcpy(&bits, &value, 8);
        return bits;
    }

    // Builds a name that gtest accepts, for example "unsigned_int_4294967295_to_int". The stored
    // value is part of it because some type pairs occur more than once, such as int to float with
    // 7 and with -3. The cast keeps isalnum from being called with a negative char, which is
    // undefined.
    std::string CaseName(const ConversionCase& c)
    {
        std::string name = std::string(c.stored) + "_" + std::to_string(c.storedValue) + "_to_" + c.expected;
        for (char& ch : name)
            if (!isalnum((unsigned char)ch))
                ch = '_';
        return name;
    }

    // One field "v" of the stored type, read as the expected type through its converter.
    struct OneStoredField
    {
        OneStoredField(const char* stored, int storedSize, uint64_t storedValue, bool bigEndian) : storedType(stored)
        {
            BuildTree(tree, {{0, "Holder", "Base", storedSize}, {1, stored, "v", storedSize}});
            bytes = ToDynamicArray(StoredBytes(bigEndian).Value(storedValue, storedSize).bytes);
        }

        // The converter's answer; false when the table has none.
        bool Convert(const char* expectedType, void* destination, uint32_t flags)
        {
            // A new reader and transfer for each call, so a conversion always starts from the
            // beginning of the data.
            MemoryCacheReader cacher(bytes);
            ConvertingReadTransfer transfer(tree.Root(), cacher, 0, bytes.size(), flags, kMemDefault);
            transfer.BeginTransfer("Base", "Holder", nullptr);
            ConversionFunction converter = nullptr;
            const int result = transfer.BeginTransfer("v", expectedType, &converter);
            // A field of the expected type is read as it is; the table holds same-name
            // integer pairs as well.
            if (result > 0)
                converter = FindConversion(storedType, expectedType);
            // The converter reads from the field that is open at the moment, so it has to run
            // between the begin and the two ends. A null converter is caught before the call and
            // gives false.
            const bool converted = result != kStoredFieldMissing && converter != nullptr && converter(destination, transfer);
            // One end for the field and one for the root.
            transfer.EndTransfer();
            transfer.EndTransfer();
            transfer.End();
            return converted;
        }

        const char* storedType;
        TypeTree tree;
        dynamic_array<uint8_t> bytes{kMemDefault};
    };

    // Each run gets a table row together with a byte order. The suite inherits the set-up of
    // ConvertingRead, without which no converter would be registered.
    class Conversions : public ConvertingRead, public ::testing::WithParamInterface<std::tuple<ConversionCase, bool>>
    {
    };
}

TEST_P(Conversions, ConvertTheStoredValueAndWriteExactlyTheExpectedWidth)
{
    const ConversionCase& c = std::get<0>(GetParam());
    const bool bigEndian = std::get<1>(GetParam());
    OneStoredField field(c.stored, c.storedSize, c.storedValue, bigEndian);
    uint8_t destination[16];
    // Fills sixteen bytes with a pattern so that a converter writing more than the width of its
    // type is caught, even for the 8-byte types.
    memset(destination, 0xCC, sizeof(destination));
    ASSERT_TRUE(field.Convert(c.expected, destination, bigEndian ? kSwapEndianess : kNoTransferFlags));
    // Starts at zero because only expectedSize bytes are copied in; the upper bytes must compare
    // as zero.
    uint64_t written = 0;
    memcpy(&written, destination, (size_t)c.expectedSize);
    EXPECT_EQ(c.expectedValue, written);
    for (size_t i = (size_t)c.expectedSize; i < sizeof(destination); ++i)
        EXPECT_EQ(0xCC, destination[i]) << "byte " << i << " written";
}

// Widening follows the sign of the stored type: 0x80 as "SInt8" becomes 0xFF80 in 16 bits, while
// 0xFFFFFFFF as "unsigned int" becomes 0x00000000FFFFFFFF in 64. Narrowing keeps the low bytes:
// 300 is 0x12C, and its low byte 0x2C is 44. The 21 rows run once in each byte order, which makes
// 42 tests.
INSTANTIATE_TEST_SUITE_P(
    ConvertingRead, Conversions,
    ::testing::Combine(
        ::testing::Values(
            ConversionCase{"int", 4, 7, "float", 4, FloatBits(7.0f)},
            ConversionCase{"int", 4, 0xFFFFFFFDu, "float", 4, FloatBits(-3.0f)},
            ConversionCase{"float", 4, FloatBits(1.5f), "double", 8, DoubleBits(1.5)},
            ConversionCase{"double", 8, DoubleBits(2.25), "float", 4, FloatBits(2.25f)},
            ConversionCase{"unsigned int", 4, 0xFFFFFFFFu, "int", 4, 0xFFFFFFFFu},
            ConversionCase{"unsigned int", 4, 0xFFFFFFFFu, "SInt64", 8, 0xFFFFFFFFu},
            ConversionCase{"SInt8", 1, 0xFF, "UInt64", 8, ~0ull},
            ConversionCase{"SInt8", 1, 0x80, "SInt16", 2, 0xFF80},
            ConversionCase{"UInt8", 1, 255, "int", 4, 255},
            ConversionCase{"SInt16", 2, 0xFFFE, "int", 4, 0xFFFFFFFEu},
            ConversionCase{"UInt16", 2, 0xFFFE, "int", 4, 0xFFFE},
            ConversionCase{"int", 4, 0xFFFFFFFFu, "UInt64", 8, ~0ull},
            ConversionCase{"int", 4, 300, "SInt8", 1, 44},
            ConversionCase{"int", 4, 0x12345, "UInt16", 2, 0x2345},
            ConversionCase{"UInt64", 8, 0x100000005ull, "int", 4, 5},
            ConversionCase{"UInt64", 8, 0x8000000000000000ull, "SInt64", 8, 0x8000000000000000ull},
            ConversionCase{"UInt16", 2, 0x100, "bool", 1, 1},  // cut to a byte it would be 0
            ConversionCase{"int", 4, 0, "bool", 1, 0},
            ConversionCase{"bool", 1, 1, "SInt64", 8, 1},
            ConversionCase{"bool", 1, 1, "bool", 1, 1},
            ConversionCase{"unsigned int", 4, 0x80000000u, "unsigned int", 4, 0x80000000u}),
        ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<ConversionCase, bool>>& info) {
        // The suffix keeps the two runs of one row apart, as gtest wants unique names.
        return CaseName(std::get<0>(info.param)) + (std::get<1>(info.param) ? "_swapped" : "");
    });

// A value with all bits set in its stored width converts to a null type, for both signed and
// unsigned storage. An ID that no class has still yields a record, the one that
// GetUnregisteredType gives for that number.
TEST_F(ConvertingRead, ClassIDsConvertToTypeRecords)
{
    TypeRegistry& registry = GetTypeRegistry();
    struct ClassIDCase
    {
        const char* stored;
        int size;
        uint64_t value;
        const TypeRecord* expected;
    };
    const ClassIDCase cases[] = {
        {"UInt16", 2, 0xFFFF, nullptr},
        {"UInt16", 2, 114, registry.FindTypeByClassID(114)},
        {"SInt16", 2, 0xFFFF, nullptr},
        {"SInt16", 2, 20, registry.FindTypeByClassID(20)},
        {"int", 4, 0xFFFFFFFFu, nullptr},
        {"int", 4, 987654, registry.GetUnregisteredType(987654)},
        {"unsigned int", 4, 0xFFFFFFFFu, nullptr},
        {"unsigned int", 4, 114, registry.FindTypeByClassID(114)},
    };
    // If class 114 were unknown, its expected pointer would be null and the rows using it would
    // prove nothing.
    ASSERT_NE(nullptr, registry.FindTypeByClassID(114));
    EXPECT_STREQ("ManagedBehaviour", registry.FindTypeByClassID(114)->className);
    for (bool bigEndian : {false, true})
    {
        for (const ClassIDCase& c : cases)
        {
            OneStoredField field(c.stored, c.size, c.value, bigEndian);
            const TypeRecord* type = ::TypeOf<Object>();  // anything but the answer
            ASSERT_TRUE(field.Convert("Type*", &type, bigEndian ? kSwapEndianess : kNoTransferFlags)) << c.stored;
            EXPECT_EQ(c.expected, type) << c.stored << " " << c.value << (bigEndian ? " swapped" : "");
        }
    }
}

TEST_F(ConvertingRead, TheEngineRegistersSeventyNineConversionsAndNoneFromSInt64)
{
    // Empties the global table, so the registration below is also what puts it back for the other
    // tests. Doing it twice checks that a pair already present is not counted again.
    ClearTypeConversions();
    EXPECT_EQ(0u, GetTypeConversionTable().GetCount());
    EXPECT_EQ(nullptr, FindConversion("int", "float"));
    RegisterTypeConversions();
    RegisterTypeConversions();
    EXPECT_EQ(79u, GetTypeConversionTable().GetCount());

    // The list includes "SInt64" itself: not even the pair of equal names is in the table. The
    // last check shows that "int" does convert to a type record while "UInt8" does not.
    const char* integers[] = {"UInt64", "SInt64", "int", "unsigned int", "UInt16", "SInt16", "UInt8", "SInt8", "bool"};
    for (const char* expected : integers)
        EXPECT_EQ(nullptr, FindConversion("SInt64", expected)) << expected;
    EXPECT_EQ(nullptr, FindConversion("SInt64", "float"));
    EXPECT_EQ(nullptr, FindConversion("float", "int"));
    EXPECT_EQ(nullptr, FindConversion("UInt8", "Type*"));
    EXPECT_NE(nullptr, FindConversion("int", "Type*"));
}

TEST_F(ConvertingRead, ALaterRegistrationReplacesTheConverter)
{
    struct Replacement
    {
        static bool AlwaysSeven(void* data, ConvertingReadTransfer&)
        {
            *static_cast<float*>(data) = 7.0f;
            return true;
        }
    };
    // A table of its own, so that the replacement does not reach the global converters used by the
    // other tests.
    TypeConversionTable table;
    // Registered with a null function first. The count of 1 afterwards shows that the pair of type
    // names is the key and that a later entry overwrites the function.
    table.Register("int", "float", nullptr);
    table.Register("int", "float", &Replacement::AlwaysSeven);
    EXPECT_EQ(1u, table.GetCount());
    EXPECT_EQ(&Replacement::AlwaysSeven, table.Find("int", "float"));
    EXPECT_EQ(nullptr, table.Find("int", "double"));
}

namespace
{
    struct Wide
    {
        // An int64_t is stored as "SInt64", the one integer type from which nothing converts. The
        // value would not fit an int anyway.
        int64_t v = 1234567890123ll;
        static const char* GetTypeString() { return "Holder"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer) { transfer.Transfer(v, "v"); }
    };
    struct Narrow
    {
        int v = 42;
        static const char* GetTypeString() { return "Holder"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer) { transfer.Transfer(v, "v"); }
    };
}

// The field v is found by name, its type differs and no converter exists, so the reader leaves the
// member at 42. It is neither cut down to an int nor set to zero.
TEST_F(ConvertingRead, AFieldOfAnotherTypeWithoutConverterKeepsItsDefault)
{
    Wide old;
    StoredData stored = StoredData::Written(old);
    Narrow value;
    ConvertRead(stored, value);
    EXPECT_EQ(42, value.v);
}

// [SECTION] Former field names
namespace
{
    struct CameraOld
    {
        bool isOrthoGraphic = false;
        float size = 0;
        static const char* GetTypeString() { return "Camera"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // The name includes its spaces; it is this text that the table of former names has to
            // hold for Camera.
            transfer.Transfer(isOrthoGraphic, "is ortho graphic");
            // The bool takes one byte, so the alignment puts the size at offset 4. The reader has
            // to skip the same padding.
            transfer.Align();
            transfer.Transfer(size, "orthographic size");
        }
    };

    struct CameraNew
    {
        bool orthographic = false;
        float size = 0;
        static const char* GetTypeString() { return "Camera"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(orthographic, "orthographic");
            transfer.Align();
            transfer.Transfer(size, "orthographic size");
        }
    };

    // The same layout under another class name: the Camera's former name does not apply.
    struct NotACamera : CameraNew
    {
        // Hides the name of the base class, while Transfer is inherited unchanged. The two reads
        // thus differ in the type name alone.
        static const char* GetTypeString() { return "Projector"; }
    };
}

// Both reads use the same stored tree, whose root is a Camera. That the second one does not find
// the field shows that former names are looked up under the class being read into, not under the
// stored one. The size keeps its name and is read in both.
TEST_F(ConvertingRead, AFormerNameOfTheClassFindsTheStoredField)
{
    CameraOld old;
    old.isOrthoGraphic = true;
    old.size = 5.5f;
    StoredData stored = StoredData::Written(old);

    CameraNew camera;
    ConvertRead(stored, camera);
    EXPECT_TRUE(camera.orthographic);
    EXPECT_EQ(5.5f, camera.size);

    NotACamera other;
    ConvertRead(stored, other);
    EXPECT_FALSE(other.orthographic);
    EXPECT_EQ(5.5f, other.size);
}

namespace
{
    struct PairRenamed
    {
        int first = 0;
        int b = 0;
        static const char* GetTypeString() { return "Pair"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(first, "first");
            transfer.Transfer(b, "b");
        }
    };
}

TEST_F(ConvertingRead, ThePerReadTableAddsFormerNamesForOneRead)
{
    PairAB old;
    old.a = 1;
    old.b = 2;
    StoredData stored = StoredData::Written(old);

    RenamedFieldTable renames;
    // Add takes the former name before the current one, as RegisterRenamedField does further down;
    // IsFormerName takes them the other way round.
    renames.Add("Pair", "a", "first");
    PairRenamed value;
    ConvertRead(stored, value, kNoTransferFlags, &renames);
    EXPECT_EQ(1, value.first);
    EXPECT_EQ(2, value.b);

    // The same data read once more without the table. The field stays 0, so the earlier read left
    // nothing behind in the global names.
    PairRenamed without;
    ConvertRead(stored, without);
    EXPECT_EQ(0, without.first);
    EXPECT_EQ(2, without.b);
}

namespace
{
    struct ElementOld
    {
        core::string path;
        float weight = 0;
        static const char* GetTypeString() { return "TransformMaskElement"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(path, "path");
            transfer.Align();
            transfer.Transfer(weight, "weight");
        }
    };
    struct MaskOld
    {
        std::vector<ElementOld> elements;
        static const char* GetTypeString() { return "AvatarMask"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer) { transfer.Transfer(elements, "elements"); }
    };
    struct ElementNew
    {
        core::string m_Path;
        float m_Weight = 0;
        static const char* GetTypeString() { return "TransformMaskElement"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(m_Path, "m_Path");
            transfer.Align();
            transfer.Transfer(m_Weight, "m_Weight");
        }
    };
    struct MaskNew
    {
        std::vector<ElementNew> m_Elements;
        static const char* GetTypeString() { return "AvatarMask"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer) { transfer.Transfer(m_Elements, "m_Elements"); }
    };
}

// Two levels of renaming at once. The list is found as "elements" under the type name AvatarMask,
// and inside each element "path" and "weight" are found under TransformMaskElement. The test adds
// no names itself; they come from the built-in table registered by the fixture.
TEST_F(ConvertingRead, NestedStructuresAreKeyedByTheirTypeName)
{
    MaskOld old;
    old.elements.resize(2);
    old.elements[0].path = "Hips";
    old.elements[0].weight = 1.0f;
    old.elements[1].path = "Hips/Spine";
    old.elements[1].weight = 0.5f;
    StoredData stored = StoredData::Written(old);

    MaskNew mask;
    ConvertRead(stored, mask);
    ASSERT_EQ(2u, mask.m_Elements.size());
    EXPECT_STREQ("Hips", mask.m_Elements[0].m_Path.c_str());
    EXPECT_EQ(1.0f, mask.m_Elements[0].m_Weight);
    EXPECT_STREQ("Hips/Spine", mask.m_Elements[1].m_Path.c_str());
    EXPECT_EQ(0.5f, mask.m_Elements[1].m_Weight);
}

TEST_F(ConvertingRead, TheEngineRenamesAreOneTableWithTheJointFormInEveryConcreteJoint)
{
    const RenamedFieldTable& table = GetRenamedFieldTable();
    // The fixture has already registered the built-in names, so registering them again must leave
    // this count as it is.
    const size_t before = table.GetCount();
    RegisterBuiltinRenamedFields();
    EXPECT_EQ(before, table.GetCount());  // a set: nothing twice

    struct Rename
    {
        const char* className;
        const char* currentName;
        const char* formerName;
    };
    const Rename expected[] = {
        {"Camera", "orthographic", "is ortho graphic"},
        {"PhysicsManager", "m_DefaultSolverVelocityIterations", "m_SolverVelocityIterationCount"},
        {"PhysicsManager", "m_DefaultSolverVelocityIterations", "m_SolverVelocityIterations"},
        {"PlayerSettings", "muteOtherAudioSources", "Override IPod Music"},
        {"ManagedBehaviour", "m_ScriptingClassIdentifier", "m_EditorClassIdentifier"},
        {"RectTransform", "m_AnchoredPosition", "m_Position"},
        {"CharacterInfo", "advance", "width"},
    };
    for (const Rename& r : expected)
        EXPECT_TRUE(table.IsFormerName(r.className, r.currentName, r.formerName)) << r.className << " " << r.formerName;
    // One field may have several former names. Here the two checked above are all there are for
    // it.
    size_t count = 0;
    table.Find("PhysicsManager", "m_DefaultSolverVelocityIterations", &count);
    EXPECT_EQ(2u, count);

    // Each concrete joint has its own entry, because the lookup goes by the exact class name and
    // does not climb to a base class.
    const char* joints[] = {"DistanceJoint2D", "FixedJoint2D", "FrictionJoint2D", "HingeJoint2D", "SliderJoint2D",
                            "SpringJoint2D",   "WheelJoint2D", "RelativeJoint2D", "TargetJoint2D"};
    for (const char* joint : joints)
        EXPECT_TRUE(table.IsFormerName(joint, "m_EnableCollision", "m_CollideConnected")) << joint;
    EXPECT_FALSE(table.IsFormerName("Joint2D", "m_EnableCollision", "m_CollideConnected"));  // abstract
    EXPECT_FALSE(table.IsFormerName("AnchoredJoint2D", "m_EnableCollision", "m_CollideConnected"));
    // A name that was not registered must be refused even though class and current name have an
    // entry.
    EXPECT_FALSE(table.IsFormerName("Camera", "orthographic", "m_Orthographic"));
}

// [SECTION] Arrays
namespace
{
    // Reads element index of the current stored array into text.
    void ReadElement(ConvertingReadTransfer& transfer, int32_t index, core::string& text)
    {
        // Selects which copy of the element node the next lookup means; all elements share the
        // name "data".
        transfer.SetArrayElementIndex(index);
        transfer.Transfer(text, "data");
    }
}

TEST_F(ConvertingRead, StringElementsOutOfOrderWalkEachSkippedElementOnce)
{
    // An array of strings, each aligned after its characters.
    StoredData stored;
    BuildTree(stored.tree, {{0, "StringList", "Base", -1, kAnyChildUsesAlignBytesFlag},
                            {1, "vector", "names", -1, kAnyChildUsesAlignBytesFlag},
                            {2, "Array", "Array", -1, kAnyChildUsesAlignBytesFlag, true},
                            {3, "int", "size", 4},
                            {3, "string", "data", -1, kAlignBytesFlag},
                            {4, "Array", "Array", -1, kHideInEditorMask, true},
                            {5, "int", "size", 4, kHideInEditorMask},
                            {5, "char", "data", 1, kHideInEditorMask}});
    stored.bytes = ToDynamicArray(StoredBytes().Int(3).Text("abc").Text("defghij").Text("kl").bytes);
    // count @0; "abc" @4 .. 12; "defghij" @12 .. 24; "kl" @24 .. 32
    ASSERT_EQ(32u, stored.bytes.size());
    // The cache blocks are 4 bytes, so the length of "defghij" at offset 12 fills block 3 exactly.
    // A lock on that block means that the second element was read or walked over.
    const int32_t secondLengthBlock = 12 / 4;

    // A block size of 4 makes each lock stand for a single stored word. With larger blocks the
    // lengths of neighbouring strings would share one.
    RecordingCacheReader cacher(serializetest::ToVector(stored.bytes), 4);
    ConvertingReadTransfer transfer(stored.tree.Root(), cacher, 0, stored.bytes.size(), kNoTransferFlags, kMemDefault);
    // Counts the locks on the second length since the reader was made, so the expected numbers
    // below add up over the steps and are not per read.
    auto locksOfSecondLength = [&] {
        int n = 0;
        for (int32_t block : cacher.lockedBlocks)
            n += block == secondLengthBlock;
        return n;
    };

    ASSERT_EQ(kStoredFieldMatches, transfer.BeginTransfer("Base", "StringList", nullptr));
    ASSERT_EQ(kStoredFieldMatches, transfer.BeginTransfer("names", "vector", nullptr));
    int32_t count = 0;
    ASSERT_TRUE(transfer.BeginArrayTransfer("Array", "Array", count));
    EXPECT_EQ(3, count);

    core::string text;
    // The first element needs no skipping and occupies blocks 1 and 2, so the second length stays
    // untouched.
    ReadElement(transfer, 0, text);
    EXPECT_STREQ("abc", text.c_str());
    EXPECT_EQ(0, locksOfSecondLength());

    // To get from the first element to the third, the reader has to take the length of the second,
    // because strings have no fixed size. That is the one lock expected.
    ReadElement(transfer, 2, text);
    EXPECT_STREQ("kl", text.c_str());
    EXPECT_EQ(1, locksOfSecondLength());

    ReadElement(transfer, 2, text);  // from the cached position
    EXPECT_STREQ("kl", text.c_str());
    EXPECT_EQ(1, locksOfSecondLength());

    ReadElement(transfer, 0, text);  // before the cached element: from the first
    EXPECT_STREQ("abc", text.c_str());
    EXPECT_EQ(1, locksOfSecondLength());

    // The position of this element is found by walking over "abc". How often block 3 is locked is
    // no longer checked, since reading the string takes its length anyway.
    ReadElement(transfer, 1, text);
    EXPECT_STREQ("defghij", text.c_str());

    // Closes the array, then "names", then the root, in the reverse order of the begins.
    transfer.EndArrayTransfer();
    transfer.EndTransfer();
    transfer.EndTransfer();
    transfer.End();
    EXPECT_FALSE(transfer.GetCachedReader().IsOutOfBounds());
}

namespace
{
    // Numbers and Reals answer the same type name and differ only in the element type. The string
    // behind the array is there to show that the position after it is right.
    struct Numbers
    {
        dynamic_array<int32_t> values{kMemDefault};
        core::string text;
        static const char* GetTypeString() { return "Numbers"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(values, "values");
            transfer.Transfer(text, "text");
            transfer.Align();
        }
    };
    struct Reals
    {
        dynamic_array<float> values{kMemDefault};
        core::string text;
        static const char* GetTypeString() { return "Numbers"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(values, "values");
            transfer.Transfer(text, "text");
            transfer.Align();
        }
    };
}

// Reading ints into ints allows copying the values as one run; reading them into floats has to
// convert each. Both must leave the reader at the same place, or "digits" would come out wrong.
// The value 100000 has an exact float form, so it can be compared directly.
TEST_F(ConvertingRead, ArraysOfPlainValuesReadWholeRunsOrConvertEachElement)
{
    Numbers old;
    for (int32_t v : {3, -1, 100000})
        old.values.push_back(v);
    old.text = "digits";
    StoredData stored = StoredData::Written(old);

    Numbers same;
    ConvertRead(stored, same);
    ASSERT_EQ(3u, same.values.size());
    EXPECT_EQ(3, same.values[0]);
    EXPECT_EQ(-1, same.values[1]);
    EXPECT_EQ(100000, same.values[2]);
    EXPECT_STREQ("digits", same.text.c_str());

    Reals converted;
    ConvertRead(stored, converted);
    ASSERT_EQ(3u, converted.values.size());
    EXPECT_EQ(3.0f, converted.values[0]);
    EXPECT_EQ(-1.0f, converted.values[1]);
    EXPECT_EQ(100000.0f, converted.values[2]);
    EXPECT_STREQ("digits", converted.text.c_str());
}

// A stored count whose elements are stored under another name, or as a type without a
// converter: the elements are not read, and what the array or string held before does not
// show through.
TEST_F(ConvertingRead, ElementsThatCannotBeReadReadAsZero)
{
    struct Case
    {
        const char* name;
        const char* intType;
        const char* charType;
    };
    // Two separate reasons for an unreadable element: a child that is not called "data", and a
    // type name that no conversion starts from.
    for (const Case& c : {Case{"item", "int", "char"}, Case{"data", "Blob", "Glyph"}})
    {
        StoredData stored;
        BuildTree(stored.tree, {{0, "Numbers", "Base", -1},
                                {1, "vector", "values", -1},
                                {2, "Array", "Array", -1, 0, true},
                                {3, "int", "size", 4},
                                {3, c.intType, c.name, 4},
                                {1, "string", "text", -1},
                                {2, "Array", "Array", -1, kAlignBytesFlag, true},
                                {3, "int", "size", 4},
                                {3, c.charType, c.name, 1}});
        // The stored numbers 1, 2, 3 and the text "xyz" are all non-zero, so anything that was
        // read after all would show up.
        stored.bytes = ToDynamicArray(StoredBytes().Int(3).Int(1).Int(2).Int(3).Text("xyz").bytes);
        for (const bool withPlan : {false, true})
        {
            SCOPED_TRACE(testing::Message() << c.name << " " << c.intType << (withPlan ? ", with a plan" : ""));
            // Filled with more elements and characters than the data announces. Shrinking the
            // containers to 3 would leave the old sevens and letters in place if nothing cleared
            // them.
            Numbers read;
            for (int32_t v : {7, 7, 7, 7})
                read.values.push_back(v);
            read.text = "abcdef";
            MemoryCacheReader cacher(stored.bytes);
            ConvertingReadPlan plan(stored.tree);
            ConvertingReadTransfer transfer(stored.tree.Root(), cacher, 0, stored.bytes.size(), kNoTransferFlags,
                                            kMemDefault);
            // The plan has to be given before the read starts. Both ways must produce the same
            // zeros.
            if (withPlan)
                transfer.UsePlan(&plan);
            transfer.Transfer(read, "Base");
            // The stored count is still believed when the elements cannot be read, so the size is
            // 3 and not 0.
            ASSERT_EQ(3u, read.values.size());
            for (int32_t v : read.values)
                EXPECT_EQ(0, v);
            ASSERT_EQ(3u, read.text.size());
            for (char ch : read.text)
                EXPECT_EQ(0, ch);
        }
    }
}

namespace
{
    struct PairList
    {
        std::vector<PairAB> pairs;
        int32_t after = 0;
        static const char* GetTypeString() { return "PairList"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(pairs, "m_Pairs");
            transfer.Transfer(after, "m_After");
        }
    };
}

// Elements of a fixed size found once and then moved to, out of order, each read from its
// first field on; a move outside the object fails the reader.
TEST_F(ConvertingRead, AFixedSizeElementMovedToAnotherCopyReadsThatCopy)
{
    // The bytes are the count at 0, the pairs at 4, 12 and 20, and m_After at 28.
    PairList old;
    old.pairs = {PairAB{1, 2}, PairAB{3, 4}, PairAB{5, 6}};
    old.after = 9;
    StoredData stored = StoredData::Written(old);
    MemoryCacheReader cacher(stored.bytes);
    ConvertingReadTransfer transfer(stored.tree.Root(), cacher, 0, stored.bytes.size(), kNoTransferFlags, kMemDefault);
    ASSERT_EQ(kStoredFieldMatches, transfer.BeginTransfer("Base", "PairList", nullptr));
    ASSERT_NE(kStoredFieldMissing, transfer.BeginTransfer("m_Pairs", "vector", nullptr));
    int32_t count = 0;
    ASSERT_TRUE(transfer.BeginArrayTransfer("Array", "Array", count));
    ASSERT_EQ(3, count);
    // This answer means that the stored element equals the requested type byte for byte, so all
    // copies have one size and can be reached by multiplication.
    ASSERT_EQ(kStoredFieldMatchesAsBytes, transfer.BeginTransfer("data", "Pair", nullptr));
    const uint64_t first = transfer.GetStoredPosition();
    const uint64_t stride = (uint64_t)transfer.GetStoredNode().GetNode().byteSize;
    ASSERT_EQ(8u, stride);
    // Index 2 moves to 4 + 2 * 8 = 20 and has to give a = 5 and b = 6. Going back to 0 and on to 1
    // afterwards shows that nothing of the earlier element is kept.
    for (int32_t index : {2, 0, 1})
    {
        transfer.MoveStoredField(first + (uint64_t)index * stride);
        int32_t a = 0, b = 0;
        // Read before a on purpose. The lookup that follows has to return to the start of this
        // element and not to that of the first one.
        transfer.Transfer(b, "b");
        transfer.Transfer(a, "a");  // behind b: found by the scan from the element's start
        EXPECT_EQ(2 * index + 1, a) << index;
        EXPECT_EQ(2 * index + 2, b) << index;
    }
    {
        LogCapture log;
        transfer.MoveStoredField(stored.bytes.size() + 4);
        EXPECT_EQ(2, log.Count(CorruptionMessage("MemoryStream")));  // past the data and the range
        EXPECT_TRUE(transfer.GetCachedReader().IsOutOfBounds());
    }
    // Four levels are open by now: the element, the array, m_Pairs and the root.
    transfer.EndTransfer();
    transfer.EndArrayTransfer();
    transfer.EndTransfer();
    transfer.EndTransfer();
}

// [SECTION] Data in the other byte order
namespace
{
    struct SwappedLayout
    {
        uint16_t m_Short = 0;
        dynamic_array<float> m_Floats{kMemDefault};
        std::vector<core::string> m_Names;
        int32_t m_After = 0;
        static const char* GetTypeString() { return "Swapped"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(m_Short, "m_Short");
            transfer.Align();
            transfer.Transfer(m_Floats, "m_Floats");
            transfer.Transfer(m_Names, "m_Names");
            transfer.Transfer(m_After, "m_After");
        }
    };

    // Reads the last field first (skipping the others over swapped counts), then the rest,
    // with the short widened to an int.
    struct SwappedReader
    {
        // Stored as two bytes and read into four, so the value must be swapped in its stored width
        // before it is widened.
        int32_t m_Short = 0;
        dynamic_array<float> m_Floats{kMemDefault};
        int32_t m_After = 0;
        static const char* GetTypeString() { return "Swapped"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(m_After, "m_After");
            transfer.Transfer(m_Short, "m_Short");
            transfer.Transfer(m_Floats, "m_Floats");
        }
    };
}

TEST_F(ConvertingRead, OtherByteOrderSwapsValuesCountsAndConvertedFields)
{
    StoredData stored;
    SwappedLayout layout;
    GenerateTypeTree(layout, "Base", stored.tree);
    // The layout object supplies only the tree; the bytes are written by hand in the other order.
    // They hold the short at 0, the float count at 4 with its values at 8 and 12, the name count
    // at 16, the two names at 20 and 28, and m_After at 40.
    stored.bytes = ToDynamicArray(StoredBytes(true)
                                      .Value(0x1234, 2)
                                      .Align()
                                      .Int(2)
                                      .Float(1.25f)
                                      .Float(-8.0f)
                                      .Int(2)
                                      .Text("four")  // lengths of whole words: no padding
                                      .Text("fivefive")
                                      .Int(0x01020304)
                                      .bytes);

    SwappedReader value;
    ConvertRead(stored, value, kSwapEndianess);
    // This field is read first, so its place depends on the counts in front of it. Without the
    // swap a count of 2 would read as 0x02000000, and the field would be looked for far beyond the
    // data.
    EXPECT_EQ(0x01020304, value.m_After);
    EXPECT_EQ(0x1234, value.m_Short);
    ASSERT_EQ(2u, value.m_Floats.size());
    EXPECT_EQ(1.25f, value.m_Floats[0]);
    EXPECT_EQ(-8.0f, value.m_Floats[1]);
}

// [SECTION] Stored counts beyond the data
namespace
{
    struct ListThenValue
    {
        dynamic_array<int32_t> list{kMemDefault};
        int32_t value = 0;
        static const char* GetTypeString() { return "ListThenValue"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(list, "list");
            transfer.Transfer(value, "value");
        }
    };
    // Has the same type name as ListThenValue but no list, so reading it makes the reader skip the
    // stored list. The names below come in such a pair as well.
    struct ValueOnly
    {
        int32_t value = 5;
        static const char* GetTypeString() { return "ListThenValue"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer) { transfer.Transfer(value, "value"); }
    };
    struct NamesThenValue
    {
        std::vector<core::string> names;
        int32_t value = 0;
        static const char* GetTypeString() { return "NamesThenValue"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(names, "names");
            transfer.Transfer(value, "value");
        }
    };
    struct NamesValueOnly
    {
        int32_t value = 5;
        static const char* GetTypeString() { return "NamesThenValue"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer) { transfer.Transfer(value, "value"); }
    };

    // The stored data of Layout with its first count replaced.
    template<class Layout>
    StoredData WithFirstCount(int32_t count)
    {
        // An empty layout is enough, as only its tree is kept and the bytes are written anew. The
        // result is 8 bytes: the count, then the number 7.
        Layout layout;
        StoredData stored = StoredData::Written(layout);
        stored.bytes.clear();
        StoredBytes bytes;
        bytes.Int(count).Int(7);  // a count, then 4 more bytes
        stored.bytes = ToDynamicArray(bytes.bytes);
        return stored;
    }
}

// After the count there are 4 bytes left, room for one int. A count of 3 is too large, -1 is
// negative, and 0x7FFFFFFF times 4 would wrap to 0xFFFFFFFC in 32 bits, so the check needs wider
// arithmetic to hold.
TEST_F(ConvertingRead, ACountBeyondTheBytesLeftFailsTheReaderAndReadsNothing)
{
    for (int32_t count : {3, -1, 0x7FFFFFFF})
    {
        SCOPED_TRACE(count);
        StoredData stored = WithFirstCount<ListThenValue>(count);

        LogCapture log;
        ListThenValue read;
        // Both members start with contents so that the outcome can be seen: the list is emptied
        // and the value becomes zero, neither keeps what it held.
        read.list.push_back(9);
        read.value = 5;
        ConvertRead(stored, read);
        // One entry and no more. Once the reader has failed, the reads that follow give zeros
        // without logging again.
        EXPECT_EQ(1, log.Count(CorruptionMessage("MemoryStream")));
        EXPECT_EQ(0u, read.list.size());
        EXPECT_EQ(0, read.value);  // the failed reader yields zeros

        log.Clear();
        ValueOnly skipping;  // skips the list to reach the value
        ConvertRead(stored, skipping);
        EXPECT_EQ(1, log.Count(CorruptionMessage("MemoryStream")));
    }
}

TEST_F(ConvertingRead, ACountFittingTheBytesLeftIsRead)
{
    // The list takes the last four bytes, which is allowed. The value then begins at offset 8,
    // right at the end, and is what fails.
    StoredData stored = WithFirstCount<ListThenValue>(1);  // one element: 7, then no value
    LogCapture log;
    ListThenValue read;
    ConvertRead(stored, read);
    ASSERT_EQ(1u, read.list.size());
    EXPECT_EQ(7, read.list[0]);
    EXPECT_EQ(2, log.Count(CorruptionMessage("MemoryStream")));  // the value lies past the data and the range
}

// Skipping strings means reading each length in turn, so a huge count could keep the loop busy for
// a long time; it has to end at the first failure. With a count of 2 the count itself is
// plausible, but the first length is 7 and no characters follow.
TEST_F(ConvertingRead, SkippingVariableElementsWithAHugeCountStopsAtTheFailure)
{
    for (int32_t count : {0x7FFFFFFF, -5, 2})
    {
        SCOPED_TRACE(count);
        StoredData stored = WithFirstCount<NamesThenValue>(count);
        LogCapture log;
        NamesValueOnly value;
        ConvertRead(stored, value);
        EXPECT_EQ(1, log.Count(CorruptionMessage("MemoryStream")));
        // The failed reader yields zero here too; the default of 5 would mean that the field was
        // taken for missing.
        EXPECT_EQ(0, value.value);
    }
}

// [SECTION] Typeless data
namespace
{
    struct Blob
    {
        dynamic_array<uint8_t> data{kMemDefault};
        int32_t after = 0;
        static const char* GetTypeString() { return "Blob"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            TransferTypelessBytes(transfer, data, "m_Data");
            transfer.Transfer(after, "after");
        }
    };
    struct NoBlob
    {
        int32_t after = 0;
        static const char* GetTypeString() { return "Blob"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer) { transfer.Transfer(after, "after"); }
    };
}

TEST_F(ConvertingRead, TypelessBytesAreReadBehindTheirCountOrLeftWhenMissing)
{
    Blob old;
    for (uint8_t b : {1, 2, 3, 4, 5})
        old.data.push_back(b);
    old.after = 77;
    StoredData stored = StoredData::Written(old);

    Blob read;
    // All fields are read in stored order, so the end position equals the size of the data.
    EXPECT_EQ(stored.bytes.size(), ConvertRead(stored, read));
    ASSERT_EQ(5u, read.data.size());
    EXPECT_EQ(0, memcmp(old.data.data(), read.data.data(), 5));
    EXPECT_EQ(77, read.after);

    NoBlob withoutBlob;
    withoutBlob.after = 78;
    StoredData storedWithout = StoredData::Written(withoutBlob);
    Blob untouched;
    // Put there to tell the two situations apart: when the field is not stored at all the array
    // keeps its contents, unlike the arrays above whose stored count could not be trusted.
    untouched.data.push_back(42);
    ConvertRead(storedWithout, untouched);
    ASSERT_EQ(1u, untouched.data.size());
    EXPECT_EQ(42, untouched.data[0]);
    EXPECT_EQ(78, untouched.after);
}

// [SECTION] A class written in an older layout
namespace
{
    struct OldNested
    {
        int32_t x = 0;
        int32_t y = 0;
        static const char* GetTypeString() { return "Nested"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(x, "x");
            transfer.Transfer(y, "y");
        }
    };

    // The nested structure changes in its own way: the order is turned round and z is new. It
    // shows that lookups inside a nested field work like those at the top.
    struct NewNested
    {
        int32_t y = 0;
        int32_t x = 0;
        int32_t z = 5;  // added
        static const char* GetTypeString() { return "Nested"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(y, "y");
            transfer.Transfer(x, "x");
            transfer.Transfer(z, "z");
        }
    };

    // Class ID of the test class whose converting read runs through its entry point.
    enum { kEvolvingThingClassID = 900520 };

    // The class as an older build wrote it: its root names the class, as the entry point does.
    struct EvolvingThingV1
    {
        int32_t m_Keep = 0;
        float m_Removed = 0;
        core::string m_OldName;
        int16_t m_Retyped = 0;
        bool m_Flag = false;
        int64_t m_Count = 0;
        dynamic_array<int32_t> m_Values{kMemDefault};
        OldNested m_Nested;
        std::map<int32_t, int32_t> m_Table;
        PPtr<Object> m_Target;
        std::vector<core::string> m_Obsolete;

        // Has to equal the name of the real class below, since that is what its root is checked
        // against.
        static const char* GetTypeString() { return "EvolvingThing"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // The current class sets 2, and the difference is what m_UpgradedFromVersion1 reports.
            transfer.SetVersion(1);
            transfer.Transfer(m_Keep, "m_Keep");
            transfer.Transfer(m_Removed, "m_Removed");
            transfer.Transfer(m_OldName, "m_OldName");
            transfer.Align();
            transfer.Transfer(m_Retyped, "m_Retyped");
            transfer.Transfer(m_Flag, "m_Flag");
            transfer.Align();
            transfer.Transfer(m_Count, "m_Count");
            transfer.Transfer(m_Values, "m_Values");
            transfer.Transfer(m_Nested, "m_Nested");
            transfer.Transfer(m_Table, "m_Table");
            transfer.Transfer(m_Target, "m_Target");
            transfer.Transfer(m_Obsolete, "m_Obsolete");
        }
    };
}

// The current layout: a field added first, one renamed, two retyped (one without a
// conversion), a structure changed, one field gone and one that only the old data has.
class EvolvingThing : public Object
{
    MORVA_OBJECT_CLASS(EvolvingThing, Object)
    MORVA_DECLARE_TRANSFERS()
public:
    EvolvingThing(MemLabelIdentifier label, CreationMode mode) : Object(label, mode) {}

    // A default that the old data does not contain, so finding 77 after the read means that the
    // member was left alone.
    int32_t m_Added = 77;
    core::string m_Name;
    int32_t m_Keep = 0;
    int32_t m_Retyped = 0;
    bool m_Flag = false;
    int32_t m_Count = 3;
    dynamic_array<float> m_Values{kMemDefault};
    NewNested m_Nested;
    std::map<int32_t, float> m_Table;
    PPtr<Object> m_Target;
    bool m_UpgradedFromVersion1 = false;
};

// The single description of the class for all kinds of transfer: it generates the tree, writes the
// bytes and reads them back. The order of the fields may differ from the stored one only because
// the converting read looks them up by name.
template<class TransferFunction>
void EvolvingThing::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    // The question about the stored version is compiled only for the converting read. With other
    // transfers the flag keeps its value, and it is not stored itself.
    if constexpr (TransferFunction::IsConvertingRead())
        m_UpgradedFromVersion1 = transfer.IsStoredVersionAtMost(1);
    transfer.Transfer(m_Added, "m_Added");
    transfer.Transfer(m_Name, "m_Name");
    transfer.Align();
    transfer.Transfer(m_Keep, "m_Keep");
    transfer.Transfer(m_Retyped, "m_Retyped");
    transfer.Transfer(m_Flag, "m_Flag");
    transfer.Align();
    transfer.Transfer(m_Count, "m_Count");
    transfer.Transfer(m_Values, "m_Values");
    transfer.Transfer(m_Nested, "m_Nested");
    transfer.Transfer(m_Table, "m_Table");
    transfer.Transfer(m_Target, "m_Target");
}

MORVA_IMPLEMENT_TRANSFERS(EvolvingThing)
MORVA_ADD_CLASS_ROW(EvolvingThing, "", kEvolvingThingClassID, 0, false);

TEST_F(ConvertingRead, AClassWrittenInAnOlderLayoutReadsWithDefaultsConvertersAndFormerNames)
{
    // Goes into the global table and must be there before the read, as the renamed m_Name is found
    // through it.
    RegisterRenamedField("EvolvingThing", "m_OldName", "m_Name");

    EvolvingThingV1 old;
    old.m_Keep = 12;
    old.m_Removed = 3.5f;
    old.m_OldName = "a thing of old";
    old.m_Retyped = -300;
    old.m_Flag = true;
    // Too large for the 32-bit member that now has this name. The type has no converter either, so
    // the default of 3 has to remain in place of a cut value.
    old.m_Count = 1ll << 40;
    for (int32_t v : {1, -2, 30})
        old.m_Values.push_back(v);
    old.m_Nested.x = 4;
    old.m_Nested.y = 6;
    old.m_Table[1] = 10;
    old.m_Table[-7] = 70;
    old.m_Target = PPtr<Object>::FromInstanceID(-1234);
    old.m_Obsolete = {core::string("gone"), core::string("too")};
    StoredData stored = StoredData::Written(old);

    EvolvingThing* thing = CreateTestObject<EvolvingThing>();
    ASSERT_NE(nullptr, thing);
    {
        // Captured for the whole read, because fields that are missing, gone or without a
        // converter are normal in old data and must not be logged.
        LogCapture log;
        MemoryCacheReader cacher(stored.bytes);
        ConvertingReadTransfer transfer(stored.tree.Root(), cacher, 0, stored.bytes.size(), kNoTransferFlags,
                                        thing->GetMemoryLabel());
        // Uses the entry point of the object, the way a real class is read, and not a direct call
        // of Transfer as the structures above do.
        thing->TransferConvertingRead(transfer);
        transfer.End();
        EXPECT_FALSE(transfer.GetCachedReader().IsOutOfBounds());
        EXPECT_TRUE(log.entries.empty());
    }

    EXPECT_EQ(77, thing->m_Added);
    EXPECT_STREQ("a thing of old", thing->m_Name.c_str());
    EXPECT_EQ(12, thing->m_Keep);
    EXPECT_EQ(-300, thing->m_Retyped);
    EXPECT_TRUE(thing->m_Flag);
    EXPECT_EQ(3, thing->m_Count);  // "SInt64" does not convert
    ASSERT_EQ(3u, thing->m_Values.size());
    EXPECT_EQ(1.0f, thing->m_Values[0]);
    EXPECT_EQ(-2.0f, thing->m_Values[1]);
    EXPECT_EQ(30.0f, thing->m_Values[2]);
    EXPECT_EQ(4, thing->m_Nested.x);
    EXPECT_EQ(6, thing->m_Nested.y);
    // Was not stored, so the default given in NewNested shows through although its neighbours were
    // read.
    EXPECT_EQ(5, thing->m_Nested.z);
    ASSERT_EQ(2u, thing->m_Table.size());
    EXPECT_EQ(10.0f, thing->m_Table[1]);
    EXPECT_EQ(70.0f, thing->m_Table[-7]);
    EXPECT_EQ(-1234, thing->m_Target.GetInstanceID());
    EXPECT_TRUE(thing->m_UpgradedFromVersion1);

    // Its own current data reads back unchanged through the same path.
    TypeTree currentTree;
    // The second half writes the upgraded object in its present layout and reads it into a fresh
    // one.
    GenerateTypeTree(*thing, currentTree);
    dynamic_array<uint8_t> currentBytes(kMemDefault);
    WriteObjectToMemory(*thing, currentBytes);
    EvolvingThing* copy = CreateTestObject<EvolvingThing>();
    ASSERT_NE(nullptr, copy);
    // Cleared first, since the fresh object already has the default of 77 and would look right
    // even if the field were not read.
    copy->m_Added = 0;
    {
        MemoryCacheReader cacher(currentBytes);
        ConvertingReadTransfer transfer(currentTree.Root(), cacher, 0, currentBytes.size(), kNoTransferFlags,
                                        copy->GetMemoryLabel());
        copy->TransferConvertingRead(transfer);
        EXPECT_EQ(currentBytes.size(), transfer.End());
    }
    // Comparing the written bytes covers all stored members at once, without listing them again.
    dynamic_array<uint8_t> copyBytes(kMemDefault);
    WriteObjectToMemory(*copy, copyBytes);
    ASSERT_EQ(currentBytes.size(), copyBytes.size());
    EXPECT_EQ(0, memcmp(currentBytes.data(), copyBytes.data(), copyBytes.size()));
    // This data carries version 2, so the reader must not take it for the old layout.
    EXPECT_FALSE(copy->m_UpgradedFromVersion1);

    DeleteObjectInternal(copy);
    DeleteObjectInternal(thing);
}

// [SECTION] Plain fields: with a plan, fields laid out as their type stores itself go to the
// plain kind whole; every case reads the same with the plan as without it.
namespace
{
    struct PlainInner
    {
        int32_t x = 0;
        float y = 0;
        static const char* GetTypeString() { return "PlainInner"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(x, "x");
            transfer.Transfer(y, "y");
        }
        bool operator==(const PlainInner& o) const { return x == o.x && y == o.y; }
    };

    // Brings together the kinds of field that a plan may read whole: a string, an array of
    // numbers, a list of strings, a nested structure and a list of structures.
    struct PlainRecord
    {
        int32_t count = 0;
        core::string name;
        dynamic_array<int32_t> values{kMemDefault};
        std::vector<core::string> words;
        PlainInner inner;
        std::vector<PlainInner> inners;
        core::string last;
        static const char* GetTypeString() { return "PlainRecord"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(count, "count");
            transfer.Transfer(name, "name");
            transfer.Align();
            transfer.Transfer(values, "values");
            transfer.Transfer(words, "words");
            transfer.Transfer(inner, "inner");
            transfer.Transfer(inners, "inners");
            transfer.Transfer(last, "last");
            transfer.Align();
        }
        bool operator==(const PlainRecord& o) const
        {
            // The sizes are compared before std::equal, which takes only the start of the second
            // range and would run past a shorter one.
            return count == o.count && name == o.name && values.size() == o.values.size() &&
                   std::equal(values.begin(), values.end(), o.values.begin()) && words == o.words &&
                   inner == o.inner && inners == o.inners && last == o.last;
        }
    };

    PlainRecord MakePlainRecord()
    {
        PlainRecord r;
        r.count = 7;
        r.name.assign("seven");
        for (int32_t v : {3, -1, 40})
            r.values.push_back(v);
        // Lengths 1, 5 and 0 need three, three and no bytes of padding, so the strings do not all
        // end in the same way.
        r.words = {core::string("a"), core::string("bcdef"), core::string("")};
        r.inner = {5, 2.5f};
        r.inners = {{1, 1.5f}, {2, -3.0f}};
        r.last.assign("end");  // no padding written after it
        return r;
    }

    // The record's data under a root of another version: it no longer equals the class.
    StoredData StoredPlainRecord(const PlainRecord& r)
    {
        // Written takes its argument without const, hence the copy.
        PlainRecord copy = r;
        StoredData stored = StoredData::Written(copy);
        // With an equal root the whole record might be read in one piece. The other version rules
        // that out, so the plan has to decide for each field on its own.
        stored.tree.Nodes()[0].version = 2;
        return stored;
    }

    struct ReadOutcome
    {
        bool failed = false;
        uint64_t end = 0;
        std::vector<std::string> messages;
    };

    // One read with everything a test may compare afterwards. The bytes are passed separately from
    // the tree, so that cut or damaged data can be read with the tree of the intact one. A null
    // plan means the general way.
    template<class T>
    ReadOutcome ReadWith(const StoredData& stored, const dynamic_array<uint8_t>& bytes, T& value, uint32_t flags,
                         ConvertingReadPlan* plan, size_t blockSize)
    {
        ReadOutcome outcome;
        LogCapture log;
        const std::vector<uint8_t> source(bytes.begin(), bytes.end());
        RecordingCacheReader cacher(source, blockSize);
        // The readable range is the size of the given bytes, not that of the stored data, which is
        // how the shortened copies get their limit.
        ConvertingReadTransfer transfer(stored.tree.Root(), cacher, 0, source.size(), flags, kMemDefault);
        transfer.UsePlan(plan);
        transfer.Transfer(value, "Base");
        outcome.end = transfer.End();
        outcome.failed = transfer.GetCachedReader().IsOutOfBounds();
        for (const LogCapture::Entry& entry : log.entries)
            outcome.messages.push_back(entry.message);
        return outcome;
    }

    // Reads without a plan, then twice with one (the first read checks the types, the next
    // ones use what it learned), from the given bytes; the values, the reader's state and
    // the messages agree, and a plain read ends inside the range.
    template<class T>
    void ExpectPlanReadsAlike(const StoredData& stored, const dynamic_array<uint8_t>& bytes, ConvertingReadPlan& plan,
                              const T& initial, uint32_t flags = kNoTransferFlags, size_t blockSize = 4096)
    {
        // The general read comes first and serves as the reference. It need not succeed: for
        // damaged data both ways only have to fail alike.
        T general = initial;
        const ReadOutcome expected = ReadWith(stored, bytes, general, flags, nullptr, blockSize);
        for (int pass = 0; pass < 2; ++pass)
        {
            // Starts from the same initial value as the reference, since members that are not read
            // keep it and would otherwise differ.
            T planned = initial;
            const ReadOutcome outcome = ReadWith(stored, bytes, planned, flags, &plan, blockSize);
            EXPECT_TRUE(planned == general) << "pass " << pass;
            EXPECT_EQ(expected.failed, outcome.failed) << "pass " << pass;
            EXPECT_EQ(expected.messages, outcome.messages) << "pass " << pass;
            EXPECT_LE(outcome.end, (uint64_t)bytes.size());
        }
    }

    // Finds direct children of the root only, which is all that the tests ask about.
    int NodeIndex(const TypeTree& tree, const char* name)
    {
        return tree.Root().FindChild(name).GetIndex();
    }
}

TEST_F(ConvertingRead, FieldsLaidOutAsTheirTypeAreReadPlainlyThroughAPlan)
{
    const PlainRecord original = MakePlainRecord();
    StoredData stored = StoredPlainRecord(original);
    ConvertingReadPlan plan(stored.tree);
    // Small blocks put fields across block edges.
    for (size_t blockSize : {4096u, 8u})
        ExpectPlanReadsAlike(stored, stored.bytes, plan, PlainRecord(), kNoTransferFlags, blockSize);

    PlainRecord value;
    // The helper above only compares two reads with each other. This one is held against the
    // record that was written.
    ReadWith(stored, stored.bytes, value, kNoTransferFlags, &plan, 4096);
    EXPECT_TRUE(value == original);
    // Asked after the reads, since the plan learns only from them which fields match their type.
    for (const char* field : {"name", "values", "words", "inner", "inners", "last"})
        EXPECT_TRUE(plan.ReadsPlainly(NodeIndex(stored.tree, field))) << field;
    EXPECT_FALSE(plan.ReadsPlainly(0));  // the root differs
}

TEST_F(ConvertingRead, APlanReadsCutAndCorruptDataAsTheGeneralPathDoes)
{
    const PlainRecord original = MakePlainRecord();
    StoredData stored = StoredPlainRecord(original);
    ConvertingReadPlan plan(stored.tree);
    // Every shorter range: counts that no longer fit, fields cut in two, the last string
    // without its padding.
    for (size_t size = 0; size <= stored.bytes.size(); ++size)
    {
        SCOPED_TRACE(size);
        // Copies the first size bytes. The plan stays the same through the loop, so what it
        // learned from short data is also put to use on longer data.
        const dynamic_array<uint8_t> cut = ToDynamicArray(std::vector<uint8_t>(stored.bytes.begin(), stored.bytes.begin() + size));
        ExpectPlanReadsAlike(stored, cut, plan, PlainRecord());
    }

    // Counts beyond the data: a string, an int array, and struct elements that fit as bytes
    // but not as 8-byte elements.
    const size_t nameCount = 4;
    const size_t valuesCount = nameCount + 4 + 8;  // "seven" padded to 8
    // Adds up what lies in front: 16 for valuesCount, 4 + 12 for the numbers, 4 for the word
    // count, 8, 12 and 4 for the words "a", "bcdef" and the empty one, and 8 for inner. That gives
    // 68. Any change to MakePlainRecord or to the order of its fields has to be followed here.
    const size_t innersCount = valuesCount + 4 + 12 + 4 + (4 + 4) + (4 + 8) + (4 + 0) + 8;
    for (size_t at : {nameCount, valuesCount, innersCount})
    {
        // The same number means something else at each place: 9 is nine characters for the string,
        // 36 bytes for the int array, which still lie inside the data, and 72 bytes for the
        // structures, which do not.
        for (int32_t count : {-1, 3, 9, 60, 0x7FFFFFFF})
        {
            SCOPED_TRACE(testing::Message() << "count " << count << " at " << at);
            dynamic_array<uint8_t> corrupt = stored.bytes;
            memcpy(corrupt.data() + at, &count, 4);
            ExpectPlanReadsAlike(stored, corrupt, plan, PlainRecord());
        }
    }
}

namespace
{
    // Written with ints and VersionedOld, read with floats and VersionedNew: the same type
    // names ("vector", "Versioned") over other layouts.
    template<class Element, class Versioned>
    struct ListHolder
    {
        std::vector<Element> list;
        Versioned versioned;
        static const char* GetTypeString() { return "Holder"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(list, "m_List");
            transfer.Transfer(versioned, "m_Versioned");
        }
    };
    typedef ListHolder<int32_t, VersionedOld> IntListHolder;

    // A structure of its own and not a typedef, because the comparison needs an operator. It
    // includes the version flags, so a plan that read the value but skipped the queries would be
    // noticed.
    struct FloatListHolder : ListHolder<float, VersionedNew>
    {
        bool operator==(const FloatListHolder& o) const
        {
            return list == o.list && versioned.value == o.versioned.value &&
                   versioned.current == o.versioned.current && versioned.atMostTwo == o.versioned.atMostTwo &&
                   versioned.storedTwo == o.versioned.storedTwo;
        }
    };
}

TEST_F(ConvertingRead, APlanLeavesFieldsOfAnotherLayoutToTheGeneralPath)
{
    IntListHolder old;
    old.list = {1, -2, 30};
    old.versioned.value = 6;
    StoredData stored = StoredData::Written(old);
    ConvertingReadPlan plan(stored.tree);
    ExpectPlanReadsAlike(stored, stored.bytes, plan, FloatListHolder());

    FloatListHolder value;
    ReadWith(stored, stored.bytes, value, kNoTransferFlags, &plan, 4096);
    EXPECT_EQ((std::vector<float>{1.0f, -2.0f, 30.0f}), value.list);
    EXPECT_EQ(6, value.versioned.value);
    EXPECT_TRUE(value.versioned.storedTwo);
    // The type name "vector" is the same on both sides, but the stored elements are ints and the
    // wanted ones floats; copying them whole would give wrong numbers.
    EXPECT_FALSE(plan.ReadsPlainly(NodeIndex(stored.tree, "m_List")));
    // Here the single field matches and only the version differs, 2 against 3. That alone has to
    // keep the plan away, because Transfer asks about the stored version.
    EXPECT_FALSE(plan.ReadsPlainly(NodeIndex(stored.tree, "m_Versioned")));

    // A plan made for another tree is not used.
    IntListHolder again = old;
    // Equal in contents to the first tree but a separate object, which is what decides whether the
    // plan belongs to it.
    StoredData other = StoredData::Written(again);
    IntListHolder copy;
    ReadWith(other, other.bytes, copy, kNoTransferFlags, &plan, 4096);
    EXPECT_EQ(old.list, copy.list);
}

TEST_F(ConvertingRead, APlanReadsOtherByteOrderAsTheGeneralPathDoes)
{
    StoredData stored;
    SwappedLayout layout;
    GenerateTypeTree(layout, "Base", stored.tree);
    // Gives the root another version than the class has, so the fields are judged one by one as in
    // the tests above.
    stored.tree.Nodes()[0].version = 3;
    stored.bytes = ToDynamicArray(StoredBytes(true)
                                      .Value(0x1234, 2)
                                      .Align()
                                      .Int(2)
                                      .Float(1.25f)
                                      .Float(-8.0f)
                                      .Int(2)
                                      .Text("four")
                                      .Text("fivefive")
                                      .Int(0x01020304)
                                      .bytes);
    ConvertingReadPlan plan(stored.tree);
    SwappedLayout value;
    ReadWith(stored, stored.bytes, value, kSwapEndianess, &plan, 4096);
    EXPECT_EQ(0x1234, value.m_Short);
    ASSERT_EQ(2u, value.m_Floats.size());
    EXPECT_EQ(-8.0f, value.m_Floats[1]);
    EXPECT_EQ((std::vector<core::string>{core::string("four"), core::string("fivefive")}), value.m_Names);
    EXPECT_EQ(0x01020304, value.m_After);
    // The other byte order does not stop the plan from taking these fields whole; the values
    // checked above show that they were swapped nevertheless.
    EXPECT_TRUE(plan.ReadsPlainly(NodeIndex(stored.tree, "m_Floats")));
    EXPECT_TRUE(plan.ReadsPlainly(NodeIndex(stored.tree, "m_Names")));

    // The same plan with data of this machine's order after the swapped reads.
    struct Compare
    {
        // SwappedLayout has no operator for comparing, and a function cannot be defined inside
        // another, so the comparison sits in a local structure. The size check again protects
        // std::equal.
        static bool Same(const SwappedLayout& a, const SwappedLayout& b)
        {
            return a.m_Short == b.m_Short && a.m_Floats.size() == b.m_Floats.size() &&
                   std::equal(a.m_Floats.begin(), a.m_Floats.end(), b.m_Floats.begin()) && a.m_Names == b.m_Names &&
                   a.m_After == b.m_After;
        }
    };
    // Cuts the data every three bytes. As the stored words are four bytes wide, the cuts fall at
    // the start, in the middle and near the end of words. Both reads swap and use blocks of 8
    // bytes; only the plan differs.
    for (size_t size = 0; size <= stored.bytes.size(); size += 3)
    {
        SCOPED_TRACE(size);
        const dynamic_array<uint8_t> cut = ToDynamicArray(std::vector<uint8_t>(stored.bytes.begin(), stored.bytes.begin() + size));
        SwappedLayout general, planned;
        const ReadOutcome expected = ReadWith(stored, cut, general, kSwapEndianess, nullptr, 8);
        const ReadOutcome outcome = ReadWith(stored, cut, planned, kSwapEndianess, &plan, 8);
        EXPECT_TRUE(Compare::Same(general, planned));
        EXPECT_EQ(expected.failed, outcome.failed);
        EXPECT_EQ(expected.messages, outcome.messages);
    }
}

namespace
{
    // A field named by the text at fieldName (a buffer the test rewrites between reads), after
    // one named by a literal.
    struct NamedByBuffer
    {
        int32_t first = -1;
        int32_t second = -1;
        // The pointer stays the same between reads while the text behind it changes, so the
        // address says nothing about which field is meant.
        const char* fieldName = nullptr;
        static const char* GetTypeString() { return "Pair"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(first, "a");
            transfer.Transfer(second, fieldName);
        }
    };

    // The same for the first lookup in the structure.
    struct FirstByBuffer
    {
        // In NamedByBuffer the lookup by buffer follows one by a literal. Here it is the first
        // lookup of the structure, so there is no earlier field to go on from.
        int32_t value = -1;
        const char* fieldName = nullptr;
        static const char* GetTypeString() { return "Pair"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer) { transfer.Transfer(value, fieldName); }
    };

    // The buffer with static storage, next to one on the stack and one on the heap. Like the
    // others it has room for the one-letter names and their terminator.
    char s_WritableName[8];
}

TEST_F(ConvertingRead, ANameInWritableMemoryIsComparedOnEveryRead)
{
    PairAB old;
    old.a = 11;
    old.b = 22;
    StoredData stored = StoredData::Written(old);
    // As before, this keeps the root from matching as a whole; the names of the fields are looked
    // up only then.
    stored.tree.Nodes()[0].version = 2;
    ConvertingReadPlan plan(stored.tree);

    char onStack[8];
    // Seven characters make a buffer of eight bytes with the terminator. The array is reached
    // through data, which is writable for a string that is not const.
    std::string onHeap(7, '\0');
    for (char* buffer : {onStack, s_WritableName, onHeap.data()})
    {
        // The same pointer with another text: the field it names now, or none.
        struct Step
        {
            const char* text;
            int32_t expected;
        };
        // The repeated "b" gives the plan a chance to use what it remembered. Then the same
        // address says "c", which is not stored: a plan that trusted the pointer would answer 22
        // again, while the right result leaves the member at -1.
        for (const Step& step : {Step{"b", 22}, Step{"b", 22}, Step{"c", -1}, Step{"a", 11}, Step{"b", 22}})
        {
            SCOPED_TRACE(step.text);
            strcpy(buffer, step.text);
            // Made anew for each step, so a -1 can only mean that this read found no field.
            NamedByBuffer value;
            value.fieldName = buffer;
            ReadWith(stored, stored.bytes, value, kNoTransferFlags, &plan, 4096);
            EXPECT_EQ(11, value.first);
            EXPECT_EQ(step.expected, value.second);
        }
    }
    // The first field looked up by a rewritten buffer as well.
    for (const char* text : {"a", "b", "a", "c"})
    {
        // Going from "a" to "b" and back checks both directions of the change, and "c" again has
        // to find nothing.
        SCOPED_TRACE(text);
        strcpy(onStack, text);
        FirstByBuffer value;
        value.fieldName = onStack;
        ReadWith(stored, stored.bytes, value, kNoTransferFlags, &plan, 4096);
        EXPECT_EQ(text[0] == 'a' ? 11 : text[0] == 'b' ? 22 : -1, value.value);
    }
}

}  // namespace converting_read_tests

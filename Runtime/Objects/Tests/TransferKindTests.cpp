// The transfer kinds over the routine contract: byte layouts, generated trees, the
// byte-swapped read, reference remapping, bounded counts and the object entry points.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Objects/BaseObjects/ClassList.h"
#include "Runtime/Objects/BaseObjects/EditorExtension.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"
#include "Runtime/Objects/Tests/SerializeTestSupport.h"

namespace transfer_kind_tests
{

using serializetest::CorruptionMessage;
using serializetest::LogCapture;

namespace
{
    // Taking ints lets one list mix character literals, decimal values and hex such as 0xFF
    // without narrowing errors in the braces. The cast keeps the low eight bits of an entry.
    std::vector<uint8_t> Bytes(std::initializer_list<int> values)
    {
        std::vector<uint8_t> out;
        for (int v : values)
            out.push_back((uint8_t)v);
        return out;
    }

    // The value is a non-const reference because the Transfer methods are non-const members shared
    // by reading and writing. The result is handed back as a std::vector so that the tests can
    // compare it directly with Bytes(...). userData carries the reference mapper in the remapping
    // test.
    template<class T>
    std::vector<uint8_t> Write(T& value, uint32_t flags = kNoTransferFlags, void* userData = nullptr)
    {
        dynamic_array<uint8_t> bytes(kMemDefault);
        WriteValueToMemory(value, bytes, flags, userData);
        return serializetest::ToVector(bytes);
    }

    // Kind comes first in the template list so that a caller can name it and still have T deduced,
    // as in Read<SwappedBinaryReadTransfer>(value, bytes). The result is false when the reader ran
    // into a count its bytes cannot hold, so callers that need the data assert on it first.
    template<class Kind = BinaryReadTransfer, class T>
    bool Read(T& value, const std::vector<uint8_t>& bytes, uint32_t flags = kNoTransferFlags, void* userData = nullptr)
    {
        const dynamic_array<uint8_t> source = serializetest::ToDynamicArray(bytes);
        return ReadValueFromMemory<Kind>(value, source, flags, userData);
    }

    // Gives the tree as indented text, one node per line, so a layout can be compared as a single
    // string. withIndex adds the index column, which matters just to the test of tree indices.
    template<class T>
    std::string TreeOf(T& value, const char* name = "Base", uint32_t flags = kNoTransferFlags, bool withIndex = false)
    {
        TypeTree tree;
        GenerateTypeTree(value, name, tree, flags);
        return DumpTypeTree(tree, withIndex).c_str();
    }

    // [SECTION] Test values
    struct StringThenInt
    {
        // The text has no fixed length, so the explicit Align after it decides where value starts.
        // With "abc" the text ends at byte 7 and value sits at 8.
        core::string text;
        int32_t value = 0;

        static const char* GetTypeString() { return "StringThenInt"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(text, "text");
            transfer.Align();
            transfer.Transfer(value, "value");
        }
    };

    // There is deliberately no Align call in this Transfer. The padding seen after the strings
    // comes from the transfer of the string array itself.
    struct NamesThenInt
    {
        std::vector<core::string> names;
        int32_t value = 0;

        static const char* GetTypeString() { return "NamesThenInt"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(names, "names");
            transfer.Transfer(value, "value");
        }
    };

    // The Align follows the last field, so the padding it writes is at the very end of the data.
    struct BoolThenAlign
    {
        bool flag = false;

        static const char* GetTypeString() { return "BoolThenAlign"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(flag, "flag");
            transfer.Align();
        }
    };

    // A four-byte count and four-byte elements stay on a four-byte boundary by themselves, so no
    // Align is needed and the tree carries no alignment flag.
    struct FloatArray
    {
        dynamic_array<float> values{kMemDefault};

        static const char* GetTypeString() { return "FloatArray"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(values, "values");
        }
    };

    // Two references in a row, so that an error in the stored size of the first one would show up
    // as a wrong second one.
    struct TwoReferences
    {
        PPtr<Object> first;
        PPtr<Object> second;

        static const char* GetTypeString() { return "TwoReferences"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(first, "first");
            transfer.Transfer(second, "second");
        }
    };

    // 70000 is 0x00011170 and does not fit in 16 bits, so a read that handled just half of the
    // enum's four bytes could not produce it.
    enum TestMode : int32_t { kTestModeA = 3, kTestModeB = 70000 };

    // Every basic width, an enum, a string, a basic array and a string array: the swapped
    // read's material.
    struct Widths
    {
        // The fields are written in this order with no gaps: s8 at 0, u8 at 1, s16 at 2, u16 at 4,
        // s32 already at 6. The basic values and the enum take 46 bytes in total. Reordering or
        // adding a field moves the bytes that the swapped read and the string array count tests
        // rely on.
        int8_t s8 = 0;
        uint8_t u8 = 0;
        int16_t s16 = 0;
        uint16_t u16 = 0;
        int32_t s32 = 0;
        uint32_t u32 = 0;
        int64_t s64 = 0;
        uint64_t u64 = 0;
        float f = 0;
        double d = 0;
        TestMode mode = kTestModeA;
        core::string text;
        dynamic_array<uint16_t> shorts{kMemDefault};
        std::vector<core::string> names;

        static const char* GetTypeString() { return "Widths"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(s8, "s8");
            transfer.Transfer(u8, "u8");
            transfer.Transfer(s16, "s16");
            transfer.Transfer(u16, "u16");
            transfer.Transfer(s32, "s32");
            transfer.Transfer(u32, "u32");
            transfer.Transfer(s64, "s64");
            transfer.Transfer(u64, "u64");
            transfer.Transfer(f, "f");
            transfer.Transfer(d, "d");
            transfer.Transfer(mode, "mode");
            transfer.Transfer(text, "text");
            // Depends on the text length: an empty text ends at byte 50 and is padded to 52, while
            // "hi" ends at 52 and gets no padding.
            transfer.Align();
            transfer.Transfer(shorts, "shorts");
            // An odd number of 16-bit elements ends two bytes short of a boundary. Three of them
            // behind their count run from 52 to 62, and this moves names to 64.
            transfer.Align();
            transfer.Transfer(names, "names");
        }
    };

    // The string keys of table have an unpadded node in the tree, unlike the path inside stream.
    // The bytes of blob are padded without an Align call here, so after starts on a boundary
    // again.
    struct Containers
    {
        std::map<core::string, int32_t> table;
        std::set<int32_t> keys;
        std::pair<int16_t, float> couple{0, 0.0f};
        StreamingInfo stream;
        dynamic_array<uint8_t> blob{kMemDefault};
        int32_t after = 0;

        static const char* GetTypeString() { return "Containers"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(table, "table");
            transfer.Transfer(keys, "keys");
            transfer.Transfer(couple, "couple");
            transfer.Transfer(stream, "stream");
            TransferTypelessBytes(transfer, blob, "blob");
            transfer.Transfer(after, "after");
        }
    };

    // Records what the version queries answer inside it and inside an unversioned child.
    struct VersionProbe
    {
        struct Child
        {
            // Starts as the opposite of the expected answer, so it can become true just by the
            // query running inside the child.
            bool atMostOne = false;
            static const char* GetTypeString() { return "Child"; }
            template<class TransferFunction>
            void Transfer(TransferFunction& transfer)
            {
                // The child never calls SetVersion, so the query must answer for version 1 and not
                // for the 3 of the structure around it.
                atMostOne = transfer.IsStoredVersionAtMost(1);
            }
        };

        Child child;
        // The four starting values are the reverse of what a run must leave behind, so a query
        // that was skipped or answered wrongly is seen.
        bool atMostTwo = true, atMostThree = false, isThree = false, afterChildIsThree = false;

        static const char* GetTypeString() { return "VersionProbe"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // SetVersion has to come before the queries, since they answer for the version
            // declared for the current structure.
            transfer.SetVersion(3);
            atMostTwo = transfer.IsStoredVersionAtMost(2);
            atMostThree = transfer.IsStoredVersionAtMost(3);
            isThree = transfer.IsStoredVersion(3);
            transfer.Transfer(child, "child");
            // Asked again after the child, because the child's transfer must hand the version
            // state back to its parent.
            afterChildIsThree = transfer.IsStoredVersion(3);
        }
    };

    // Maps instance IDs to (7, ID x 10) and back.
    class TestMapper : public PPtrReferenceMapper
    {
    public:
        // The fixed file ID and the factor make a mapped reference easy to tell from a raw
        // instance ID. ID 42 becomes file 7 and path 420.
        void InstanceIDToFileReference(InstanceID instanceID, int32_t& fileID, int64_t& pathID) override
        {
            fileID = 7;
            pathID = (int64_t)instanceID * 10;
        }
        InstanceID FileReferenceToInstanceID(int32_t fileID, int64_t pathID) override
        {
            // A file ID other than 7 resolves to no object, which includes the pair (0, 0) of a
            // null reference.
            return fileID == 7 ? (InstanceID)(pathID / 10) : kInstanceIDNone;
        }
    };
}

// [SECTION] Kind queries
static_assert(BinaryReadTransfer::IsReading() && !BinaryReadTransfer::IsWriting());
// These queries are answered at compile time, so a wrong one stops the build rather than failing a
// test. The swapped reader counts as reading just as the plain one does.
static_assert(SwappedBinaryReadTransfer::IsReading() && !SwappedBinaryReadTransfer::IsRemapPPtrTransfer());
static_assert(BinaryWriteTransfer::IsWriting() && !BinaryWriteTransfer::IsReading());
// A remap is neither reading nor writing, even when it writes references back. A Transfer body
// that branches on IsReading or IsWriting therefore takes neither branch during a remap.
static_assert(RemapPPtrTransfer::IsRemapPPtrTransfer() && !RemapPPtrTransfer::IsReading() && !RemapPPtrTransfer::IsWriting());
static_assert(TypeTreeTransfer::IsTypeTreeTransfer() && !TypeTreeTransfer::IsReading() && !TypeTreeTransfer::IsWriting());
// Neither the plain binary read nor the tree generation counts as a converting read. That answer
// is kept for the reader that follows a stored tree.
static_assert(!BinaryReadTransfer::IsConvertingRead() && !TypeTreeTransfer::IsConvertingRead());

TEST(TransferKinds, EndianessAndOptionQueries)
{
    EXPECT_FALSE(BinaryReadTransfer().ConvertEndianess());
    EXPECT_TRUE(SwappedBinaryReadTransfer().ConvertEndianess());
    // The option queries reflect the flags given to the constructor, so the default-constructed
    // writer below must answer no to the same question.
    EXPECT_TRUE(BinaryWriteTransfer(kNeedsInstanceIDRemapping).NeedsInstanceIDRemapping());
    EXPECT_FALSE(BinaryWriteTransfer().NeedsInstanceIDRemapping());
    EXPECT_TRUE(BinaryReadTransfer(kSkipGameObjectReference).SkipsGameObjectReference());
    // Without an explicit target the writer aims at the platform it runs on.
    EXPECT_EQ(BinaryWriteTransfer::kRunningPlatform, BinaryWriteTransfer().GetTargetPlatform());
}

// [SECTION] Byte layouts and trees of the edge cases
TEST(TransferLayout, StringThenIntIsLengthBytesPaddingInt)
{
    StringThenInt value;
    value.text = "abc";
    value.value = 0x01020304;
    // The length 3 takes four bytes, low byte first. The text ends at 7, one zero pads it to 8,
    // and the int follows with its lowest byte, 4, in front.
    EXPECT_EQ(Bytes({3, 0, 0, 0, 'a', 'b', 'c', 0, 4, 3, 2, 1}), Write(value));
    StringThenInt back;
    ASSERT_TRUE(Read(back, Write(value)));
    EXPECT_EQ(core::string("abc"), back.text);
    EXPECT_EQ(0x01020304, back.value);
    // Align leaves 0x4000 on the node it follows and 0x8000 on the nodes enclosing that one. A
    // size of -1 means the size varies with the data, and it passes up to the parents, so Base has
    // no fixed size either. The nodes inside a string carry 0x1.
    EXPECT_EQ("StringThenInt Base size=-1 flags=0x8000\n"
              "  string text size=-1 flags=0x4000\n"
              "    Array Array size=-1 array flags=0x1\n"
              "      int size size=4 flags=0x1\n"
              "      char data size=1 flags=0x1\n"
              "  int value size=4 flags=0x0\n",
              TreeOf(value));
}

TEST(TransferLayout, EachStringOfAnArrayIsPaddedToFourBytesInEveryKind)
{
    NamesThenInt value;
    value.names = {core::string("ab"), core::string("c"), core::string("defg")};
    value.value = 7;
    // Offsets by row: the count at 0, "ab" at 4 with two bytes of padding, "c" at 12 with three,
    // "defg" at 20 with none because it already ends on a boundary, and the int at 28.
    const std::vector<uint8_t> expected = Bytes({3, 0, 0, 0,
                                                 2, 0, 0, 0, 'a', 'b', 0, 0,
                                                 1, 0, 0, 0, 'c', 0, 0, 0,
                                                 4, 0, 0, 0, 'd', 'e', 'f', 'g',
                                                 7, 0, 0, 0});
    EXPECT_EQ(expected, Write(value));
    // The padding belongs to the element: 0x4000 sits on the string node inside the array, and
    // 0x8000 runs up through Array and names to Base.
    EXPECT_EQ("NamesThenInt Base size=-1 flags=0x8000\n"
              "  vector names size=-1 flags=0x8000\n"
              "    Array Array size=-1 array flags=0x8000\n"
              "      int size size=4 flags=0x0\n"
              "      string data size=-1 flags=0x4000\n"
              "        Array Array size=-1 array flags=0x1\n"
              "          int size size=4 flags=0x1\n"
              "          char data size=1 flags=0x1\n"
              "  int value size=4 flags=0x0\n",
              TreeOf(value));

    NamesThenInt plain;
    ASSERT_TRUE(Read(plain, expected));
    EXPECT_EQ(value.names, plain.names);
    EXPECT_EQ(7, plain.value);

    // The converting read finds each element behind its padding from the stored tree.
    TypeTree tree;
    // The converting read takes its layout from this tree and not from the code, so the tree must
    // describe exactly the bytes it is paired with.
    GenerateTypeTree(value, "Base", tree);
    const dynamic_array<uint8_t> bytes = serializetest::ToDynamicArray(expected);
    MemoryCacheReader cacher(bytes);
    ConvertingReadTransfer transfer(tree.Root(), cacher, 0, bytes.size(), kNoTransferFlags, kMemDefault);
    NamesThenInt converted;
    transfer.Transfer(converted, "Base");
    // The transfer is ended before its reader is asked about bounds, the same order as in the
    // object test further down.
    transfer.End();
    // A missed padding byte would shift the next length and could send the reader past the 32
    // bytes. The value comparisons catch the shifts that stay inside.
    EXPECT_FALSE(transfer.GetCachedReader().IsOutOfBounds());
    EXPECT_EQ(value.names, converted.names);
    EXPECT_EQ(7, converted.value);
}

TEST(TransferLayout, BoolThenAlignIsOneBytePlusPaddingAndMarksTheTree)
{
    BoolThenAlign value;
    value.flag = true;
    // The Align writes three zeros although nothing follows them, so a structure ending this way
    // can be followed directly by another one.
    EXPECT_EQ(Bytes({1, 0, 0, 0}), Write(value));
    // The node sizes stay 1: padding is not counted in a size, and just the 0x4000 flag tells a
    // reader of the tree that the field takes up to the next boundary.
    EXPECT_EQ("BoolThenAlign Base size=1 flags=0x8000\n"
              "  bool flag size=1 flags=0x4000\n",
              TreeOf(value));
}

TEST(TransferLayout, AFloatArrayIsCountThenElementsAndVariableInTheTree)
{
    FloatArray value;
    value.values.PushBack(1.0f);
    value.values.PushBack(2.0f);
    value.values.PushBack(-0.5f);
    const std::vector<uint8_t> bytes = Write(value);
    // Four bytes of count plus three elements of four bytes. The assert also protects the slices
    // taken from the vector below.
    ASSERT_EQ(16u, bytes.size());
    EXPECT_EQ(Bytes({3, 0, 0, 0}), std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4));
    float second;
    // Offset 8 skips the count and the first element. The copy avoids reading a float through a
    // byte pointer.
    memcpy(&second, bytes.data() + 8, 4);
    EXPECT_EQ(2.0f, second);
    FloatArray back;
    ASSERT_TRUE(Read(back, bytes));
    ASSERT_EQ(3u, back.values.size());
    EXPECT_EQ(-0.5f, back.values[2]);
    // The float node has a fixed size of 4, but the element count is data, so Array, values and
    // Base are all -1.
    EXPECT_EQ("FloatArray Base size=-1 flags=0x0\n"
              "  vector values size=-1 flags=0x0\n"
              "    Array Array size=-1 array flags=0x0\n"
              "      int size size=4 flags=0x0\n"
              "      float data size=4 flags=0x0\n",
              TreeOf(value));
}

TEST(TransferLayout, ReferencesWithoutFileOptionAreTheIDAndAZeroPathID)
{
    TwoReferences value;
    value.first = PPtr<Object>::FromInstanceID(-12);
    value.second = PPtr<Object>::FromInstanceID(0x01020304);
    const std::vector<uint8_t> bytes = Write(value);
    // A reference takes twelve bytes: the ID in four and a path ID in eight. -12 is 0xFFFFFFF4,
    // stored as F4 FF FF FF, and the second reference begins at byte 12.
    EXPECT_EQ(Bytes({0xF4, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 4, 3, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0}), bytes);
    TwoReferences back;
    // A copy is altered so that the path ID of the first reference is no longer zero. Its ID in
    // bytes 0 to 3 is untouched and must still be read as -12.
    std::vector<uint8_t> withPath = bytes;
    withPath[4] = 0x55;  // a reader ignores the path ID
    ASSERT_TRUE(Read(back, withPath));
    EXPECT_EQ(-12, back.first.GetInstanceID());
    EXPECT_EQ(0x01020304, back.second.GetInstanceID());
    // Both parts of a reference have a fixed size, 4 + 8 = 12, so unlike the arrays and strings
    // two of them give a fixed 24 for Base.
    EXPECT_EQ("TwoReferences Base size=24 flags=0x0\n"
              "  PPtr<Object> first size=12 flags=0x0\n"
              "    int m_FileID size=4 flags=0x0\n"
              "    SInt64 m_PathID size=8 flags=0x0\n"
              "  PPtr<Object> second size=12 flags=0x0\n"
              "    int m_FileID size=4 flags=0x0\n"
              "    SInt64 m_PathID size=8 flags=0x0\n",
              TreeOf(value));
}

TEST(TransferLayout, ReferencesWithFileOptionGoThroughTheMapperInTheUserData)
{
    TestMapper mapper;
    TwoReferences value;
    value.first = PPtr<Object>::FromInstanceID(42);
    const std::vector<uint8_t> bytes = Write(value, kNeedsInstanceIDRemapping, &mapper);
    // ID 42 is mapped to file 7 and path 420, and 420 is 0x01A4, hence the bytes 164 and 1. The
    // second reference is null and stored as (0, 0); passing its ID 0 through the mapper would
    // have given file 7.
    EXPECT_EQ(Bytes({7, 0, 0, 0, 164, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), bytes);
    TwoReferences back;
    // Starts out non-null so that the zero checked below proves the read replaced it and did not
    // merely skip a null reference.
    back.second = PPtr<Object>::FromInstanceID(99);
    ASSERT_TRUE(Read(back, bytes, kNeedsInstanceIDRemapping, &mapper));
    EXPECT_EQ(42, back.first.GetInstanceID());
    EXPECT_EQ(0, back.second.GetInstanceID());  // (0, 0) is null

    // Without a mapper, the persistent manager: none exists, so nothing is persistent.
    EXPECT_EQ(std::vector<uint8_t>(24, 0), Write(value, kNeedsInstanceIDRemapping));
    TwoReferences unknown;
    // The read still succeeds, because a reference that cannot be resolved is not a damaged
    // stream. It just comes back as null.
    ASSERT_TRUE(Read(unknown, bytes, kNeedsInstanceIDRemapping));
    EXPECT_EQ(0, unknown.first.GetInstanceID());
}

namespace
{
    // The middle field carries the flag, so the test can see both its own index and the effect on
    // the field after it.
    struct Indexed
    {
        int32_t a = 0, b = 0, c = 0;
        static const char* GetTypeString() { return "Indexed"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(a, "a");
            transfer.Transfer(b, "b", kIgnoreInIndexing);
            transfer.Transfer(c, "c");
        }
    };
}

TEST(TransferLayout, TreeIndicesRunInTransferOrderAndSkipFlaggedFieldsOnRequest)
{
    Indexed value;
    // Without the option the flag 0x1000 is recorded on b but changes nothing: the indices run 0,
    // 1, 2, 3.
    EXPECT_EQ("Indexed Base size=12 index=0 flags=0x0\n"
              "  int a size=4 index=1 flags=0x0\n"
              "  int b size=4 index=2 flags=0x1000\n"
              "  int c size=4 index=3 flags=0x0\n",
              TreeOf(value, "Base", kNoTransferFlags, true));
    // With the option b gets -1 and uses up no number, so c moves from 3 to 2. Sizes and flags are
    // the same as before.
    EXPECT_EQ("Indexed Base size=12 index=0 flags=0x0\n"
              "  int a size=4 index=1 flags=0x0\n"
              "  int b size=4 index=-1 flags=0x1000\n"
              "  int c size=4 index=2 flags=0x0\n",
              TreeOf(value, "Base", kSkipIndexedFields, true));
}

TEST(TransferLayout, ContainersStreamingInfoAndTypelessDataRoundTrip)
{
    Containers value;
    // Inserted in reverse on purpose of no effect on the data: the map iterates in key order, so
    // "a" is written ahead of "b".
    value.table["b"] = 2;
    value.table["a"] = 1;
    value.keys = {5, -3};
    value.couple = {-2, 1.5f};
    value.stream.offset = 64;
    value.stream.size = 128;
    value.stream.path = "archive:/data.resS";
    const uint8_t blob[] = {9, 8, 7, 6, 5};
    for (uint8_t b : blob)
        value.blob.PushBack(b);
    value.after = 77;

    const std::vector<uint8_t> bytes = Write(value);
    Containers back;
    // An element that is not in the data, so the comparison with value.keys fails if the read adds
    // to the set instead of replacing its contents.
    back.keys = {100};
    ASSERT_TRUE(Read(back, bytes));
    EXPECT_EQ(value.table, back.table);
    EXPECT_EQ(value.keys, back.keys);
    EXPECT_EQ(value.couple, back.couple);
    EXPECT_EQ(64u, back.stream.offset);
    EXPECT_EQ(128u, back.stream.size);
    EXPECT_EQ(value.stream.path, back.stream.path);
    // The size must be right before the memcmp below may look at five bytes.
    ASSERT_EQ(5u, back.blob.size());
    EXPECT_EQ(0, memcmp(blob, back.blob.data(), 5));
    EXPECT_EQ(77, back.after);
    // The typeless bytes are followed by three zero bytes, then "after".
    EXPECT_EQ(Bytes({5, 0, 0, 0, 9, 8, 7, 6, 5, 0, 0, 0, 77, 0, 0, 0}),
              std::vector<uint8_t>(bytes.end() - 16, bytes.end()));

    // TypelessData is marked as an array itself and holds size and data directly, without the
    // Array node that vector, map, set and string have. The map is stored as an array of pairs.
    // couple has the fixed size 2 + 4 = 6, with no padding between its halves.
    EXPECT_EQ("Containers Base size=-1 flags=0x8000\n"
              "  map table size=-1 flags=0x0\n"
              "    Array Array size=-1 array flags=0x0\n"
              "      int size size=4 flags=0x0\n"
              "      pair data size=-1 flags=0x0\n"
              "        string first size=-1 flags=0x0\n"
              "          Array Array size=-1 array flags=0x1\n"
              "            int size size=4 flags=0x1\n"
              "            char data size=1 flags=0x1\n"
              "        int second size=4 flags=0x0\n"
              "  set keys size=-1 flags=0x0\n"
              "    Array Array size=-1 array flags=0x0\n"
              "      int size size=4 flags=0x0\n"
              "      int data size=4 flags=0x0\n"
              "  pair couple size=6 flags=0x0\n"
              "    SInt16 first size=2 flags=0x0\n"
              "    float second size=4 flags=0x0\n"
              "  StreamingInfo stream size=-1 flags=0x8000\n"
              "    unsigned int offset size=4 flags=0x0\n"
              "    unsigned int size size=4 flags=0x0\n"
              "    string path size=-1 flags=0x4000\n"
              "      Array Array size=-1 array flags=0x1\n"
              "        int size size=4 flags=0x1\n"
              "        char data size=1 flags=0x1\n"
              "  TypelessData blob size=-1 array flags=0x4000\n"
              "    int size size=4 flags=0x0\n"
              "    UInt8 data size=1 flags=0x0\n"
              "  int after size=4 flags=0x0\n",
              TreeOf(value));
}

TEST(TransferLayout, VersionQueriesAnswerForTheStructureBeingTransferred)
{
    VersionProbe probe;
    // Writing runs the same Transfer and fills in the answers of probe too. The checks therefore
    // use a fresh object that has been through the reader alone.
    const std::vector<uint8_t> bytes = Write(probe);
    VersionProbe back;
    ASSERT_TRUE(Read(back, bytes));
    EXPECT_FALSE(back.atMostTwo);
    EXPECT_TRUE(back.atMostThree);
    EXPECT_TRUE(back.isThree);
    EXPECT_TRUE(back.child.atMostOne);
    EXPECT_TRUE(back.afterChildIsThree);
    // Base shows the version it declared, and the child, which declared none, shows no version.
    // Neither transfers a value, so both sizes are 0 and the data is empty.
    EXPECT_EQ("VersionProbe Base size=0 version=3 flags=0x0\n"
              "  Child child size=0 flags=0x0\n",
              TreeOf(probe));
}

// [SECTION] Engine value types on the contract
TEST(TransferValueTypes, AnimationCurveRoundTripsAndGeneratesItsTree)
{
    AnimationCurve<float> curve;
    curve.AddKey(Keyframe<float>(0.0f, 1.0f));
    curve.AddKey(Keyframe<float>(2.0f, 3.0f));
    // Set explicitly so that the wrap mode check below depends on the stored value.
    curve.SetPostInfinity(AnimationCurve<float>::kWrapPingPong);
    AnimationCurve<float> back;
    ASSERT_TRUE(Read(back, Write(curve)));
    // Must hold before key 1 is fetched below.
    ASSERT_EQ(2, back.GetKeyCount());
    EXPECT_EQ(2.0f, back.GetKey(1).time);
    EXPECT_EQ(3.0f, back.GetKey(1).value);
    EXPECT_EQ(AnimationCurve<float>::kWrapPingPong, back.GetPostInfinity());
    // Time 1 is midway between the keys (0, 1) and (2, 3), so the expected result is the mean of
    // their values, 2. This shows the curve can be evaluated right after the read.
    EXPECT_EQ(2.0f, back.Evaluate(1.0f));
    // The curve fields are marked 0x1, which the nodes below them inherit.
    EXPECT_EQ("AnimationCurve curve size=-1 version=2 flags=0x0\n"
              "  vector m_Curve size=-1 flags=0x1\n"
              "    Array Array size=-1 array flags=0x1\n"
              "      int size size=4 flags=0x1\n"
              "      Keyframe data size=16 version=2 flags=0x1\n"
              "        float time size=4 flags=0x1\n"
              "        float value size=4 flags=0x1\n"
              "        float inSlope size=4 flags=0x1\n"
              "        float outSlope size=4 flags=0x1\n"
              "  int m_PreInfinity size=4 flags=0x1\n"
              "  int m_PostInfinity size=4 flags=0x1\n"
              "  int m_RotationOrder size=4 flags=0x1\n",
              TreeOf(curve, "curve"));
}

TEST(TransferValueTypes, GradientRoundTripsItsKeys)
{
    Gradient gradient;
    // Three keys in pure red, green and blue, so one channel is enough to tell which key came back
    // at an index.
    const GradientColorKey colors[] = {{ColorRGBAf(1, 0, 0, 1), 0.0f}, {ColorRGBAf(0, 1, 0, 1), 0.5f},
                                       {ColorRGBAf(0, 0, 1, 1), 1.0f}};
    gradient.SetColorKeys(colors, 3);
    gradient.SetMode(Gradient::kModeFixed);
    Gradient back;
    ASSERT_TRUE(Read(back, Write(gradient)));
    EXPECT_EQ(3, back.GetNumColorKeys());
    // Compared with the answer of the source gradient and not with 0.5, so the check does not
    // depend on the precision in which times are kept.
    EXPECT_EQ(gradient.GetColorTime(1), back.GetColorTime(1));
    EXPECT_EQ(1.0f, back.GetKey(1).g);
    EXPECT_EQ(Gradient::kModeFixed, back.GetMode());
}

// [SECTION] Byte-swapped read
TEST(SwappedBinaryRead, SwapsEveryMultiByteValue)
{
    // Laid out by hand in the order of Widths::Transfer. The basic values fill bytes 0 to 45, the
    // text 46 to 51, shorts with its two bytes of padding 52 to 63, and names the rest. In the
    // strings just the lengths are big-endian; characters and padding are plain bytes.
    const std::vector<uint8_t> bigEndian = Bytes({
        0xFE,                                            // s8 -2
        0xC8,                                            // u8 200
        0xFF, 0x9C,                                      // s16 -100
        0xBE, 0xEF,                                      // u16
        0xFF, 0xFF, 0xFF, 0xF6,                          // s32 -10
        0xDE, 0xAD, 0xBE, 0xEF,                          // u32
        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE,  // s64 -2
        0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,  // u64
        0x3F, 0xC0, 0x00, 0x00,                          // f 1.5
        0xC0, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // d -2.5
        0x00, 0x01, 0x11, 0x70,                          // mode 70000
        0x00, 0x00, 0x00, 0x02, 'h', 'i',                // text, already aligned at 52
        0x00, 0x00, 0x00, 0x03, 0x00, 0x01, 0x02, 0x00, 0xAB, 0xCD, 0, 0,  // shorts, aligned
        0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 'x', 0, 0, 0,  // names "x" and its padding,
        0x00, 0x00, 0x00, 0x00,                                         // then ""
    });
    Widths value;
    // A failure here would leave the fields half filled, so the checks below run only after a
    // complete read.
    ASSERT_TRUE(Read<SwappedBinaryReadTransfer>(value, bigEndian));
    EXPECT_EQ(-2, value.s8);
    EXPECT_EQ(200, value.u8);
    EXPECT_EQ(-100, value.s16);
    EXPECT_EQ(0xBEEF, value.u16);
    EXPECT_EQ(-10, value.s32);
    EXPECT_EQ(0xDEADBEEFu, value.u32);
    EXPECT_EQ(-2, value.s64);
    EXPECT_EQ(0x0102030405060708ull, value.u64);
    EXPECT_EQ(1.5f, value.f);
    EXPECT_EQ(-2.5, value.d);
    EXPECT_EQ(kTestModeB, value.mode);
    EXPECT_EQ(core::string("hi"), value.text);
    ASSERT_EQ(3u, value.shorts.size());
    EXPECT_EQ(0x0001, value.shorts[0]);
    // The swap works on one element at a time: the bytes 02 00 give 0x0200. Swapping the array as
    // one block would also change the order of the elements.
    EXPECT_EQ(0x0200, value.shorts[1]);
    EXPECT_EQ(0xABCD, value.shorts[2]);
    ASSERT_EQ(2u, value.names.size());
    EXPECT_EQ(core::string("x"), value.names[0]);
    // The last element is a bare length of zero, which already ends on a boundary and takes no
    // padding.
    EXPECT_TRUE(value.names[1].empty());

    // The plain read of the same value's little-endian bytes gives the same result.
    Widths plain;
    // Taking the value just decoded as input ties the two readers together: a value decoded
    // wrongly by one of them would not survive the comparison.
    ASSERT_TRUE(Read(plain, Write(value)));
    EXPECT_EQ(value.u64, plain.u64);
    EXPECT_EQ(value.names, plain.names);
    EXPECT_EQ(value.mode, plain.mode);
}

// [SECTION] Bounded counts
namespace
{
    // what is added to the failure messages, because the cases share the same expectations in a
    // loop.
    struct CountCase
    {
        const char* what;
        std::vector<uint8_t> bytes;
    };
}

TEST(BinaryReadBounds, CountsPastTheRangeFailTheReaderAndLeaveTheContainerEmpty)
{
    // The first case asks for 3 floats, 12 bytes, with 8 left. The second count is -1 when taken
    // as signed. The third is 0x7FFFFFFF, whose size in bytes no longer fits in 32 bits, so a
    // check that multiplied in 32 bits could be fooled.
    const CountCase cases[] = {
        {"float count larger than the bytes left", Bytes({3, 0, 0, 0, 0, 0, 128, 63, 0, 0, 0, 64})},
        {"negative float count", Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0})},
        {"huge float count", Bytes({0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0})},
    };
    for (const CountCase& c : cases)
    {
        // A new capture per case starts the message count at zero again.
        LogCapture log;
        FloatArray value;
        // The container starts with an element, so finding it empty afterwards proves that the
        // failed read cleared it.
        value.values.PushBack(5.0f);
        EXPECT_FALSE(Read(value, c.bytes)) << c.what;
        EXPECT_TRUE(value.values.empty()) << c.what;
        // Exactly one message is expected for a failed read, so the reader must not report the
        // same damage repeatedly.
        EXPECT_EQ(1, log.Count(CorruptionMessage("MemoryStream"))) << c.what;
    }
    LogCapture log;
    StringThenInt text;
    text.text = "keep";
    // The length 9 exceeds the 8 bytes behind it by one. Those bytes include the stored int 1,
    // which must not be picked up once the reader has failed.
    EXPECT_FALSE(Read(text, Bytes({9, 0, 0, 0, 'a', 'b', 'c', 0, 1, 0, 0, 0})));
    EXPECT_TRUE(text.text.empty());
    EXPECT_EQ(0, text.value);  // zeros after the failure
    EXPECT_EQ(1, log.Count(CorruptionMessage("MemoryStream")));
}

TEST(BinaryReadBounds, StringArrayCountsNeedFourBytesPerElement)
{
    LogCapture log;
    Widths value;
    // With empty strings and arrays this is 60 bytes: 46 for the basic values, the text length and
    // two padding bytes up to 52, the count of shorts, then the count of names at 56.
    std::vector<uint8_t> bytes = Write(value);
    // The last field is the string array's count: 2 needs 8 more bytes, 1 needs 4.
    bytes[bytes.size() - 4] = 2;
    // Room for one empty string, which is just its four-byte length. The count of 2 set above
    // would need 8 bytes, so the read must fail before it creates any element.
    bytes.insert(bytes.end(), {0, 0, 0, 0});
    EXPECT_FALSE(Read(value, bytes));
    EXPECT_TRUE(value.names.empty());
    // The data has grown by four bytes, so the count that was 4 from the end is now 8 from it.
    // This is the same byte at offset 56.
    bytes[bytes.size() - 8] = 1;
    // Drops the message of the failed read, so the check for no entries below speaks for the
    // second read alone.
    log.Clear();
    EXPECT_TRUE(Read(value, bytes));
    EXPECT_EQ(1u, value.names.size());
    EXPECT_TRUE(log.entries.empty());
}

// [SECTION] Remapping references
namespace
{
    // Holds a reference in each place the remap has to reach: a direct field, a nested structure,
    // an array, the value of a map and the element of a set. number and the map key are there to
    // show that other values are left alone.
    struct Remapped
    {
        struct Inner
        {
            PPtr<Object> target;
            static const char* GetTypeString() { return "Inner"; }
            template<class TransferFunction>
            void Transfer(TransferFunction& transfer)
            {
                // Combined with the 0x2 given to inner by the outer structure, the functor must
                // see 0x2 | 0x10 = 0x12 for this reference.
                transfer.Transfer(target, "target", 0x10);
            }
        };

        int32_t number = 0;
        PPtr<Object> plain;
        Inner inner;
        dynamic_array<PPtr<Object>> list{kMemDefault};
        std::map<int32_t, PPtr<Object>> byKey;
        // The comparator type is a plain function pointer, which would be null in a
        // default-constructed set, so it has to be supplied here. It orders by instance ID, the
        // very thing a remap changes, so an element cannot simply be altered in place.
        std::set<PPtr<Object>, bool (*)(const PPtr<Object>&, const PPtr<Object>&)> keys{
            [](const PPtr<Object>& a, const PPtr<Object>& b) { return a.GetInstanceID() < b.GetInstanceID(); }};

        static const char* GetTypeString() { return "Remapped"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(number, "number");
            transfer.Transfer(plain, "plain");
            transfer.Transfer(inner, "inner", 0x2);
            transfer.Transfer(list, "list");
            transfer.Transfer(byKey, "byKey");
            transfer.Transfer(keys, "keys");
        }
    };

    // Logs its calls in order and shifts an ID by 1000, so a remapped reference still shows which
    // one it was. Null stays null.
    class RecordingFunctor : public GenerateIDFunctor
    {
    public:
        InstanceID GenerateInstanceID(InstanceID oldID, uint32_t metaFlags) override
        {
            calls.push_back({oldID, metaFlags});
            return oldID == 0 ? 0 : oldID + 1000;
        }
        std::vector<std::pair<InstanceID, uint32_t>> calls;
    };
}

TEST(RemapPPtrTransfer, VisitsEveryReferenceWithTheFlagsAroundIt)
{
    Remapped value;
    value.number = 5;
    value.plain = PPtr<Object>::FromInstanceID(2);
    value.inner.target = PPtr<Object>::FromInstanceID(4);
    value.list.PushBack(PPtr<Object>::FromInstanceID(6));
    value.list.PushBack(PPtr<Object>());
    value.byKey[1] = PPtr<Object>::FromInstanceID(8);
    value.keys.insert(PPtr<Object>::FromInstanceID(10));

    {
        RecordingFunctor functor;
        // With false as the second argument the functor is asked about the references but its
        // answers are not stored.
        RemapPPtrTransfer transfer(kNoTransferFlags, false, &functor);
        transfer.Transfer(value, "Base");
        // The order is that of Remapped::Transfer. The null element of list is reported too, as
        // {0, 0}. After inner the flags are back to 0, so 0x12 does not leak into the entries of
        // list.
        const std::vector<std::pair<InstanceID, uint32_t>> expected = {
            {2, 0}, {4, 0x12}, {6, 0}, {0, 0}, {8, 0}, {10, 0}};
        EXPECT_EQ(expected, functor.calls);
        EXPECT_EQ(2, value.plain.GetInstanceID());  // no write-back
        // The flags pushed for inner and target were popped again, leaving the transfer as it
        // started.
        EXPECT_EQ(0u, transfer.GetCurrentMetaFlags());
    }
    // The first pass stored nothing, so this one begins with the original IDs 2, 4, 6, 8 and 10.
    RecordingFunctor functor;
    RemapPPtrTransfer transfer(kNoTransferFlags, true, &functor);
    transfer.Transfer(value, "Base");
    EXPECT_EQ(5, value.number);
    EXPECT_EQ(1002, value.plain.GetInstanceID());
    EXPECT_EQ(1004, value.inner.target.GetInstanceID());
    EXPECT_EQ(1006, value.list[0].GetInstanceID());
    EXPECT_EQ(0, value.list[1].GetInstanceID());
    EXPECT_EQ(1008, value.byKey[1].GetInstanceID());
    // The set must hold the remapped element in place of the old one, not next to it.
    ASSERT_EQ(1u, value.keys.size());
    EXPECT_EQ(1010, value.keys.begin()->GetInstanceID());
}

TEST(RemapPPtrTransfer, MetaFlagStackPushesOrsAndPops)
{
    // No functor is passed, since the stack of flags can be used without visiting a reference.
    RemapPPtrTransfer transfer(kNoTransferFlags, true);
    EXPECT_EQ(0u, transfer.GetCurrentMetaFlags());
    transfer.PushMetaFlag(0x2);
    transfer.PushMetaFlag(0x8);
    // A pushed flag is combined with those below it: 0x2 | 0x8 = 0xA. Popping returns to the
    // earlier combination, 0x2, and not to a single flag.
    EXPECT_EQ(0xAu, transfer.GetCurrentMetaFlags());
    transfer.PopMetaFlag();
    EXPECT_EQ(0x2u, transfer.GetCurrentMetaFlags());
    transfer.PopMetaFlag();
    transfer.PopMetaFlag();  // the bottom entry stays
    EXPECT_EQ(0u, transfer.GetCurrentMetaFlags());
}

// [SECTION] Engine objects and the entry points
namespace
{
    // A complete engine class with a version, padded fields, a shared string, both kinds of
    // reference and an array, so the object entry points are exercised on more than plain
    // structures.
    class SerializeTestObject : public EditorExtension
    {
        MORVA_OBJECT_CLASS(SerializeTestObject, EditorExtension)
        MORVA_DECLARE_TRANSFERS()
    public:
        // Has to agree with the ID in the class row registered below.
        enum { kClassID = 900400 };
        SerializeTestObject(MemLabelIdentifier label, CreationMode mode) : EditorExtension(label, mode) {}

        bool m_Enabled = false;
        SharedString m_Title;
        int32_t m_Count = 0;
        Vector3f m_Position = Vector3f(0, 0, 0);
        PPtr<Object> m_Target;
        // A direct pointer, yet it is stored like a PPtr: the tree gives it a PPtr node of twelve
        // bytes, and a read turns the ID back into a pointer.
        SerializeTestObject* m_Other = nullptr;
        dynamic_array<float> m_Weights{kMemDefault};
    };

    // One body serves writing, reading, tree generation, remapping and the converting read. The
    // order of the calls is the stored layout, so moving a line changes both the data and the
    // tree.
    template<class TransferFunction>
    void SerializeTestObject::Transfer(TransferFunction& transfer)
    {
        // The base class goes first. For this class it adds no node: the expected tree starts
        // directly with m_Enabled.
        Super::Transfer(transfer);
        transfer.SetVersion(2);
        transfer.Transfer(m_Enabled, "m_Enabled");
        // m_Enabled takes one byte, so without this the length of m_Title would start off a
        // four-byte boundary.
        transfer.Align();
        transfer.Transfer(m_Title, "m_Title");
        transfer.Align();
        transfer.Transfer(m_Count, "m_Count");
        transfer.Transfer(m_Position, "m_Position");
        transfer.Transfer(m_Target, "m_Target");
        transfer.Transfer(m_Other, "m_Other");
        transfer.Transfer(m_Weights, "m_Weights");
    }
}
MORVA_IMPLEMENT_TRANSFERS(SerializeTestObject)
MORVA_ADD_CLASS_ROW(SerializeTestObject, "", 900400, 18, false);

namespace
{
    // Keeps a list of the objects a test creates, so they are deleted even when a failed ASSERT
    // leaves the test early.
    class ObjectTransfers : public ::testing::Test
    {
    protected:
        void TearDown() override
        {
            for (Object* o : m_Objects)
                DeleteObjectInternal(o);
        }
        SerializeTestObject* Make()
        {
            SerializeTestObject* o = CreateTestObject<SerializeTestObject>();
            // Registered before it is handed out, so the caller must not delete the object itself.
            m_Objects.push_back(o);
            return o;
        }
        std::vector<Object*> m_Objects;
    };
}

TEST_F(ObjectTransfers, GeneratedTreeOpensBaseWithTheClassNameAndRecordsOffsets)
{
    SerializeTestObject* object = Make();
    TypeTree tree;
    GenerateTypeTree(*object, tree);
    EXPECT_EQ("SerializeTestObject Base size=-1 version=2 flags=0x8000\n"
              "  bool m_Enabled size=1 flags=0x4000\n"
              "  string m_Title size=-1 flags=0x4000\n"
              "    Array Array size=-1 array flags=0x1\n"
              "      int size size=4 flags=0x1\n"
              "      char data size=1 flags=0x1\n"
              "  int m_Count size=4 flags=0x0\n"
              "  Vector3f m_Position size=12 flags=0x0\n"
              "    float x size=4 flags=0x0\n"
              "    float y size=4 flags=0x0\n"
              "    float z size=4 flags=0x0\n"
              "  PPtr<Object> m_Target size=12 flags=0x0\n"
              "    int m_FileID size=4 flags=0x0\n"
              "    SInt64 m_PathID size=8 flags=0x0\n"
              "  PPtr<SerializeTestObject> m_Other size=12 flags=0x0\n"
              "    int m_FileID size=4 flags=0x0\n"
              "    SInt64 m_PathID size=8 flags=0x0\n"
              "  vector m_Weights size=-1 flags=0x0\n"
              "    Array Array size=-1 array flags=0x0\n"
              "      int size size=4 flags=0x0\n"
              "      float data size=4 flags=0x0\n",
              std::string(DumpTypeTree(tree).c_str()));
    // Byte offsets in the tree are distances from the start of the object, so the expected ones
    // are computed from real member addresses and hold for any class layout.
    const uint8_t* base = reinterpret_cast<const uint8_t*>(object);
    EXPECT_EQ(0, tree.Root().GetByteOffset());
    EXPECT_EQ((int32_t)(reinterpret_cast<const uint8_t*>(&object->m_Count) - base),
              tree.Root().FindChild("m_Count").GetByteOffset());
    // The offset of a nested field also counts from the object and not from m_Position. y is
    // therefore four bytes beyond the offset of its parent.
    EXPECT_EQ((int32_t)(reinterpret_cast<const uint8_t*>(&object->m_Position.y) - base),
              tree.Root().FindChild("m_Position").FindChild("y").GetByteOffset());
    // The characters of a string are not at a fixed place inside the object, which the Array node
    // below m_Title shows as -1.
    EXPECT_EQ(-1, tree.Root().FindChild("m_Title").FirstChild().GetByteOffset());
}

TEST_F(ObjectTransfers, BinaryRoundTripResolvesDirectPointersAndSharedNames)
{
    SerializeTestObject* source = Make();
    SerializeTestObject* other = Make();
    source->m_Enabled = true;
    source->m_Title.AssignText("A title longer than fifteen", kMemDefault);
    source->m_Count = -7;
    source->m_Position = Vector3f(1, 2, 3);
    // The same object is referenced in both ways, so one ID in the data must come back as a
    // reference and as a live pointer.
    source->m_Target = PPtr<Object>(other);
    source->m_Other = other;
    source->m_Weights.PushBack(0.25f);

    dynamic_array<uint8_t> bytes(kMemDefault);
    WriteObjectToMemory(*source, bytes);
    SerializeTestObject* copy = Make();
    ASSERT_TRUE(ReadObjectFromMemory(*copy, bytes));
    EXPECT_TRUE(copy->m_Enabled);
    EXPECT_STREQ("A title longer than fifteen", copy->m_Title.c_str());
    EXPECT_EQ(-7, copy->m_Count);
    EXPECT_EQ(Vector3f(1, 2, 3), copy->m_Position);
    EXPECT_EQ(other->GetInstanceID(), copy->m_Target.GetInstanceID());
    // The read looks the ID up among existing objects, so other has to be alive at this point for
    // the pointer to be set.
    EXPECT_EQ(other, copy->m_Other);
    ASSERT_EQ(1u, copy->m_Weights.size());

    dynamic_array<uint8_t> again(kMemDefault);
    WriteObjectToMemory(*copy, again);
    // Writing the copy again compares the whole contents at once. It also covers what has no check
    // of its own, such as the weight 0.25, of which just the count is tested above.
    EXPECT_EQ(serializetest::ToVector(bytes), serializetest::ToVector(again));

    // A remap with write-back moves the direct pointer to the remapped object.
    struct ToSource : GenerateIDFunctor
    {
        InstanceID id;
        // Sends any non-null reference to one chosen object, and keeps null as null.
        InstanceID GenerateInstanceID(InstanceID oldID, uint32_t) override { return oldID == 0 ? 0 : id; }
    } functor;
    functor.id = source->GetInstanceID();
    RemapPPtrTransfer remap(kNoTransferFlags, true, &functor);
    // Both references of copy point to other before this call and to source after it. The direct
    // pointer is found again from the new ID, so source must exist.
    copy->TransferRemapPPtr(remap);
    EXPECT_EQ(source, copy->m_Other);
    EXPECT_EQ(source->GetInstanceID(), copy->m_Target.GetInstanceID());
}

TEST_F(ObjectTransfers, ObjectsDefaultEntryPointsHoldNoField)
{
    Object* plain = CreateTestObject<ObjectsTestOther>();
    // Added by hand because Make creates just the one class; TearDown then deletes this object
    // too.
    m_Objects.push_back(plain);
    dynamic_array<uint8_t> bytes(kMemDefault);
    WriteObjectToMemory(*plain, bytes);
    EXPECT_EQ(0u, bytes.size());
    // Reading from zero bytes succeeds here, because nothing is asked of the reader.
    EXPECT_TRUE(ReadObjectFromMemory(*plain, bytes));
    TypeTree tree;
    GenerateTypeTree(*plain, tree);
    // The root node is still there and carries the name of the actual class, although the object
    // is passed as a plain Object.
    EXPECT_EQ(core::string("ObjectsTestOther Base size=0 flags=0x0\n"), DumpTypeTree(tree));
}

TEST_F(ObjectTransfers, TheConvertingEntryReadsDataLaidOutByTheClassesOwnTree)
{
    SerializeTestObject* source = Make();
    source->m_Enabled = true;
    source->m_Title.AssignText("converted", kMemDefault);
    source->m_Count = 31;
    source->m_Position = Vector3f(4, 5, 6);
    source->m_Weights.PushBack(2.5f);
    source->m_Weights.PushBack(-1.0f);
    TypeTree tree;
    // The tree and the bytes come from the same object and the same Transfer body, so the
    // converting read meets matching names, types and padding.
    GenerateTypeTree(*source, tree);
    dynamic_array<uint8_t> bytes(kMemDefault);
    WriteObjectToMemory(*source, bytes);

    SerializeTestObject* copy = Make();
    MemoryCacheReader cacher(bytes);
    // The range given is the whole buffer, from 0 to its size, and the memory label is that of the
    // object being filled.
    ConvertingReadTransfer transfer(tree.Root(), cacher, 0, bytes.size(), kNoTransferFlags, copy->GetMemoryLabel());
    // Entered through the object's own method and not through transfer.Transfer with a name, as
    // was done for the plain structure earlier.
    copy->TransferConvertingRead(transfer);
    transfer.End();
    EXPECT_FALSE(transfer.GetCachedReader().IsOutOfBounds());
    EXPECT_TRUE(copy->m_Enabled);
    EXPECT_STREQ("converted", copy->m_Title.c_str());
    EXPECT_EQ(31, copy->m_Count);
    EXPECT_EQ(Vector3f(4, 5, 6), copy->m_Position);
    ASSERT_EQ(2u, copy->m_Weights.size());
    // The last stored element. It is right only if the padding after the bool and after the nine
    // characters of "converted" was skipped correctly.
    EXPECT_EQ(-1.0f, copy->m_Weights[1]);
}

}  // namespace transfer_kind_tests

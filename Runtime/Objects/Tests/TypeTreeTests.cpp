// Type trees: names, the iterator, equality, the block and nested binary forms, the dump.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "Runtime/Objects/BaseObjects/CommonStringTable.h"
#include "Runtime/Objects/Serialize/TransferFlags.h"
#include "Runtime/Objects/Serialize/TypeTree.h"
#include "Runtime/Objects/Tests/SerializeTestSupport.h"

namespace type_tree_tests
{

using serializetest::LogCapture;

namespace
{
    // Builds type trees by hand or from byte streams put together field by field, then checks what
    // the tree code makes of them. The usual path runs from a byte builder through a helper that
    // calls ReadBinary and reports how far the cursor moved, and on to node fields, iterators, the
    // equality test or the text dump. One small sample tree with fixed node positions is shared by
    // the iterator, equality, dump and mutation tests. Reader failures are told apart by log
    // output: a broken block form fails silently, while the nested form's limits log this header
    // message once.
    const char kInvalidHeader[] = "Fatal error while reading file. Header is invalid!";

    // Little or big-endian bytes of metadata, built field by field.
    class Bytes
    {
    public:
        // The byte order chosen here has to agree with the swap argument given to Read. The tests
        // pair big-endian bytes with swap set to true and the default order with false, which
        // assumes a little-endian machine.
        explicit Bytes(bool bigEndian = false) : m_BigEndian(bigEndian) {}

        Bytes& U32(uint32_t v)
        {
            // Shifts pick one byte per round, lowest first or highest first. 0x01020304 becomes 04
            // 03 02 01 by default and 01 02 03 04 when m_BigEndian is set.
            for (int i = 0; i < 4; ++i)
                data.push_back((uint8_t)(v >> (m_BigEndian ? 24 - 8 * i : 8 * i)));
            return *this;
        }
        Bytes& U16(uint16_t v)
        {
            for (int i = 0; i < 2; ++i)
                data.push_back((uint8_t)(v >> (m_BigEndian ? 8 - 8 * i : 8 * i)));
            return *this;
        }
        Bytes& U8(uint8_t v)
        {
            data.push_back(v);
            return *this;
        }
        Bytes& Text(const char* text)
        {
            // The + 1 copies the terminating zero as well, so "Thing" adds 6 bytes. Both forms
            // need that zero to find the end of a name.
            data.insert(data.end(), text, text + strlen(text) + 1);
            return *this;
        }
        // A block-form node.
        Bytes& Node(int16_t version, uint8_t depth, uint8_t isArray, uint32_t type, uint32_t name, int32_t byteSize,
                    int32_t index, uint32_t flags)
        {
            // The order and widths are those of a stored node: 2 + 1 + 1 + 5 x 4 = 24 bytes. Tests
            // that state a node count depend on this size, because the reader expects 24 bytes for
            // each node before the string buffer starts.
            return U16((uint16_t)version).U8(depth).U8(isArray).U32(type).U32(name).U32((uint32_t)byteSize).U32((uint32_t)index).U32(flags);
        }

        std::vector<uint8_t> data;

    private:
        bool m_BigEndian;
    };

    // Turns a name into the offset a node stores for it: its distance from the start of the common
    // buffer, with the top bit set to tell it from an offset into the tree's own buffer. "int"
    // lies at 225, so the result is 0x80000000 + 225. The lookup result goes unchecked into the
    // subtraction, so pass only names the common table holds.
    uint32_t Common(const char* name)
    {
        return (uint32_t)(FindCommonString(name) - GetCommonStringBuffer()) | TypeTree::kCommonStringBit;
    }

    // Reads a tree from a whole byte vector. ReadBinary moves the cursor it is given, so the
    // distance from the start afterwards is the number of bytes used; it is reported on failure
    // too. Bytes after the tree are no error here, so a test that cares about them has to compare
    // consumed itself.
    bool Read(TypeTree& tree, const std::vector<uint8_t>& bytes, int version, bool swap, size_t* consumed = nullptr)
    {
        const uint8_t* cursor = bytes.data();
        const bool ok = tree.ReadBinary(&cursor, bytes.data() + bytes.size(), version, swap);
        if (consumed != nullptr)
            *consumed = (size_t)(cursor - bytes.data());
        return ok;
    }

    // A nested-form node of version v with the given children count; children follow.
    void NestedNode(Bytes& b, int version, const char* type, const char* name, int32_t byteSize, int32_t index,
                    uint32_t isArray, uint32_t nodeVersion, uint32_t flags, uint32_t children)
    {
        b.Text(type).Text(name).U32((uint32_t)byteSize);
        // Version 2 has four extra bytes between size and index. The filler is a recognisable
        // value: a reader that failed to skip it would take it for the index, and the version 2
        // test compares that index with 1.
        if (version == 2)
            b.U32(0xDEADBEEF);
        // Version 3 stores neither index nor flags, so the values passed for them are dropped.
        // Callers still have to pass something, and tests expect -1 and 0 back from the reader.
        if (version != 3)
            b.U32((uint32_t)index);
        b.U32(isArray).U32(nodeVersion);
        if (version != 3)
            b.U32(flags);
        b.U32(children);
    }

    // root -> a(int) , b(vector -> Array -> size, data)
    TypeTree SampleTree()
    {
        TypeTree tree;
        tree.Nodes()[0].typeNameOffset = tree.StoreName("Sample");
        tree.Nodes()[0].nameOffset = tree.StoreName("Base");
        const int a = tree.AppendChild(0, "int", "a");
        tree.Nodes()[a].byteSize = 4;
        const int b = tree.AppendChild(0, "vector", "b");
        const int array = tree.AppendChild(b, "Array", "Array");
        tree.Nodes()[array].isArray = 1;
        const int size = tree.AppendChild(array, "int", "size");
        tree.Nodes()[size].byteSize = 4;
        const int data = tree.AppendChild(array, "float", "data");
        tree.Nodes()[data].byteSize = 4;
        return tree;
    }
}

// [SECTION] Names and nodes
TEST(TypeTree, ANewTreeHoldsOneRoot)
{
    TypeTree tree;
    ASSERT_EQ(1, tree.GetNodeCount());
    const TypeTreeNode& root = tree.Nodes()[0];
    EXPECT_EQ(1, root.version);
    EXPECT_EQ(0, root.depth);
    EXPECT_EQ(0, root.isArray);
    EXPECT_EQ(0u, root.metaFlags);
    EXPECT_EQ(-1, root.byteSize);
    EXPECT_EQ(-1, root.index);
    EXPECT_EQ(0, root.typeNameOffset);
    EXPECT_EQ(0, root.nameOffset);
}

// Offsets can be followed by hand: "m_Speed" takes 8 bytes with its zero, so "m_Spin" starts at 8
// and the buffer ends at 15. Storing "m_Speed" again returns 0 and adds nothing. "int" goes to the
// common table and leaves the tree's buffer empty, which is why the first own name starts at 0.
TEST(TypeTree, CommonNamesAreStoredAsCommonOffsetsOtherNamesOnce)
{
    TypeTree tree;
    EXPECT_EQ((int32_t)(0x80000000u + 225), tree.StoreName("int"));
    EXPECT_STREQ("int", tree.GetName((int32_t)(0x80000000u + 225)));
    const int32_t first = tree.StoreName("m_Speed");
    const int32_t second = tree.StoreName("m_Spin");
    EXPECT_EQ(0, first);
    EXPECT_EQ(8, second);
    EXPECT_EQ(first, tree.StoreName("m_Speed"));
    EXPECT_EQ(15u, tree.StringBuffer().size());
    EXPECT_STREQ("m_Spin", tree.GetName(second));
    // Offsets outside either buffer give an empty string and not null, so callers can compare or
    // print the result without a check.
    EXPECT_STREQ("", tree.GetName(1000));
    EXPECT_STREQ("", tree.GetName((int32_t)(0x80000000u + 5000)));
}

TEST(TypeTreeIterator, WalksChildrenSiblingsFathersAndLastChildren)
{
    const TypeTree tree = SampleTree();
    const TypeTreeIterator root = tree.Root();
    const TypeTreeIterator a = root.FirstChild();
    EXPECT_STREQ("a", a.GetName());
    EXPECT_STREQ("int", a.GetType());
    EXPECT_TRUE(a.FirstChild().IsNull());
    const TypeTreeIterator b = a.NextSibling();
    EXPECT_STREQ("b", b.GetName());
    EXPECT_TRUE(b.NextSibling().IsNull());
    EXPECT_EQ(b, root.LastChild());
    EXPECT_EQ(2, root.GetChildCount());
    const TypeTreeIterator array = b.FirstChild();
    // The iterators compare equal when they stand on the same node, however they got there: here
    // by the last-child step and by a search by name.
    EXPECT_EQ(array.LastChild(), array.FindChild("data"));
    EXPECT_EQ(array, array.LastChild().Father());
    EXPECT_EQ(root, b.Father());
    EXPECT_TRUE(root.Father().IsNull());
    EXPECT_TRUE(array.FindChild("missing").IsNull());
    EXPECT_EQ(-1, a.GetByteOffset());
    // Byte offsets are kept per node and are -1 until set. Setting node 1 in the copy leaves node
    // 2 at -1, and the tree that the earlier iterators point into stays as it was.
    TypeTree withOffsets = tree;
    withOffsets.SetByteOffset(1, 16);
    EXPECT_EQ(16, withOffsets.Root().FirstChild().GetByteOffset());
    EXPECT_EQ(-1, withOffsets.Root().LastChild().GetByteOffset());
    // A default iterator stands on no tree. Stepping from it gives another null iterator, so
    // chains of steps need one check at the end.
    EXPECT_TRUE(TypeTreeIterator().FirstChild().IsNull());
}

// [SECTION] Equality
namespace
{
    struct EqualityCase
    {
        const char* what;
        // A plain function pointer is enough because the lambdas in the table capture nothing;
        // each gets the tree it has to change.
        void (*change)(TypeTree& tree);
        bool stillEqual;
    };

    // Each row makes one change to a fresh sample tree, so a wrong result points at one property.
    // Indexes count nodes in the sample's order: 1 is field a, 3 the Array node, 5 its data. Of
    // the meta flags only the align flag matters to equality; the array mark, index and byte
    // offsets do not.
    const EqualityCase kEqualityCases[] = {
        {"byte size", [](TypeTree& t) { t.Nodes()[1].byteSize = 8; }, false},
        {"version", [](TypeTree& t) { t.Nodes()[3].version = 2; }, false},
        {"field name", [](TypeTree& t) { t.Nodes()[1].nameOffset = t.StoreName("c"); }, false},
        {"type name", [](TypeTree& t) { t.Nodes()[5].typeNameOffset = t.StoreName("double"); }, false},
        {"align flag", [](TypeTree& t) { t.Nodes()[1].metaFlags |= kAlignBytesFlag; }, false},
        {"extra child", [](TypeTree& t) { t.AppendChild(0, "int", "c"); }, false},
        {"is array", [](TypeTree& t) { t.Nodes()[3].isArray = 0; }, true},
        {"index", [](TypeTree& t) { t.Nodes()[1].index = 7; }, true},
        {"other flags", [](TypeTree& t) { t.Nodes()[1].metaFlags |= kAnyChildUsesAlignBytesFlag | 0x1; }, true},
        {"byte offsets", [](TypeTree& t) { t.SetByteOffset(1, 4); }, true},
        {"own buffer name equal to a common one", [](TypeTree& t) {
             // StoreName would answer "int" with its common offset, so the bytes are appended by
             // hand to get a second copy in the tree's own buffer. The loop runs over the whole
             // array, including its zero, and at then points at a complete name. Equality must
             // therefore compare the text and not the offsets.
             const int32_t at = (int32_t)t.StringBuffer().size();
             const char name[] = "int";
             for (const char c : name)
                 t.StringBuffer().PushBack(c);
             t.Nodes()[1].typeNameOffset = at;
         }, true},
    };
}

TEST(TypeTreeEquality, ComparesSizesVersionsNamesTypesAlignAndChildren)
{
    for (const EqualityCase& c : kEqualityCases)
    {
        const TypeTree original = SampleTree();
        TypeTree changed = SampleTree();
        c.change(changed);
        // Both argument orders are tested, since a comparison that walks just the first tree's
        // children would miss an extra child in the second.
        EXPECT_EQ(c.stillEqual, IsTypeTreeEqual(original, changed)) << c.what;
        EXPECT_EQ(c.stillEqual, IsTypeTreeEqual(changed, original)) << c.what;
    }
    EXPECT_TRUE(IsTypeTreeEqual(TypeTreeIterator(), TypeTreeIterator()));
    const TypeTree tree = SampleTree();
    EXPECT_FALSE(IsTypeTreeEqual(tree.Root(), TypeTreeIterator()));
}

// [SECTION] Block form
TEST(TypeTreeBlockForm, ACommonOffsetNamesTheCommonString)
{
    Bytes b;
    // The header holds the node count and the string buffer size: 2 nodes and the 6 bytes of
    // "Thing" with its zero. The whole input is 8 + 2 x 24 + 6 = 62 bytes, and consumed has to
    // match it.
    b.U32(2).U32(6);
    b.Node(1, 0, 0, 0, Common("Base"), 4, 0, 0);
    b.Node(3, 1, 0, 0x80000000u + 225, 0x80000000u + 225, 4, 1, 0x10);
    b.Text("Thing");
    TypeTree tree;
    size_t consumed = 0;
    ASSERT_TRUE(Read(tree, b.data, 17, false, &consumed));
    EXPECT_EQ(b.data.size(), consumed);
    ASSERT_EQ(2, tree.GetNodeCount());
    EXPECT_STREQ("Thing", tree.Root().GetType());
    EXPECT_STREQ("Base", tree.Root().GetName());
    const TypeTreeIterator field = tree.Root().FirstChild();
    EXPECT_STREQ("int", field.GetName());
    EXPECT_STREQ("int", field.GetType());
    EXPECT_EQ(3, field.GetNode().version);
    EXPECT_EQ(0x10u, field.GetNode().metaFlags);
}

// The node starts with a 16-bit version and two single bytes, so swapping it as 32-bit words would
// mix them up. Version 2 arrives as 00 02 and would read as 512 unswapped, while depth and isArray
// must stay where they are.
TEST(TypeTreeBlockForm, ByteSwappedNodesAreSwappedFieldByField)
{
    Bytes b(true);
    b.U32(2).U32(0);
    b.Node(2, 0, 0, Common("Base"), Common("Base"), 8, 0, 0x8000);
    b.Node(-1, 1, 1, Common("float"), Common("data"), 4, 1, 0x4000);
    TypeTree tree;
    ASSERT_TRUE(Read(tree, b.data, 15, true));
    const TypeTreeNode& root = tree.Nodes()[0];
    EXPECT_EQ(2, root.version);
    EXPECT_EQ(8, root.byteSize);
    EXPECT_EQ(0x8000u, root.metaFlags);
    const TypeTreeNode& child = tree.Nodes()[1];
    EXPECT_EQ(-1, child.version);
    EXPECT_EQ(1, child.depth);
    EXPECT_EQ(1, child.isArray);
    EXPECT_EQ(1, child.index);
    EXPECT_STREQ("float", tree.Root().FirstChild().GetType());
}

namespace
{
    struct BlockCase
    {
        const char* what;
        std::vector<uint8_t> bytes;
    };

    // Each case breaks one rule and is otherwise well formed, so that no earlier check hides the
    // one meant. The first case, for instance, announces 2 nodes, needing 8 + 48 bytes, and
    // supplies 32.
    std::vector<BlockCase> MalformedBlockCases()
    {
        std::vector<BlockCase> cases;
        {
            Bytes b;
            b.U32(2).U32(0).Node(1, 0, 0, Common("int"), Common("int"), 4, 0, 0);  // one node short
            cases.push_back({"fewer bytes than 8 + 24 x count + size", b.data});
        }
        {
            Bytes b;
            // The numbers are chosen so that 32-bit arithmetic would accept them: 0x0AAAAAAB x 24
            // is 2^32 + 8 and wraps to 8, and 8 + 8 + 0xFFFFFFF0 wraps to 0, which fits any input.
            // The length check has to be done in a wider type.
            b.U32(0x0AAAAAAB).U32(0xFFFFFFF0u).Node(1, 0, 0, 0, 0, 4, 0, 0);  // 24 x count wraps 32 bits
            cases.push_back({"a count whose size overflows 32 bits", b.data});
        }
        {
            Bytes b;
            // Eight bytes are exactly enough for zero nodes and no strings, so the length check
            // passes and the missing root is what must be refused.
            b.U32(0).U32(0);
            cases.push_back({"no node", b.data});
        }
        {
            Bytes b;
            // The buffer has 3 bytes, "ab" and its zero, so type offset 4 points behind it.
            b.U32(1).U32(3).Node(1, 0, 0, 4, Common("int"), 4, 0, 0).Text("ab");
            cases.push_back({"a name offset outside the buffer", b.data});
        }
        {
            Bytes b;
            // Offset 0 is inside the 3-byte buffer, but no zero follows, so reading the name would
            // run past its end.
            b.U32(1).U32(3).Node(1, 0, 0, 0, Common("int"), 4, 0, 0).U8('a').U8('b').U8('c');
            cases.push_back({"a name without its zero byte", b.data});
        }
        {
            Bytes b;
            b.U32(1).U32(0).Node(1, 0, 0, 0x80000000u + 2000, Common("int"), 4, 0, 0);
            cases.push_back({"a common offset outside the common buffer", b.data});
        }
        {
            Bytes b;
            b.U32(1).U32(0).Node(1, 1, 0, Common("int"), Common("int"), 4, 0, 0);
            cases.push_back({"a root deeper than 0", b.data});
        }
        {
            Bytes b;
            b.U32(2).U32(0).Node(1, 0, 0, Common("int"), Common("int"), 4, 0, 0).Node(1, 0, 0, Common("int"), Common("int"), 4, 0, 0);
            cases.push_back({"a second root", b.data});
        }
        {
            Bytes b;
            b.U32(2).U32(0).Node(1, 0, 0, Common("int"), Common("int"), 4, 0, 0).Node(1, 2, 0, Common("int"), Common("int"), 4, 0, 0);
            cases.push_back({"a depth rising by 2", b.data});
        }
        return cases;
    }
}

TEST(TypeTreeBlockForm, MalformedTreesFailWithoutMessage)
{
    for (const BlockCase& c : MalformedBlockCases())
    {
        LogCapture log;
        TypeTree tree;
        EXPECT_FALSE(Read(tree, c.bytes, 17, false)) << c.what;
        EXPECT_TRUE(log.entries.empty()) << c.what;
    }
}

TEST(TypeTreeBlockForm, VersionTenAndTwelveOnUseTheBlockForm)
{
    // Version 11 lies between two block-form versions and still uses the nested form, so a plain
    // comparison with 10 would be wrong.
    for (int v = 1; v <= 17; ++v)
        EXPECT_EQ(v == 10 || v >= 12, TypeTree::UsesBlockForm(v)) << v;
}

// [SECTION] Nested form
TEST(TypeTreeNestedForm, ReadsNodesAndChildrenOfVersionNine)
{
    // Nodes are written parent first, each followed by its children, and the children count alone
    // tells the reader where a subtree ends. SInt32 and UInt32 come back as "int" and "unsigned
    // int", so type names are translated on reading; the last check shows the translated name is
    // stored as a common offset.
    Bytes b;
    NestedNode(b, 9, "Thing", "Base", -1, 0, 0, 3, 0x8000, 2);
    NestedNode(b, 9, "SInt32", "m_Count", 4, 1, 0, 1, 0x4000, 0);
    NestedNode(b, 9, "vector", "m_Values", -1, 2, 0, 1, 0, 1);
    NestedNode(b, 9, "Array", "Array", -1, 3, 1, 1, 0, 2);
    NestedNode(b, 9, "SInt32", "size", 4, 4, 0, 1, 0, 0);
    NestedNode(b, 9, "UInt32", "data", 4, 5, 0, 1, 0, 0);
    // The extra byte must stay unread: consumed is one less than the input size.
    b.U8(0x77);  // whatever follows the tree
    TypeTree tree;
    size_t consumed = 0;
    ASSERT_TRUE(Read(tree, b.data, 9, false, &consumed));
    EXPECT_EQ(b.data.size() - 1, consumed);
    EXPECT_EQ(core::string("Thing Base size=-1 version=3 flags=0x8000\n"
                           "  int m_Count size=4 flags=0x4000\n"
                           "  vector m_Values size=-1 flags=0x0\n"
                           "    Array Array size=-1 array flags=0x0\n"
                           "      int size size=4 flags=0x0\n"
                           "      unsigned int data size=4 flags=0x0\n"),
              DumpTypeTree(tree));
    EXPECT_EQ(5, tree.Nodes()[5].index);
    EXPECT_EQ((int32_t)(0x80000000u + 225), tree.Nodes()[1].typeNameOffset);
}

TEST(TypeTreeNestedForm, VersionThreeHasNoIndexNorFlagsVersionTwoSkipsFourBytes)
{
    {
        Bytes b(true);
        NestedNode(b, 3, "Thing", "Base", 4, 0, 0, 1, 0, 1);
        NestedNode(b, 3, "float", "m_Speed", 4, 0, 0, 2, 0, 0);
        TypeTree tree;
        size_t consumed = 0;
        ASSERT_TRUE(Read(tree, b.data, 3, true, &consumed));
        EXPECT_EQ(b.data.size(), consumed);
        EXPECT_EQ(core::string("Thing Base size=4 flags=0x0\n  float m_Speed size=4 version=2 flags=0x0\n"), DumpTypeTree(tree));
        EXPECT_EQ(-1, tree.Nodes()[1].index);
    }
    {
        Bytes b;
        NestedNode(b, 2, "Thing", "Base", 4, 0, 0, 1, 0, 1);
        NestedNode(b, 2, "float", "m_Speed", 4, 1, 0, 1, 0x1, 0);
        TypeTree tree;
        ASSERT_TRUE(Read(tree, b.data, 2, false));
        EXPECT_EQ(1, tree.Nodes()[1].index);
        EXPECT_EQ(0x1u, tree.Nodes()[1].metaFlags);
    }
}

TEST(TypeTreeNestedForm, FiveThousandChildrenPassFiveThousandAndOneFail)
{
    // All announced children are really present in both rounds, so the second can fail on the
    // limit alone and not on missing data. The accepted tree has 5001 nodes: the root and its 5000
    // children.
    for (uint32_t children : {5000u, 5001u})
    {
        Bytes b;
        NestedNode(b, 9, "Thing", "Base", -1, 0, 0, 1, 0, children);
        for (uint32_t i = 0; i < children; ++i)
            NestedNode(b, 9, "int", "v", 4, (int32_t)i + 1, 0, 1, 0, 0);
        LogCapture log;
        TypeTree tree;
        const bool ok = Read(tree, b.data, 9, false);
        EXPECT_EQ(children == 5000u, ok) << children;
        EXPECT_EQ(children == 5000u ? 0 : 1, log.Count(kInvalidHeader)) << children;
        if (ok)
        {
            EXPECT_EQ(5001, tree.GetNodeCount());
        }
    }
    Bytes negative;
    // A count with all bits set is -1 as a signed number. It must end in the same message as a
    // count that is too high, not pass as a small one.
    NestedNode(negative, 9, "Thing", "Base", -1, 0, 0, 1, 0, 0xFFFFFFFFu);
    LogCapture log;
    TypeTree tree;
    EXPECT_FALSE(Read(tree, negative.data, 9, false));
    EXPECT_EQ(1, log.Count(kInvalidHeader));
}

TEST(TypeTreeNestedForm, NestingFiftyDeepFails)
{
    for (int depth : {49, 50})
    {
        Bytes b;
        // Builds a single chain in which each node but the last has one child. With depth 49 the
        // levels 0 to 49 make 50 nodes and pass; one level more is refused with the message.
        for (int d = 0; d <= depth; ++d)
            NestedNode(b, 9, "Level", "n", -1, d, 0, 1, 0, d < depth ? 1u : 0u);
        LogCapture log;
        TypeTree tree;
        EXPECT_EQ(depth < 50, Read(tree, b.data, 9, false)) << depth;
        EXPECT_EQ(depth < 50 ? 0 : 1, log.Count(kInvalidHeader)) << depth;
    }
}

TEST(TypeTreeNestedForm, TruncatedInputFailsAtEveryLength)
{
    Bytes b;
    NestedNode(b, 9, "Thing", "Base", -1, 0, 0, 1, 0, 1);
    NestedNode(b, 9, "int", "m_Count", 4, 1, 0, 1, 0, 0);
    // The full input is 71 bytes, and lengths 0 to 70 are tried. Length 35 is the interesting one:
    // it ends cleanly after the root, but the root announces a child that does not follow.
    for (size_t length = 0; length < b.data.size(); ++length)
    {
        std::vector<uint8_t> cut(b.data.begin(), b.data.begin() + (long)length);
        TypeTree tree;
        EXPECT_FALSE(Read(tree, cut, 9, false)) << length;
    }
}

// [SECTION] Dump
TEST(TypeTreeDump, OneLinePerNodeWithIndexOnRequest)
{
    TypeTree tree = SampleTree();
    tree.Nodes()[0].metaFlags = kAnyChildUsesAlignBytesFlag;
    tree.Nodes()[1].index = 1;
    EXPECT_EQ(core::string("Sample Base size=-1 flags=0x8000\n"
                           "  int a size=4 flags=0x0\n"
                           "  vector b size=-1 flags=0x0\n"
                           "    Array Array size=-1 array flags=0x0\n"
                           "      int size size=4 flags=0x0\n"
                           "      float data size=4 flags=0x0\n"),
              DumpTypeTree(tree));
    core::string sub;
    // Dumping from an iterator covers that subtree, with indentation counted from its first node:
    // b stands at the left edge though its depth in the tree is 1. The last argument adds the
    // index, which the first dump leaves out even though node 1 has one set.
    DumpTypeTree(tree.Root().LastChild(), sub, true);
    EXPECT_EQ(core::string("vector b size=-1 index=-1 flags=0x0\n"
                           "  Array Array size=-1 array index=-1 flags=0x0\n"
                           "    int size size=4 index=-1 flags=0x0\n"
                           "    float data size=4 index=-1 flags=0x0\n"),
              sub);
}

// [SECTION] Robustness: mutated trees either fail or give a tree whose names and depths
// hold (a crash or an out-of-buffer read is the fault; the sanitizer builds show it).
namespace
{
    // Writes the nodes as they lie in memory, which works because TypeTreeNode has the layout of a
    // stored node on a little-endian machine. If the struct changes, the clean read in the
    // mutation test fails first.
    std::vector<uint8_t> BlockFormOf(const TypeTree& tree)
    {
        Bytes b;
        b.U32((uint32_t)tree.GetNodeCount()).U32((uint32_t)tree.StringBuffer().size());
        const uint8_t* nodes = reinterpret_cast<const uint8_t*>(tree.Nodes().data());
        b.data.insert(b.data.end(), nodes, nodes + tree.GetNodeCount() * sizeof(TypeTreeNode));
        b.data.insert(b.data.end(), tree.StringBuffer().begin(), tree.StringBuffer().end());
        return b.data;
    }

    // Nodes are stored parent first with the subtree behind it, which is also the order of the
    // nested form. One flat loop with children counts is therefore enough, and no recursion is
    // needed.
    std::vector<uint8_t> NestedFormOf(const TypeTree& tree)
    {
        Bytes b;
        for (int i = 0; i < tree.GetNodeCount(); ++i)
        {
            const TypeTreeIterator it(&tree, i);
            const TypeTreeNode& n = it.GetNode();
            NestedNode(b, 9, it.GetType(), it.GetName(), n.byteSize, n.index, n.isArray, (uint32_t)n.version, n.metaFlags,
                       (uint32_t)it.GetChildCount());
        }
        return b.data;
    }

    // States what a successful read guarantees: there is a node, the first and no other has depth
    // 0, and depth rises by at most 1 from one node to the next. The strlen calls and the dump
    // discard their results; their purpose is to touch the names so that a bad offset shows up.
    void CheckSound(const TypeTree& tree)
    {
        ASSERT_GT(tree.GetNodeCount(), 0);
        for (int i = 0; i < tree.GetNodeCount(); ++i)
        {
            const TypeTreeIterator it(&tree, i);
            ASSERT_EQ(i == 0, it.GetNode().depth == 0);
            if (i > 0)
            {
                ASSERT_LE(it.GetNode().depth, tree.Nodes()[i - 1].depth + 1);
            }
            (void)strlen(it.GetName());
            (void)strlen(it.GetType());
        }
        (void)DumpTypeTree(tree);
    }
}

TEST(TypeTreeRobustness, SeededMutationsNeverBreakTheReader)
{
    const TypeTree sample = SampleTree();
    const std::vector<uint8_t> forms[2] = {BlockFormOf(sample), NestedFormOf(sample)};
    const int versions[2] = {17, 9};
    // A fixed seed makes each run try the same mutations, so a failure can be repeated.
    uint32_t seed = 12345;
    auto next = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after short periods, so they are shifted out
        // before callers take small remainders.
        return seed >> 8;
    };
    LogCapture log;  // the nested form's limits log
    for (int form = 0; form < 2; ++form)
    {
        TypeTree clean;
        // The unchanged bytes have to read back as the sample first. Otherwise the rounds below
        // could reject everything for a reason unrelated to the mutations and still pass.
        ASSERT_TRUE(Read(clean, forms[form], versions[form], false)) << form;
        EXPECT_TRUE(IsTypeTreeEqual(clean, sample)) << form;
        for (int round = 0; round < 3000; ++round)
        {
            std::vector<uint8_t> bytes = forms[form];
            const int flips = 1 + (int)(next() % 4);
            for (int f = 0; f < flips; ++f)
                bytes[next() % bytes.size()] ^= (uint8_t)(1u << (next() % 8));
            // About a quarter of the rounds also cut the input, to a length from 0 to one less
            // than it had.
            if (next() % 4 == 0)
                bytes.resize(next() % bytes.size());
            TypeTree tree;
            // Either result of Read is accepted; a tree is examined only after success. The swap
            // flag is random too, so unswapped data is also read as swapped.
            if (Read(tree, bytes, versions[form], (next() & 1) != 0))
                CheckSound(tree);
        }
    }
}

}  // namespace type_tree_tests

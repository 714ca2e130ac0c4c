// The hand-assembled files (SerializedFileFixtures.h) read as their layout says: an
// independent check of the reader, and of the builder the other reader tests use.
#include <gtest/gtest.h>

#include "Runtime/Objects/Tests/SerializedFileTestSupport.h"

namespace serialized_file_fixture_tests
{

using namespace sftest;
using serializetest::LogCapture;

namespace
{
    std::vector<uint8_t> Bytes(const uint8_t* data, size_t size) { return std::vector<uint8_t>(data, data + size); }
    template<size_t N>
    std::vector<uint8_t> Bytes(const uint8_t (&data)[N])
    {
        return Bytes(data, N);
    }

    uint32_t HeaderWord(const std::vector<uint8_t>& bytes, size_t at)
    {
        return (uint32_t)bytes[at] << 24 | (uint32_t)bytes[at + 1] << 16 | (uint32_t)bytes[at + 2] << 8 | bytes[at + 3];
    }

    // The fixture files again, through the builder.
    FileSpec FixtureSpec(uint32_t version, bool bigEndian, bool trees, const TypeTree& tree)
    {
        FileSpec spec;
        spec.version = version;
        spec.bigEndian = bigEndian;
        spec.typeTrees = trees;
        TypeSpec type;
        type.classID = SerializedFixtureObject::kClassID;
        type.tree = &tree;
        spec.types.push_back(type);
        ObjectSpec object;
        object.localID = 1;
        object.byteSize = 8;
        object.typeField = version >= 16 ? 0 : (uint32_t)SerializedFixtureObject::kClassID;
        object.classID = (int16_t)SerializedFixtureObject::kClassID;
        spec.objects.push_back(object);
        ByteWriter data(bigEndian);
        data.I32(42);
        data.U8(1);
        data.Align();
        spec.data = data.bytes;
        if (version == 15)
        {
            object.localID = 2;
            object.byteStart = 8;
            spec.objects.push_back(object);
            data.I32(-7);
            data.U8(0);
            data.Align();
            spec.data = data.bytes;
        }
        if (version < 15)
        {
            ExternalSpec external{"sharedassets0.assets"};
            external.guid[0] = 1;
            external.guid[1] = 2;
            external.guid[2] = 3;
            external.guid[3] = 4;
            external.type = 2;
            spec.externals.push_back(external);
        }
        return spec;
    }

    class SerializedFileFixture : public SerializedFileTest
    {
    protected:
        SerializedFile* OpenFixture(const std::vector<uint8_t>& bytes)
        {
            SerializedFile* file = nullptr;
            LogCapture log;
            EXPECT_EQ(0, OpenBytes(bytes, &file));
            EXPECT_TRUE(log.entries.empty());
            return file;
        }
        // Reads the object into a new fixture object; answers whether it was converted.
        bool ReadFixture(SerializedFile& file, int64_t localID, int expectedValue, bool expectedEnabled)
        {
            SerializedFixtureObject* object = New<SerializedFixtureObject>();
            bool converted = false;
            LogCapture log;
            file.ReadObject(localID, 1, false, nullptr, &converted, *object);
            EXPECT_TRUE(log.entries.empty());
            EXPECT_EQ(expectedValue, object->m_Value);
            EXPECT_EQ(expectedEnabled, object->m_Enabled);
            return converted;
        }
    };
}

TEST_F(SerializedFileFixture, GeneratedTreeOfTheFixtureClassIsTheDocumentedOne)
{
    TypeTree tree(kMemTypeTree);
    TreeOf<SerializedFixtureObject>(tree);
    EXPECT_STREQ(kSerializedFixtureTreeDump, DumpTypeTree(tree, true).c_str());
    // The offsets the fixtures use: own buffer 0 and 24, common strings for the rest.
    EXPECT_EQ(0, tree.Nodes()[0].typeNameOffset);
    EXPECT_EQ((int32_t)(0x80000000u + 55), tree.Nodes()[0].nameOffset);
    EXPECT_EQ((int32_t)(0x80000000u + 225), tree.Nodes()[1].typeNameOffset);
    EXPECT_EQ(24, tree.Nodes()[1].nameOffset);
    EXPECT_EQ((int32_t)(0x80000000u + 76), tree.Nodes()[2].typeNameOffset);
    EXPECT_EQ((int32_t)(0x80000000u + 358), tree.Nodes()[2].nameOffset);
}

TEST_F(SerializedFileFixture, Version17HeaderHoldsTheLayoutOfItsFile)
{
    const std::vector<uint8_t> bytes = Bytes(kSerializedFixtureV17);
    EXPECT_EQ(185u, HeaderWord(bytes, 0));           // metadata size
    EXPECT_EQ(bytes.size(), HeaderWord(bytes, 4));   // file size
    EXPECT_EQ(17u, HeaderWord(bytes, 8));            // format version
    EXPECT_EQ(208u, HeaderWord(bytes, 12));          // data offset: 20 + 185 rounded up to 16
    EXPECT_EQ(0, bytes[16]);                         // little-endian
    EXPECT_EQ(0, bytes[17] | bytes[18] | bytes[19]);

    // The header alone is a file cut short.
    EXPECT_EQ(-1, OpenBytes(Bytes(kSerializedFixtureV17, 20)));
}

TEST_F(SerializedFileFixture, Version17FileReadsItsOneObjectPlainly)
{
    for (bool bigEndian : {false, true})
    {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        SerializedFile* file = OpenFixture(bigEndian ? Bytes(kSerializedFixtureV17BigEndian) : Bytes(kSerializedFixtureV17));
        ASSERT_NE(nullptr, file);
        EXPECT_EQ(bigEndian, file->IsSwapped());
        EXPECT_TRUE(file->HasTypeTrees());
        EXPECT_EQ(9, file->GetTargetPlatform());
        ASSERT_EQ(1u, file->GetTypes().size());
        const SerializedType& type = file->GetTypes()[0];
        EXPECT_EQ(::TypeOf<SerializedFixtureObject>(), type.type);
        EXPECT_FALSE(type.isStripped);
        EXPECT_EQ(-1, type.scriptTypeIndex);
        ASSERT_NE(nullptr, type.typeTree);
        EXPECT_STREQ(kSerializedFixtureTreeDump, DumpTypeTree(*type.typeTree, true).c_str());
        ASSERT_EQ(1u, file->GetObjects().size());
        EXPECT_EQ(1, file->GetObjects()[0].localID);
        EXPECT_EQ(208u, file->GetObjects()[0].byteStart);
        EXPECT_EQ(8u, file->GetObjects()[0].byteSize);
        EXPECT_TRUE(file->GetScriptTypes().empty());
        EXPECT_TRUE(file->GetExternals().empty());

        EXPECT_FALSE(ReadFixture(*file, 1, 42, true));
        EXPECT_EQ(SerializedType::kLayoutEqual, file->GetTypes()[0].layoutState);
    }
}

TEST_F(SerializedFileFixture, BigEndianFileDiffersFromTheLittleOneOnlyInItsIntegers)
{
    const std::vector<uint8_t> little = Bytes(kSerializedFixtureV17);
    const std::vector<uint8_t> big = Bytes(kSerializedFixtureV17BigEndian);
    ASSERT_EQ(little.size(), big.size());
    EXPECT_TRUE(std::equal(little.begin(), little.begin() + 16, big.begin()));  // the header is big-endian in both
    EXPECT_EQ(1, big[16]);
    // The version text and the tree's string buffer are bytes, the same in both orders.
    EXPECT_TRUE(std::equal(little.begin() + 20, little.begin() + 28, big.begin() + 20));
    EXPECT_TRUE(std::equal(little.begin() + 140, little.begin() + 172, big.begin() + 140));
    // The object's int is swapped.
    EXPECT_EQ(0x2A, little[208]);
    EXPECT_EQ(0x2A, big[211]);
}

TEST_F(SerializedFileFixture, Version15ObjectTableHas25ByteEntriesAfter3PaddingBytes)
{
    const std::vector<uint8_t> bytes = Bytes(kSerializedFixtureV15);
    // Metadata from 20: the object count at 37 ends at 41; each entry starts at a multiple of 4.
    const size_t metadata = 20;
    EXPECT_EQ(2u, bytes[metadata + 37]);
    for (size_t entry : {44u, 72u})
    {
        EXPECT_EQ(0, bytes[metadata + entry - 3] | bytes[metadata + entry - 2] | bytes[metadata + entry - 1]);
        EXPECT_EQ(entry == 44 ? 1 : 2, bytes[metadata + entry]);  // the local ID's low byte
    }
    EXPECT_EQ(72u - 44u, 25u + 3u);

    SerializedFile* file = OpenFixture(bytes);
    ASSERT_NE(nullptr, file);
    EXPECT_FALSE(file->HasTypeTrees());
    ASSERT_EQ(2u, file->GetObjects().size());
    EXPECT_EQ(128u, file->GetObjects()[0].byteStart);
    EXPECT_EQ(136u, file->GetObjects()[1].byteStart);
    ASSERT_EQ(1u, file->GetTypes().size());
    EXPECT_EQ(nullptr, file->GetTypes()[0].typeTree);
    EXPECT_FALSE(ReadFixture(*file, 1, 42, true));
    EXPECT_FALSE(ReadFixture(*file, 2, -7, false));
}

TEST_F(SerializedFileFixture, Version9NestedTreeEqualsTheClassAndItsExternalIsRead)
{
    SerializedFile* file = OpenFixture(Bytes(kSerializedFixtureV9));
    ASSERT_NE(nullptr, file);
    ASSERT_EQ(1u, file->GetTypes().size());
    ASSERT_NE(nullptr, file->GetTypes()[0].typeTree);
    EXPECT_STREQ(kSerializedFixtureTreeDump, DumpTypeTree(*file->GetTypes()[0].typeTree, true).c_str());
    ASSERT_EQ(1u, file->GetExternals().size());
    const FileIdentifier& external = file->GetExternals()[0];
    EXPECT_STREQ("sharedassets0.assets", external.path.c_str());
    EXPECT_EQ(2, external.type);
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(i + 1, external.guid[i]);
    EXPECT_EQ(256u, file->GetObjects()[0].byteStart);
    EXPECT_FALSE(ReadFixture(*file, 1, 42, true));
}

TEST_F(SerializedFileFixture, Version3MetadataAtTheEndAndItsTreeWithoutFlagsTakesTheConvertingRead)
{
    SerializedFile* file = OpenFixture(Bytes(kSerializedFixtureV3));
    ASSERT_NE(nullptr, file);
    ASSERT_EQ(1u, file->GetTypes().size());
    ASSERT_NE(nullptr, file->GetTypes()[0].typeTree);
    EXPECT_STREQ("SerializedFixtureObject Base size=5 index=-1 flags=0x0\n"
                 "  int m_Value size=4 index=-1 flags=0x0\n"
                 "  bool m_Enabled size=1 index=-1 flags=0x0\n",
                 DumpTypeTree(*file->GetTypes()[0].typeTree, true).c_str());
    EXPECT_EQ(SerializedFile::kPlatformUnknown, file->GetTargetPlatform());
    ASSERT_EQ(1u, file->GetExternals().size());
    EXPECT_STREQ("sharedassets0.assets", file->GetExternals()[0].path.c_str());
    EXPECT_EQ(32u, file->GetObjects()[0].byteStart);
    EXPECT_TRUE(ReadFixture(*file, 1, 42, true));
    EXPECT_EQ(SerializedType::kLayoutDiffers, file->GetTypes()[0].layoutState);
}

TEST_F(SerializedFileFixture, BuilderMakesTheFixturesByteForByte)
{
    TypeTree tree(kMemTypeTree);
    TreeOf<SerializedFixtureObject>(tree);
    struct Case
    {
        const char* name;
        uint32_t version;
        bool bigEndian;
        bool trees;
        std::vector<uint8_t> fixture;
    };
    const Case cases[] = {
        {"v17", 17, false, true, Bytes(kSerializedFixtureV17)},
        {"v17 big-endian", 17, true, true, Bytes(kSerializedFixtureV17BigEndian)},
        {"v15", 15, false, false, Bytes(kSerializedFixtureV15)},
        {"v9", 9, false, true, Bytes(kSerializedFixtureV9)},
        {"v3", 3, false, true, Bytes(kSerializedFixtureV3)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The v3 form stores neither indices nor flags: the builder leaves them out as the fixture does.
        EXPECT_EQ(c.fixture, BuildFile(FixtureSpec(c.version, c.bigEndian, c.trees, tree)).bytes);
    }
}

}  // namespace serialized_file_fixture_tests

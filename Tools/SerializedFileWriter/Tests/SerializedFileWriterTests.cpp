// The serialized-file writer: the layout of every format version in both byte orders, with
// and without trees; references through the writer's table and the externals they make;
// script types; side files; refusals; the leaf-by-leaf swap and the tree forms.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Runtime/Core/Startup/EngineVersion.h"
#include "Runtime/Files/FileOperations.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"
#include "Runtime/Objects/Tests/SerializeTestSupport.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"
#include "Tools/SerializedFileWriter/Tests/WriterTestClasses.h"
#include "Tools/SerializedFileWriter/Tests/WriterTestSupport.h"
#include "Tools/SerializedFileWriter/TypeTreeBinaryWriter.h"

namespace serialized_file_writer_tests
{

using serializetest::LogCapture;
using writertest::ParsedFile;
using writertest::ParseSerializedFile;
using writertest::RecordingMapper;

namespace
{
    // Objects made by a test, destroyed with it.
    class WriterTest : public ::testing::Test
    {
    protected:
        // Makes an object and records it in m_Objects, so the fixture owns it and a test holds a
        // plain pointer that it must not delete. The pointer stays good until TearDown.
        template<class T>
        T* Make()
        {
            T* object = CreateTestObject<T>();
            m_Objects.push_back(object);
            return object;
        }
        // Runs after the test body has ended, also when a failed ASSERT left it early. Writers and
        // images are locals of the body, so they are gone before the objects they were given.
        void TearDown() override
        {
            for (Object* object : m_Objects)
                DeleteObjectInternal(object);
        }

        std::vector<Object*> m_Objects;
    };

    // With n of 0 the answer is true, so a gap of no bytes between two parts of a file passes as
    // zero padding.
    bool IsZero(const uint8_t* bytes, size_t n)
    {
        for (size_t i = 0; i < n; ++i)
            if (bytes[i] != 0)
                return false;
        return true;
    }

    // Appends to the two arrays, so it expects a freshly made object. Seed 1 gives two numbers and
    // two points with a text of 3 characters, seed 2 gives three of both with a text of 11. The
    // integers mix different bytes (seed 2 makes m_Int 0x02040608), so a value read in the wrong
    // byte order cannot come out equal. The floating-point values are exact in binary, which lets
    // them be compared with ==.
    void FillValues(WriterTestValues& v, int seed)
    {
        v.m_Int = 0x01020304 * seed;
        v.m_Float = 1.5f * (float)seed;
        v.m_Flag = (seed & 1) != 0;
        v.m_Short = (int16_t)(0x0506 + seed);
        v.m_Long = 0x0102030405060708ll + seed;
        v.m_Double = 0.25 * seed;
        v.m_Text = seed == 1 ? "abc" : "longer text";
        for (int i = 0; i < seed + 1; ++i)
        {
            v.m_Numbers.push_back(0x0A0B0C0D + i);
            WriterTestPoint p;
            p.x = (uint16_t)(0x1122 + i);
            p.tag = (uint8_t)(0x33 + i);
            v.m_Points.push_back(p);
        }
    }

    // m_Reference is left out, because reading back hands references to the mapper; the caller
    // checks them there. The size checks are fatal since the loops index both arrays, but a fatal
    // failure leaves this helper, not the calling test.
    void ExpectSameValues(const WriterTestValues& a, const WriterTestValues& b)
    {
        EXPECT_EQ(a.m_Int, b.m_Int);
        EXPECT_EQ(a.m_Float, b.m_Float);
        EXPECT_EQ(a.m_Flag, b.m_Flag);
        EXPECT_EQ(a.m_Short, b.m_Short);
        EXPECT_EQ(a.m_Long, b.m_Long);
        EXPECT_EQ(a.m_Double, b.m_Double);
        EXPECT_STREQ(a.m_Text.c_str(), b.m_Text.c_str());
        ASSERT_EQ(a.m_Numbers.size(), b.m_Numbers.size());
        for (size_t i = 0; i < a.m_Numbers.size(); ++i)
            EXPECT_EQ(a.m_Numbers[i], b.m_Numbers[i]);
        ASSERT_EQ(a.m_Points.size(), b.m_Points.size());
        for (size_t i = 0; i < a.m_Points.size(); ++i)
        {
            EXPECT_EQ(a.m_Points[i].x, b.m_Points[i].x);
            EXPECT_EQ(a.m_Points[i].tag, b.m_Points[i].tag);
        }
    }
}

// [SECTION] Every version, both byte orders, with and without trees
struct FormatCase
{
    int version;
    bool bigEndian;
    // A request rather than a fact about the file: before version 13 the trees are written even
    // when this is false.
    bool trees;
};

// The parameter interface is mixed in by itself because WriterTest already derives from
// ::testing::Test; TestWithParam would bring in a second copy of that base.
class WriterFormatTest : public WriterTest, public ::testing::WithParamInterface<FormatCase>
{
};

// Writes three linked objects in one format, parses the image with a separate parser, then checks
// header, metadata, object table and data in the order in which later checks rely on earlier ones.
// The last step reads the objects back, which shows that the offsets, the byte order and the
// written references fit together.
TEST_P(WriterFormatTest, FileFollowsTheFormatAndObjectsReadBack)
{
    const FormatCase c = GetParam();
    WriterTestValues* first = Make<WriterTestValues>();
    WriterTestValues* second = Make<WriterTestValues>();
    WriterTestLink* link = Make<WriterTestLink>();
    FillValues(*first, 1);
    FillValues(*second, 2);
    // The two objects refer to each other, so whichever is written first names an object whose
    // data comes later. The reference of the second object stays null.
    first->m_Reference = PPtr<Object>(link);
    link->m_Target = PPtr<Object>(first);
    link->m_Count = 0xA1B2C3D4u;

    SerializedFileWriter writer;
    const int file = writer.AddFile("level0", {c.version, c.bigEndian, c.trees});
    // Added out of order: the table is sorted.
    ASSERT_TRUE(writer.AddObject(file, *first, 20));
    // The IDs arrive as 20, 5, 7 and must come out as 5, 7, 20. That order also decides the order
    // of the types and of the data below.
    ASSERT_TRUE(writer.AddObject(file, *link, 5));
    ASSERT_TRUE(writer.AddObject(file, *second, 7));
    SerializedFileImage image;
    ASSERT_TRUE(writer.WriteToMemory(file, image));

    ParsedFile parsed;
    ASSERT_TRUE(ParseSerializedFile(image.bytes, parsed));
    EXPECT_EQ((int)parsed.version, c.version);
    EXPECT_EQ(parsed.endianness, c.bigEndian ? 1 : 0);
    EXPECT_TRUE(IsZero(parsed.reserved, 3));
    // From 9 on the header takes 20 bytes, the metadata follows it, and the data starts at the
    // next multiple of 16. With 100 bytes of metadata the header and metadata end at 120, so
    // dataOffset is 128 and the 8 bytes between are zero. The two bounds together demand the
    // nearest multiple, not just some aligned offset.
    if (c.version >= 9)
    {
        EXPECT_EQ(image.bytes[16], c.bigEndian ? 1 : 0);
        EXPECT_EQ(parsed.dataOffset % 16, 0u);
        EXPECT_GE(parsed.dataOffset, 20 + parsed.metadataSize);
        EXPECT_LT(parsed.dataOffset, 20 + parsed.metadataSize + 16);
        EXPECT_TRUE(IsZero(image.bytes.data() + 20 + parsed.metadataSize, parsed.dataOffset - 20 - parsed.metadataSize));
    }
    else
    {
        // Before 9 the byte order is not told at byte 16, which stays 0 in big-endian files too.
        // Bytes 20 to 31 are zero as well, so the data can start at 32.
        EXPECT_EQ(image.bytes[16], 0);
        EXPECT_EQ(parsed.dataOffset, 0u);
        EXPECT_TRUE(IsZero(image.bytes.data() + 20, 12));
    }

    // A field that the version does not have shows up as an empty string or as -1 in the parsed
    // result. These three checks therefore test both the value and the range of versions that hold
    // the field: text from 7, platform from 8, the unused word from 7 to 13.
    EXPECT_EQ(parsed.versionText, c.version >= 7 ? std::string(kEngineReleaseString) : std::string());
    EXPECT_EQ(parsed.platform, c.version >= 8 ? 9 : -1);
    EXPECT_EQ(parsed.unusedWord, c.version >= 7 && c.version <= 13 ? 0 : -1);
    EXPECT_EQ(parsed.typeTrees, c.trees || c.version < 13);
    EXPECT_EQ(parsed.trailingText, "");
    EXPECT_TRUE(parsed.scriptTypes.empty());
    EXPECT_TRUE(parsed.externals.empty());

    // One type per class, in the order of first use over the sorted table.
    ASSERT_EQ(parsed.types.size(), 2u);
    EXPECT_EQ(parsed.types[0].classID, WriterTestLink::kClassID);
    EXPECT_EQ(parsed.types[1].classID, WriterTestValues::kClassID);
    // One object per expected type, in the same order. The second values object stands for its
    // class because it has the lower local ID, 7 against 20.
    Object* typeObjects[2] = {link, second};
    for (int t = 0; t < 2; ++t)
    {
        const writertest::ParsedType& type = parsed.types[(size_t)t];
        EXPECT_EQ(type.stripped, 0);
        EXPECT_EQ(type.scriptTypeIndex, -1);
        EXPECT_FALSE(type.hasScriptID);
        // No hash was set on this writer, and such a type gets sixteen zero bytes.
        EXPECT_TRUE(IsZero((const uint8_t*)type.oldTypeHash, 16));
        ASSERT_EQ(type.tree != nullptr, parsed.typeTrees);
        if (type.tree)
        {
            TypeTree generated;
            // The tree is generated with the same option that is used below to read the objects,
            // so the tree, the data and the reader agree on how references are stored.
            GenerateTypeTree(*typeObjects[t], generated, kNeedsInstanceIDRemapping);
            EXPECT_TRUE(IsTypeTreeEqual(generated, *type.tree)) << DumpTypeTree(*type.tree).c_str();
            EXPECT_EQ(generated.GetNodeCount(), type.tree->GetNodeCount());
        }
    }

    ASSERT_EQ(parsed.objects.size(), 3u);
    const int64_t ids[3] = {5, 7, 20};
    const int32_t classes[3] = {WriterTestLink::kClassID, WriterTestValues::kClassID, WriterTestValues::kClassID};
    // From 9 on the data runs to the end of the file. Before that the metadata comes last, so a
    // file of 400 bytes with 150 bytes of metadata has its data end at 250.
    const uint32_t limit = c.version >= 9 ? parsed.fileSize : parsed.fileSize - parsed.metadataSize;
    // Tracks the end of the last piece of data, counted from the start of the file as byteStart
    // is. It starts where the data area starts: at dataOffset, or right behind the 32 leading
    // bytes in the older layout.
    uint32_t previousEnd = c.version >= 9 ? parsed.dataOffset : 32;
    for (int i = 0; i < 3; ++i)
    {
        const writertest::ParsedObject& o = parsed.objects[(size_t)i];
        EXPECT_EQ(o.localID, ids[i]);
        // Objects start at multiples of 8 with the smallest gap that allows it. If one ends at 45,
        // the next starts at 48 and bytes 45 to 47 are zero.
        EXPECT_EQ(o.byteStart % 8, 0u);
        EXPECT_GE(o.byteStart, previousEnd);
        EXPECT_LT(o.byteStart, previousEnd + 8);
        EXPECT_TRUE(IsZero(image.bytes.data() + previousEnd, o.byteStart - previousEnd));
        previousEnd = o.byteStart + o.byteSize;
        // From 16 on an object names its type by its place in the type list, where the link class
        // is 0 and the values class is 1. Earlier versions store the class ID itself, and once
        // more in 16 bits.
        if (c.version >= 16)
            EXPECT_EQ(o.type, i == 0 ? 0u : 1u);
        else
        {
            EXPECT_EQ(o.type, (uint32_t)classes[i]);
            EXPECT_EQ(o.classID16, classes[i]);
        }
        EXPECT_EQ(o.scriptTypeIndex, -1);
        EXPECT_EQ(o.stripped, 0);
    }
    // The padding goes before an object, not after it, so the last one must end exactly at the
    // limit.
    EXPECT_EQ(previousEnd, limit);

    // The data reads back with the reader of its byte order; references are file pairs.
    RecordingMapper mapper;
    // The reading order matters: the mapper records references as they are met, so the link's
    // comes first and the first object's second.
    WriterTestLink* readLink = Make<WriterTestLink>();
    ASSERT_TRUE(ReadObjectFromMemory(*readLink, writertest::ObjectBytes(image.bytes, parsed.objects[0]),
                                     kNeedsInstanceIDRemapping, &mapper, c.bigEndian));
    EXPECT_EQ(readLink->m_Count, 0xA1B2C3D4u);
    WriterTestValues* readSecond = Make<WriterTestValues>();
    ASSERT_TRUE(ReadObjectFromMemory(*readSecond, writertest::ObjectBytes(image.bytes, parsed.objects[1]),
                                     kNeedsInstanceIDRemapping, &mapper, c.bigEndian));
    ExpectSameValues(*second, *readSecond);
    WriterTestValues* readFirst = Make<WriterTestValues>();
    ASSERT_TRUE(ReadObjectFromMemory(*readFirst, writertest::ObjectBytes(image.bytes, parsed.objects[2]),
                                     kNeedsInstanceIDRemapping, &mapper, c.bigEndian));
    ExpectSameValues(*first, *readFirst);
    ASSERT_EQ(mapper.references.size(), 2u);  // the null reference asks nothing
    // File index 0 means the file itself. The link has local ID 5 and points to 20; the object
    // with ID 20 points back to 5.
    EXPECT_EQ(mapper.references[0], std::make_pair(0, (int64_t)20));
    EXPECT_EQ(mapper.references[1], std::make_pair(0, (int64_t)5));
}

// Versions 5 to 17 in two byte orders with and without trees: 13 * 2 * 2 = 52 cases.
static std::vector<FormatCase> AllFormats()
{
    std::vector<FormatCase> cases;
    for (int version = 5; version <= 17; ++version)
        for (int big = 0; big < 2; ++big)
            for (int trees = 0; trees < 2; ++trees)
                cases.push_back({version, big != 0, trees != 0});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(AllVersions, WriterFormatTest, ::testing::ValuesIn(AllFormats()),
                         [](const ::testing::TestParamInfo<FormatCase>& info) {
                             // Test names must be unique within the suite and may hold only
                             // letters, digits and underscores, so all three parts go into the
                             // name. The first case is v5_little_noTrees.
                             return "v" + std::to_string(info.param.version) + (info.param.bigEndian ? "_big" : "_little") +
                                    (info.param.trees ? "_trees" : "_noTrees");
                         });

// [SECTION] Object entries: each further object adds one entry, padded to 4 from 14 on
// (v15: 25 bytes, then 3 padding bytes before the next local ID).
TEST_F(WriterTest, ObjectEntrySizePerVersion)
{
    struct Case
    {
        int version;
        // How many bytes the metadata grows when a second object of a known class is added,
        // padding included.
        uint32_t stride;
    };
    // Version 14 widens the local ID from 4 to 8 bytes: 20 + 4 = 24. Version 15 adds the stripped
    // byte, giving 25, padded to 28. Version 16 drops the 16-bit class ID: 25 - 2 = 23, padded to
    // 24. Version 17 moves the 2-byte script index and the stripped byte to the type: 23 - 3 = 20,
    // which needs no padding.
    const Case cases[] = {{5, 20}, {8, 20}, {9, 20}, {10, 20}, {11, 20}, {13, 20},
                          {14, 24}, {15, 28}, {16, 24}, {17, 20}};
    WriterTestLink* a = Make<WriterTestLink>();
    WriterTestLink* b = Make<WriterTestLink>();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        SerializedFileWriter writer;
        // The files must differ in nothing but the extra object, or the difference in metadata
        // size would not be the size of an entry. All objects share one class, so the type list
        // stays the same, and none has a reference that would add an external.
        const int one = writer.AddFile("one", {c.version, false, true});
        const int two = writer.AddFile("two", {c.version, false, true});
        ASSERT_TRUE(writer.AddObject(one, *a, 1));
        ASSERT_TRUE(writer.AddObject(two, *b, 1));
        SerializedFileImage imageOne, imageTwo;
        ASSERT_TRUE(writer.WriteToMemory(one, imageOne));
        WriterTestLink* extra = Make<WriterTestLink>();
        // Must come before the second file is written, since the image shows what the file holds
        // at the time of the call.
        ASSERT_TRUE(writer.AddObject(two, *extra, 3));
        ASSERT_TRUE(writer.WriteToMemory(two, imageTwo));
        ParsedFile p1, p2;
        ASSERT_TRUE(ParseSerializedFile(imageOne.bytes, p1));
        ASSERT_TRUE(ParseSerializedFile(imageTwo.bytes, p2));
        EXPECT_EQ(p2.metadataSize - p1.metadataSize, c.stride);
    }
}

// [SECTION] References and externals
class WriterExternalsTest : public WriterTest, public ::testing::WithParamInterface<int>
{
};

// Four links cover the ways a reference can resolve: to an object in another file, to a registered
// ID without an object, to nothing known, and to the same file. The test then checks the file
// pairs in the data against the externals list that gives those file numbers a meaning.
TEST_P(WriterExternalsTest, ReferencesBecomeFilePairsAndExternals)
{
    const int version = GetParam();
    WriterTestLink* toShared = Make<WriterTestLink>();
    WriterTestLink* toBuiltin = Make<WriterTestLink>();
    WriterTestLink* toUnknown = Make<WriterTestLink>();
    WriterTestLink* toSelf = Make<WriterTestLink>();
    WriterTestLink* shared = Make<WriterTestLink>();
    // No object is made for this ID. It resolves because AddReferenceTarget below ties it to a
    // file and a local ID.
    const InstanceID builtinID = 424242;
    toShared->m_Target = PPtr<Object>(shared);
    toBuiltin->m_Target = PPtr<Object>::FromInstanceID(builtinID);
    // This ID is registered nowhere. The write still succeeds, and the reference comes out as
    // null.
    toUnknown->m_Target = PPtr<Object>::FromInstanceID(999998);
    toSelf->m_Target = PPtr<Object>(toShared);

    SerializedFileWriter writer;
    const int level = writer.AddFile("level0", {version, false, true});
    const int sharedFile = writer.AddFile("sharedassets0.assets", {version, false, true});
    // Added without a format and not written here. It takes part only as a name, an identity and a
    // holder of reference targets.
    const int builtin = writer.AddFile("library/morva default resources");
    const uint32_t sharedGUID[4] = {1, 2, 3, 4};
    const uint32_t builtinGUID[4] = {0, 0, 14, 0};
    // The GUID and the type number given here are what other files store in their external entry
    // for this file.
    ASSERT_TRUE(writer.SetFileIdentity(sharedFile, sharedGUID, 2));
    ASSERT_TRUE(writer.SetFileIdentity(builtin, builtinGUID, 0));
    // Declaring the external fixes its place: it becomes number 1 although the object with the
    // lowest ID refers to the shared file. The repeated call succeeds too, but adds no second
    // entry.
    ASSERT_TRUE(writer.AddExternal(level, builtin));
    ASSERT_TRUE(writer.AddExternal(level, builtin));  // once only
    ASSERT_TRUE(writer.AddObject(level, *toShared, 1));
    ASSERT_TRUE(writer.AddObject(level, *toBuiltin, 2));
    ASSERT_TRUE(writer.AddObject(level, *toUnknown, 4));
    ASSERT_TRUE(writer.AddObject(level, *toSelf, 5));
    ASSERT_TRUE(writer.AddObject(sharedFile, *shared, 3));
    ASSERT_TRUE(writer.AddReferenceTarget(builtin, builtinID, 77));

    SerializedFileImage image;
    ASSERT_TRUE(writer.WriteToMemory(level, image));
    ParsedFile parsed;
    ASSERT_TRUE(ParseSerializedFile(image.bytes, parsed));

    // Declared externals first, then the other files in the order of first use.
    ASSERT_EQ(parsed.externals.size(), 2u);
    EXPECT_EQ(parsed.externals[0].path, "library/morva default resources");
    EXPECT_EQ(std::vector<uint32_t>(parsed.externals[0].guid, parsed.externals[0].guid + 4),
              std::vector<uint32_t>(builtinGUID, builtinGUID + 4));
    EXPECT_EQ(parsed.externals[0].type, 0);
    EXPECT_EQ(parsed.externals[1].path, "sharedassets0.assets");
    EXPECT_EQ(std::vector<uint32_t>(parsed.externals[1].guid, parsed.externals[1].guid + 4),
              std::vector<uint32_t>(sharedGUID, sharedGUID + 4));
    EXPECT_EQ(parsed.externals[1].type, 2);
    EXPECT_EQ(parsed.externals[1].tempEmpty, "");

    // File numbers count externals from 1, with 0 for the file itself. The rows follow the sorted
    // IDs 1, 2, 4, 5: object 3 of the second external, object 77 of the first, nothing for the
    // unknown ID because the mapper is not asked about null, and object 1 of this file.
    const std::vector<std::pair<int32_t, int64_t>> expected[4] = {{{2, 3}}, {{1, 77}}, {}, {{0, 1}}};
    ASSERT_EQ(parsed.objects.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
    {
        RecordingMapper mapper;
        WriterTestLink* read = Make<WriterTestLink>();
        ASSERT_TRUE(ReadObjectFromMemory(*read, writertest::ObjectBytes(image.bytes, parsed.objects[i]),
                                         kNeedsInstanceIDRemapping, &mapper));
        EXPECT_EQ(mapper.references, expected[i]) << "object " << parsed.objects[i].localID;
    }

    // The shared file refers to nothing outside itself.
    SerializedFileImage sharedImage;
    // Externals are worked out per file: the same writer gives this one an empty list, since its
    // one object has a null reference.
    ASSERT_TRUE(writer.WriteToMemory(sharedFile, sharedImage));
    ParsedFile sharedParsed;
    ASSERT_TRUE(ParseSerializedFile(sharedImage.bytes, sharedParsed));
    EXPECT_TRUE(sharedParsed.externals.empty());
}

// The expectations do not depend on the version, so whatever differs in the stored form of an
// external must vanish once the file is parsed.
INSTANTIATE_TEST_SUITE_P(ExternalForms, WriterExternalsTest, ::testing::Values(5, 6, 17));

// [SECTION] Script types
TEST_F(WriterTest, ScriptTypesByVersion)
{
    // Objects 1 and 3 share a script in another file, object 2 has none, and object 4 uses a
    // script in its own file. From 16 on the types split by class and script, so the four objects
    // need three types and use them as 0, 1, 0, 2. Before 16 there is one type per class.
    struct Case
    {
        int version;
        // In version 16 the types are split by script as well, but the list does not say by which
        // one, so the parser reports -1 for them and the objects carry the index.
        std::vector<int32_t> typeScriptIndices;   // types' script type index (v17 stores it)
        std::vector<uint32_t> objectTypes;        // type index (16+) or class ID
        std::vector<int16_t> objectScriptIndices; // 11 to 16
        size_t scriptTypeCount;
        // The script file becomes an external only because a script type names it. Version 10
        // writes no script types, so it has no external either.
        size_t externalCount;
    };
    const uint32_t link = WriterTestLink::kClassID;
    const Case cases[] = {
        {17, {0, -1, 1}, {0, 1, 0, 2}, {-1, -1, -1, -1}, 2, 1},
        {16, {-1, -1, -1}, {0, 1, 0, 2}, {0, -1, 0, 1}, 2, 1},
        {14, {-1}, {link, link, link, link}, {0, -1, 0, 1}, 2, 1},
        {11, {-1}, {link, link, link, link}, {0, -1, 0, 1}, 2, 1},
        {10, {-1}, {link, link, link, link}, {-1, -1, -1, -1}, 0, 0},
    };
    WriterTestLink* objects[4] = {Make<WriterTestLink>(), Make<WriterTestLink>(), Make<WriterTestLink>(),
                                  Make<WriterTestLink>()};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        SerializedFileWriter writer;
        const int file = writer.AddFile("scripts", {c.version, false, true});
        // Holds no objects; it exists so that scripts can be named in it.
        const int scripts = writer.AddFile("scripts.assets");
        for (int i = 0; i < 4; ++i)
            ASSERT_TRUE(writer.AddObject(file, *objects[i], i + 1));
        // The object must be in the file already, as an unknown local ID is refused. The last two
        // arguments are the file and the local ID of the script.
        ASSERT_TRUE(writer.SetObjectScript(file, 1, scripts, 11));
        ASSERT_TRUE(writer.SetObjectScript(file, 3, scripts, 11));
        ASSERT_TRUE(writer.SetObjectScript(file, 4, file, 9));
        SerializedFileImage image;
        ASSERT_TRUE(writer.WriteToMemory(file, image));
        ParsedFile parsed;
        ASSERT_TRUE(ParseSerializedFile(image.bytes, parsed));

        // Fatal, because the loop below indexes the expected list with the parsed count.
        ASSERT_EQ(parsed.types.size(), c.typeScriptIndices.size());
        for (size_t t = 0; t < parsed.types.size(); ++t)
        {
            EXPECT_EQ(parsed.types[t].classID, (int32_t)link);
            EXPECT_EQ(parsed.types[t].scriptTypeIndex, c.typeScriptIndices[t]);
        }
        ASSERT_EQ(parsed.objects.size(), 4u);
        for (size_t i = 0; i < 4; ++i)
        {
            EXPECT_EQ(parsed.objects[i].type, c.objectTypes[i]);
            EXPECT_EQ(parsed.objects[i].scriptTypeIndex, c.objectScriptIndices[i]);
        }
        ASSERT_EQ(parsed.scriptTypes.size(), c.scriptTypeCount);
        if (c.scriptTypeCount == 2)
        {
            // Two entries for three scripted objects: the shared script is listed once, at its
            // first use. Entry 0 is script 11 in external 1, entry 1 is script 9 in file 0, the
            // file itself.
            EXPECT_EQ(parsed.scriptTypes[0].fileIndex, 1);
            EXPECT_EQ(parsed.scriptTypes[0].localID, 11);
            EXPECT_EQ(parsed.scriptTypes[1].fileIndex, 0);
            EXPECT_EQ(parsed.scriptTypes[1].localID, 9);
        }
        EXPECT_EQ(parsed.externals.size(), c.externalCount);
    }
}

// The hash is set per class on the writer and reaches the type entries of the file. Trees are off,
// which shows that it is stored without them. Each word repeats a single byte and so reads the
// same in both byte orders, which makes this a check of the order of the words, not of the bytes
// in them.
TEST_F(WriterTest, OldTypeHashIsStoredFrom13)
{
    WriterTestLink* link = Make<WriterTestLink>();
    WriterTestValues* values = Make<WriterTestValues>();
    const uint32_t hash[4] = {0x11111111, 0x22222222, 0x33333333, 0x44444444};
    for (int version : {13, 17})
    {
        SCOPED_TRACE(version);
        SerializedFileWriter writer;
        writer.SetOldTypeHash(TypeOf<WriterTestLink>(), hash);
        const int file = writer.AddFile("hashes", {version, true, false});
        ASSERT_TRUE(writer.AddObject(file, *link, 1));
        ASSERT_TRUE(writer.AddObject(file, *values, 2));
        SerializedFileImage image;
        ASSERT_TRUE(writer.WriteToMemory(file, image));
        ParsedFile parsed;
        ASSERT_TRUE(ParseSerializedFile(image.bytes, parsed));
        ASSERT_EQ(parsed.types.size(), 2u);
        EXPECT_EQ(std::vector<uint32_t>(parsed.types[0].oldTypeHash, parsed.types[0].oldTypeHash + 4),
                  std::vector<uint32_t>(hash, hash + 4));
        // The other class has no hash set and keeps zeros; the hash must not spill over to it.
        EXPECT_TRUE(IsZero((const uint8_t*)parsed.types[1].oldTypeHash, 16));
    }
}

// [SECTION] Side files
TEST_F(WriterTest, SideFilesHoldAppendedBytesAtMultiplesOf16)
{
    WriterTestBlob* blob = Make<WriterTestBlob>();
    SerializedFileWriter writer;
    const int file = writer.AddFile("sharedassets1.assets");
    const uint8_t first[5] = {1, 2, 3, 4, 5};
    const uint8_t second[3] = {6, 7, 8};
    // The result is the offset of the appended bytes, to be stored in a stream reference. The
    // first 5 bytes land at 0, and the next piece starts at 5 rounded up to 16. The other side
    // file counts from 0 on its own.
    EXPECT_EQ(writer.AppendToSideFile(file, kSideFileResS, first, sizeof(first)), 0u);
    EXPECT_EQ(writer.AppendToSideFile(file, kSideFileResS, second, sizeof(second)), 16u);
    EXPECT_EQ(writer.AppendToSideFile(file, kSideFileRes, second, sizeof(second)), 0u);
    // Describes the second piece appended above: 3 bytes at offset 16 of the resS file.
    blob->m_Stream.offset = 16;
    blob->m_Stream.size = 3;
    blob->m_Stream.path = "sharedassets1.assets.resS";
    blob->m_Bytes.push_back(0xEE);
    ASSERT_TRUE(writer.AddObject(file, *blob, 1));

    SerializedFileImage image;
    ASSERT_TRUE(writer.WriteToMemory(file, image));
    // 5 bytes, 11 zeros up to offset 16, then 3 bytes: 19 in all. Nothing is padded after the last
    // piece.
    const std::vector<uint8_t> expectedResS = {1, 2, 3, 4, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 6, 7, 8};
    EXPECT_EQ(serializetest::ToVector(image.sideFiles[kSideFileResS]), expectedResS);
    EXPECT_EQ(serializetest::ToVector(image.sideFiles[kSideFileRes]), std::vector<uint8_t>({6, 7, 8}));
    EXPECT_TRUE(image.sideFiles[kSideFileResG].empty());

    // On disk: the file and the side files that hold bytes, named after it. Writing goes
    // through the engine's file system, which the object model's test main does not start.
    const bool ownFileSystem = GetFileSystem() == nullptr;
    // Remembered so that only a file system started here is taken down at the end; one that was
    // already running is left for its owner.
    if (ownFileSystem)
        CreateFileSystem();
    // A writable array, since mkdtemp replaces the six X characters in place.
    char folder[] = "/tmp/morva_writer_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const core::string path = AppendPathExtension((core::string(folder) + "/sharedassets1").c_str(), "assets");
    ASSERT_TRUE(writer.WriteToDisk(file, path.c_str()));
    EXPECT_EQ(GetFileLength(path.c_str()), image.bytes.size());
    EXPECT_EQ(GetFileLength(AppendPathExtension(path.c_str(), "resS").c_str()), expectedResS.size());
    EXPECT_EQ(GetFileLength(AppendPathExtension(path.c_str(), "res").c_str()), 3u);
    // No bytes were appended to this kind, so no file may appear, not even an empty one.
    EXPECT_FALSE(IsFileCreated(AppendPathExtension(path.c_str(), "resG").c_str()));
    core::string onDisk;
    ASSERT_TRUE(ReadStringFromFile(onDisk, path.c_str()));
    EXPECT_EQ(memcmp(onDisk.c_str(), image.bytes.data(), image.bytes.size()), 0);
    // With an error code remove_all reports a failed cleanup instead of throwing, and the test
    // result does not depend on it.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    if (ownFileSystem)
        DestroyFileSystem();

    EXPECT_STREQ(GetSideFileExtension(kSideFileResG), "resG");
    EXPECT_STREQ(GetSideFileExtension(kSideFileRes), "res");
    EXPECT_STREQ(GetSideFileExtension(kSideFileResS), "resS");
}

// [SECTION] Refusals
TEST_F(WriterTest, RefusesWhatTheFormatCannotHold)
{
    // Set up before the first refusal, because the test counts the entries: each refused call must
    // log one error, and a call that succeeds must log nothing.
    LogCapture log;
    WriterTestLink* a = Make<WriterTestLink>();
    WriterTestLink* b = Make<WriterTestLink>();
    SerializedFileImage image;
    {
        SerializedFileWriter writer;
        const int file = writer.AddFile("f");
        ASSERT_TRUE(writer.AddObject(file, *a, 1));
        EXPECT_FALSE(writer.AddObject(file, *b, 1));           // local ID taken
        // Objects and reference targets share one set of instance IDs, so an ID already placed as
        // an object cannot also be a target.
        EXPECT_FALSE(writer.AddReferenceTarget(file, a->GetInstanceID(), 2));  // ID already in the set
        EXPECT_FALSE(writer.AddObject(file, *b, 0));           // 0 names nothing
        EXPECT_FALSE(writer.AddObject(7, *b, 3));              // no such file
        EXPECT_FALSE(writer.AddExternal(file, file));
        EXPECT_FALSE(writer.SetObjectScript(file, 99, file, 1));
        // The failure value cannot be 0, as that is the offset of the first piece in a side file.
        EXPECT_EQ(writer.AppendToSideFile(-1, kSideFileResS, "x", 1), UINT32_MAX);
        // 4 and 18 lie just outside the supported range of 5 to 17. SetFormat accepts them, and
        // the refusal comes when the file is written.
        for (int version : {4, 18, 1})
        {
            ASSERT_TRUE(writer.SetFormat(file, {version, false, true}));
            EXPECT_FALSE(writer.WriteToMemory(file, image)) << version;
        }
    }
    // Seven refused calls above plus three refused versions.
    EXPECT_EQ(log.entries.size(), 10u);
    for (const auto& entry : log.entries)
        EXPECT_EQ(entry.logType, kLogTypeError) << entry.message;
    // Cleared so that the next block counts its own entries from zero.
    log.Clear();

    // Local IDs are 32 bits before 14.
    {
        SerializedFileWriter writer;
        const int file = writer.AddFile("wide", {13, false, true});
        // 1 << 40 does not fit in 32 bits. Adding the object succeeds, because whether the ID fits
        // depends on the format, which may still change before the write.
        ASSERT_TRUE(writer.AddObject(file, *a, (int64_t)1 << 40));
        EXPECT_FALSE(writer.WriteToMemory(file, image));
        // The same writer is used again after the refusal: a new format is enough, and the object
        // need not be added anew.
        ASSERT_TRUE(writer.SetFormat(file, {14, false, true}));
        EXPECT_TRUE(writer.WriteToMemory(file, image));
    }
    EXPECT_EQ(log.entries.size(), 1u);
    log.Clear();

    // Class IDs are 16 bits in object tables before 16.
    ObjectsTestOther* wideClass = Make<ObjectsTestOther>();
    // The premise of this block. With a smaller class ID the version 15 write would succeed and
    // the test would check nothing of interest.
    static_assert(ObjectsTestOther::kClassID > INT16_MAX);
    {
        SerializedFileWriter writer;
        const int file = writer.AddFile("wideClass", {15, false, true});
        ASSERT_TRUE(writer.AddObject(file, *wideClass, 1));
        EXPECT_FALSE(writer.WriteToMemory(file, image));
        ASSERT_TRUE(writer.SetFormat(file, {16, false, true}));
        EXPECT_TRUE(writer.WriteToMemory(file, image));
    }
    // Fatal because the next line reads the first entry. The message must name the class, so that
    // whoever builds the file can tell which object is the cause.
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_NE(log.entries[0].message.find("ObjectsTestOther"), std::string::npos) << log.entries[0].message;
    log.Clear();

    // A class whose data its tree does not describe: little-endian only.
    WriterTestMismatch* mismatch = Make<WriterTestMismatch>();
    {
        SerializedFileWriter writer;
        const int file = writer.AddFile("mismatch", {17, false, true});
        ASSERT_TRUE(writer.AddObject(file, *mismatch, 1));
        EXPECT_TRUE(writer.WriteToMemory(file, image));
        // Big-endian data is made by turning the little-endian bytes along the tree, so here a
        // tree that does not match the data stops the write.
        ASSERT_TRUE(writer.SetFormat(file, {17, true, true}));
        EXPECT_FALSE(writer.WriteToMemory(file, image));
    }
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_NE(log.entries[0].message.find("WriterTestMismatch"), std::string::npos) << log.entries[0].message;
}

// [SECTION] The leaf-by-leaf swap
TEST_F(WriterTest, SwapReversesEachLeafAndFollowsArraysAndAlignment)
{
    WriterTestValues* v = Make<WriterTestValues>();
    v->m_Int = 0x01020304;
    v->m_Float = 1.0f;
    v->m_Flag = true;
    v->m_Short = 0x0506;
    v->m_Long = 0x0102030405060708ll;
    v->m_Double = 2.0;
    v->m_Text = "abc";
    v->m_Numbers.push_back(0x0A0B0C0D);
    v->m_Points.push_back(WriterTestPoint{0x1122, 0x33});
    // A reference takes 12 bytes, a 4-byte and an 8-byte part; the value fills the first and
    // leaves the second zero.
    v->m_Reference = PPtr<Object>::FromInstanceID(0x00000102);  // stored as is without option 0x1

    dynamic_array<uint8_t> bytes(kMemDefault);
    WriteObjectToMemory(*v, bytes);
    // 68 bytes. The flag at 8 and the short at 12 are padded to 4, the text has its length at 32
    // and one padding byte after 'abc', the count of numbers is at 40, the count of points at 48,
    // and the reference starts at 56.
    const std::vector<uint8_t> little = {
        0x04, 0x03, 0x02, 0x01, 0x00, 0x00, 0x80, 0x3F, 0x01, 0x00, 0x00, 0x00, 0x06, 0x05, 0x00, 0x00,
        0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40,
        0x03, 0x00, 0x00, 0x00, 'a', 'b', 'c', 0x00, 0x01, 0x00, 0x00, 0x00, 0x0D, 0x0C, 0x0B, 0x0A,
        0x01, 0x00, 0x00, 0x00, 0x22, 0x11, 0x33, 0x00, 0x02, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00};
    ASSERT_EQ(serializetest::ToVector(bytes), little);

    TypeTree tree;
    GenerateTypeTree(*v, tree);
    // Works in place, with the tree generated from the same object. An array's count has to be
    // understood before it is turned, since it tells how many elements follow.
    ASSERT_TRUE(SwapObjectDataByTree(tree, bytes.data(), bytes.size()));
    // Same length and same offsets; just the bytes inside a leaf change places. The point's x at
    // 52 goes from 22 11 to 11 22, while its tag 33, the flag, the characters and the padding stay
    // as they were.
    const std::vector<uint8_t> big = {
        0x01, 0x02, 0x03, 0x04, 0x3F, 0x80, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x05, 0x06, 0x00, 0x00,
        0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x03, 'a', 'b', 'c', 0x00, 0x00, 0x00, 0x00, 0x01, 0x0A, 0x0B, 0x0C, 0x0D,
        0x00, 0x00, 0x00, 0x01, 0x11, 0x22, 0x33, 0x00, 0x00, 0x00, 0x01, 0x02, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(serializetest::ToVector(bytes), big);

    // Data the tree does not describe.
    dynamic_array<uint8_t> data(kMemDefault);
    // A fresh copy, because the array above has been turned already. One byte short, the last
    // 8-byte leaf at 60 no longer fits. One byte too many, the tree ends at 68 with a byte unread.
    WriteObjectToMemory(*v, data);
    EXPECT_FALSE(SwapObjectDataByTree(tree, data.data(), data.size() - 1));  // short
    data.PushBack(0);
    EXPECT_FALSE(SwapObjectDataByTree(tree, data.data(), data.size()));      // a byte left over
    WriteObjectToMemory(*v, data);
    // The offset follows from the layout above: 32 bytes of plain fields, 4 for the text length
    // and 4 for 'abc' with its padding. Four FF bytes read as -1 in either byte order.
    memset(data.data() + 40, 0xFF, 4);  // m_Numbers' count -1
    EXPECT_FALSE(SwapObjectDataByTree(tree, data.data(), data.size()));
}

TEST_F(WriterTest, TypelessBytesAndStreamingInfoSwap)
{
    WriterTestBlob* blob = Make<WriterTestBlob>();
    blob->m_Bytes.push_back(0xA1);
    blob->m_Bytes.push_back(0xA2);
    blob->m_Stream.offset = 0x10203040;
    blob->m_Stream.size = 0x55;
    blob->m_Stream.path = "p";
    dynamic_array<uint8_t> bytes(kMemDefault);
    WriteObjectToMemory(*blob, bytes);
    TypeTree tree;
    GenerateTypeTree(*blob, tree);
    ASSERT_TRUE(SwapObjectDataByTree(tree, bytes.data(), bytes.size()));
    // The count 2 is turned but A1 A2 are not, because typeless bytes are data without a known
    // element size. Two padding bytes follow, then offset, size and the path with its length and
    // three padding bytes.
    const std::vector<uint8_t> big = {0x00, 0x00, 0x00, 0x02, 0xA1, 0xA2, 0x00, 0x00, 0x10, 0x20, 0x30, 0x40,
                                      0x00, 0x00, 0x00, 0x55, 0x00, 0x00, 0x00, 0x01, 'p', 0x00, 0x00, 0x00};
    EXPECT_EQ(serializetest::ToVector(bytes), big);
}

// [SECTION] Tree forms
TEST_F(WriterTest, TreesReadBackInEveryVersionAndByteOrder)
{
    WriterTestValues* v = Make<WriterTestValues>();
    TypeTree tree;
    GenerateTypeTree(*v, tree, kNeedsInstanceIDRemapping);
    for (int version = 5; version <= 17; ++version)
        for (bool big : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "version " << version << (big ? " big" : " little"));
            dynamic_array<uint8_t> bytes(kMemDefault);
            WriteTypeTreeBinary(tree, version, big, bytes);
            TypeTree read;
            const uint8_t* cursor = bytes.data();
            ASSERT_TRUE(read.ReadBinary(&cursor, bytes.data() + bytes.size(), version, big));
            // The reader must stop exactly at the end. In a file more metadata follows a tree, so
            // a wrong length would shift whatever is read next.
            EXPECT_EQ(cursor, bytes.data() + bytes.size());
            EXPECT_TRUE(IsTypeTreeEqual(tree, read));
            ASSERT_EQ(read.GetNodeCount(), tree.GetNodeCount());
            for (int i = 0; i < tree.GetNodeCount(); ++i)
            {
                // The nested form stores child counts and no depth, so the reader has to rebuild
                // the depth from the nesting there. Checking node by node also shows which node
                // went wrong.
                const TypeTreeNode& a = tree.Nodes()[(size_t)i];
                const TypeTreeNode& b = read.Nodes()[(size_t)i];
                EXPECT_EQ(a.depth, b.depth);
                EXPECT_EQ(a.isArray, b.isArray);
                EXPECT_EQ(a.index, b.index);
                EXPECT_EQ(a.metaFlags, b.metaFlags);
            }
        }
}

TEST_F(WriterTest, NestedAndBlockFormBytes)
{
    // A single integer gives a tree of one node without children, small enough to spell out its
    // bytes.
    int32_t value = 0;
    TypeTree tree;
    GenerateTypeTree(value, "m_Value", tree);
    ASSERT_EQ(tree.GetNodeCount(), 1);
    const TypeTreeNode node = tree.Nodes()[0];
    // The expected bytes below have room for the index in the lowest byte alone, which is enough
    // for a tree of one node.
    const uint8_t index = (uint8_t)node.index;

    // Nested: type, name, byte size, index, is array, version, meta flags, child count.
    dynamic_array<uint8_t> nested(kMemDefault);
    WriteTypeTreeBinary(tree, 9, true, nested);
    // 12 bytes for the two zero-terminated strings and six big-endian words: size 4, the index,
    // not an array, version 1, no flags, no children. That makes 36 bytes.
    const std::vector<uint8_t> expectedNested = {'i', 'n', 't', 0, 'm', '_', 'V', 'a', 'l', 'u', 'e', 0,
                                                 0, 0, 0, 4, 0, 0, 0, index, 0, 0, 0, 0, 0, 0, 0, 1,
                                                 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(serializetest::ToVector(nested), expectedNested);

    // Block: node count, string size, the 24-byte nodes, the strings.
    dynamic_array<uint8_t> block(kMemDefault);
    WriteTypeTreeBinary(tree, 10, false, block);
    ASSERT_EQ(block.size(), 8 + 24 + tree.StringBuffer().size());
    EXPECT_EQ(block[0], 1);
    EXPECT_EQ(block[4], (uint8_t)tree.StringBuffer().size());
    // Little-endian nodes equal the node's memory image, so the order and the sizes of
    // TypeTreeNode's fields are part of the file format. Moving a field would change the files.
    EXPECT_EQ(memcmp(block.data() + 8, &node, 24), 0);
    dynamic_array<uint8_t> blockBig(kMemDefault);
    WriteTypeTreeBinary(tree, 17, true, blockBig);
    // The fields are turned one by one: a 16-bit version of 1, the depth and the array flag as
    // single bytes, then five words. Reversing the 24 bytes in any other grouping gives a
    // different result.
    const std::vector<uint8_t> nodeBig = {0, 1, 0, 0,
                                          (uint8_t)(node.typeNameOffset >> 24), (uint8_t)(node.typeNameOffset >> 16),
                                          (uint8_t)(node.typeNameOffset >> 8), (uint8_t)node.typeNameOffset,
                                          (uint8_t)(node.nameOffset >> 24), (uint8_t)(node.nameOffset >> 16),
                                          (uint8_t)(node.nameOffset >> 8), (uint8_t)node.nameOffset,
                                          0, 0, 0, 4, 0, 0, 0, index, 0, 0, 0, 0};
    // Skips the node count and the string size, 4 bytes each.
    EXPECT_EQ(std::vector<uint8_t>(blockBig.begin() + 8, blockBig.begin() + 32), nodeBig);
}

}  // namespace serialized_file_writer_tests

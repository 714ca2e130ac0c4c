// The serialized-file reader: header results, metadata rules per format version, the
// malformed-file checks, type remapping, and object reads (plain, converting, flags,
// references, size mismatches).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Files/FileOperations.h"
#include "Runtime/Objects/BaseObjects/TypeRegistry.h"
#include "Runtime/Objects/Tests/SerializedFileTestSupport.h"

using namespace sftest;
using serializetest::LogCapture;

// [SECTION] Test classes
MORVA_DEFINE_SERIALIZED_FIXTURE_OBJECT();

// The order of these calls is the stored layout. The label can end at any byte, hence the Align
// before the array that follows it.
template<class TransferFunction>
void SerializedTestRecord::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Count, "m_Count");
    transfer.Transfer(m_Scale, "m_Scale");
    transfer.Transfer(m_Label, "m_Label");
    transfer.Align();
    transfer.Transfer(m_Values, "m_Values");
    transfer.Transfer(m_Target, "m_Target");
    transfer.Transfer(m_Big, "m_Big");
}
MORVA_IMPLEMENT_TRANSFERS(SerializedTestRecord)
MORVA_ADD_CLASS_ROW(SerializedTestRecord, "", 31001, 18, false);

template<class TransferFunction>
void SerializedTransferProbe::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_A, "m_A");
    transfer.Transfer(m_B, "m_B");
    // Only reading transfers compile this block. Writing and tree generation use the same body and
    // need not offer a cached reader.
    if constexpr (TransferFunction::IsReading())
    {
        seenFlags = transfer.GetFlags();
        seenUserData = transfer.GetUserData();
        sawConvertingRead = TransferFunction::IsConvertingRead();
        seenImage = transfer.GetCachedReader().GetResourceImage(kResourceImageResG);
        ++reads;
    }
}
MORVA_IMPLEMENT_TRANSFERS(SerializedTransferProbe)
MORVA_ADD_CLASS_ROW(SerializedTransferProbe, "", 31002, 18, false);

// Stores m_B first. With m_A = 10 and m_B = 20 the bytes hold 20, 10, which a probe reading
// plainly would take as m_A = 20, so only a read by name gives the right values.
template<class TransferFunction>
void SerializedProbeSwappedLayout::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_B, "m_B");
    transfer.Transfer(m_A, "m_A");
}
MORVA_IMPLEMENT_TRANSFERS(SerializedProbeSwappedLayout)
MORVA_ADD_CLASS_ROW(SerializedProbeSwappedLayout, "", 31003, 18, false);

namespace
{
    // Built on first use and never deleted, so the address put into each TypeSpec stays valid. All
    // descriptions share this one tree, which is why it is handed out as const.
    const TypeTree& FixtureTree()
    {
        static TypeTree* s_Tree = nullptr;
        if (s_Tree == nullptr)
        {
            s_Tree = new TypeTree(kMemTypeTree);
            TreeOf<SerializedFixtureObject>(*s_Tree);
        }
        return *s_Tree;
    }

    // A file of fixture objects {i, i odd} with local IDs 1..count, one type.
    FileSpec FixtureFile(uint32_t version, int count = 1, bool trees = true)
    {
        FileSpec spec;
        spec.version = version;
        spec.typeTrees = trees;
        TypeSpec type;
        type.classID = SerializedFixtureObject::kClassID;
        type.tree = &FixtureTree();
        spec.types.push_back(type);
        // Objects take 8 bytes each, so they start at 0, 8, 16 and so on. A count of 0 leaves a
        // type without objects and no data.
        for (int i = 1; i <= count; ++i)
        {
            ObjectSpec object;
            object.localID = i;
            object.byteStart = AppendData(spec.data, FixtureObjectData(i, (i & 1) != 0));
            object.byteSize = 8;
            // From version 16 the field is an index, and 0 names the only type. Before that it has
            // to repeat the type's class ID.
            object.typeField = version >= 16 ? 0 : (uint32_t)SerializedFixtureObject::kClassID;
            object.classID = (int16_t)SerializedFixtureObject::kClassID;
            spec.objects.push_back(object);
        }
        return spec;
    }

    // The path has to be the very string passed to Open, since the whole message is compared.
    std::string VersionMessage(const std::string& path, const std::string& actual)
    {
        return "Invalid serialized file version. File: \"" + path + "\". Expected version: " + kEngineReleaseString +
               ". Actual version: " + actual + ".";
    }
    std::string PlatformMessage(int platform)
    {
        return "The file can not be loaded because it was created for another build target that is not compatible "
               "with this platform.\nPlease make sure to build AssetBundles using the build target platform that it is "
               "used by.\nFile's Build target is: " +
               std::to_string(platform) + "\n";
    }
}

// [SECTION] Header results
namespace
{
    struct HeaderCase
    {
        const char* name;
        // A plain function pointer, so the table's lambdas cannot capture anything and work on the
        // built file alone.
        void (*mutate)(BuiltFile&);
        int expected;
    };

    // Each row spoils one thing in a good version 17 file. Words 0, 4, 8 and 12 are metadata size,
    // file size, version and data offset, and byte 16 is the endianness. A metadata size equal to
    // the file size is too large because the 20-byte header also needs room.
    const HeaderCase kHeaderCases[] = {
        {"intact", [](BuiltFile&) {}, 0},
        {"version 18 is newer", [](BuiltFile& f) { f.SetHeaderWord(8, 18); }, 1},
        {"version 0xFFFFFFFF is newer", [](BuiltFile& f) { f.SetHeaderWord(8, 0xFFFFFFFFu); }, 1},
        {"version 1 is refused", [](BuiltFile& f) { f.SetHeaderWord(8, 1); }, -1},
        {"metadata size all ones", [](BuiltFile& f) { f.SetHeaderWord(0, 0xFFFFFFFFu); }, -1},
        {"metadata past the file size", [](BuiltFile& f) { f.SetHeaderWord(0, f.GetHeaderWord(4)); }, -1},
        {"file size 0", [](BuiltFile& f) { f.SetHeaderWord(4, 0); }, -1},
        {"file size all ones", [](BuiltFile& f) { f.SetHeaderWord(4, 0xFFFFFFFFu); }, -1},
        {"file size beyond the file", [](BuiltFile& f) { f.SetHeaderWord(4, (uint32_t)f.bytes.size() + 1); }, -1},
        {"data offset beyond the file size", [](BuiltFile& f) { f.SetHeaderWord(12, (uint32_t)f.bytes.size() + 1); }, -1},
        {"endianness byte 2", [](BuiltFile& f) { f.bytes[16] = 2; }, -1},
        {"file shorter than a header", [](BuiltFile& f) { f.bytes.resize(19); }, -1},
        {"truncated data", [](BuiltFile& f) { f.bytes.pop_back(); }, -1},
    };
}

TEST_F(SerializedFileTest, HeaderChecksGiveTheirResults)
{
    for (const HeaderCase& c : kHeaderCases)
    {
        SCOPED_TRACE(c.name);
        // Built anew for each row, since the mutation changes the bytes in place.
        BuiltFile file = BuildFile(FixtureFile(17));
        c.mutate(file);
        LogCapture log;
        EXPECT_EQ(c.expected, OpenBytes(file.bytes));
        // Each of these outcomes is told by the result alone; none may write to the log.
        EXPECT_TRUE(log.entries.empty());
    }
}

TEST_F(SerializedFileTest, NewerVersionReadsNothingElse)
{
    // The metadata is garbage: a version above 17 stops before it.
    BuiltFile file = BuildFile(FixtureFile(17));
    file.SetHeaderWord(8, 18);
    // Starts at 20 to keep the header whole. Only the version word differs from a good header, so
    // it alone decides the result.
    for (size_t i = 20; i < file.bytes.size(); ++i)
        file.bytes[i] = 0xEE;
    SerializedFile* serialized = nullptr;
    EXPECT_EQ(SerializedFile::kInitializeVersionTooNew, OpenBytes(file.bytes, &serialized));
    // The queries must answer as for a file of which nothing was taken in, although the header
    // names a valid metadata size.
    EXPECT_EQ(SerializedFile::kPlatformUnknown, serialized->GetTargetPlatform());
    EXPECT_TRUE(serialized->GetTypes().empty());
    EXPECT_TRUE(serialized->GetObjects().empty());
}

TEST_F(SerializedFileTest, MissingFileIsInvalid)
{
    // The directory is made for this test alone, so the name cannot exist in it.
    EXPECT_EQ(-1, Open((m_Directory / "absent.assets").string()));
}

TEST_F(SerializedFileTest, FileOfFourGigabytesIsTooLargeWithItsMessage)
{
    const std::string path = Write(std::vector<uint8_t>(), "huge.assets");
    std::error_code error;
    // 1 << 32 is 4294967296, one byte more than the 4294967295 that a 32-bit size can express.
    std::filesystem::resize_file(path, 1ull << 32, error);  // sparse: no data is written
    ASSERT_FALSE(error) << error.message();
    LogCapture log;
    // The file holds zeros only, so its header would be refused with -1. Getting this result shows
    // that the size is judged first.
    EXPECT_EQ(SerializedFile::kInitializeFileTooLarge, Open(path));
    // Stops the test here if nothing was logged, as the next checks index the first entry.
    ASSERT_EQ(1u, log.entries.size());
    EXPECT_EQ("Serialized file size of 4.00 GB (4294967296 bytes) exceeds maximum. File name: " + path +
                  ".  Serialized files over 4.00 GB (4294967295 bytes) cannot be loaded by the player.  Some likely "
                  "ways to reduce this are utilizing asset bundles, re-balancing asset locations, or limiting their "
                  "serialized size e.g. limiting the maximum texture sizes.",
              log.entries[0].message);
    EXPECT_EQ(kLogTypeError, log.entries[0].logType);
}

// [SECTION] Target platform and version text
TEST_F(SerializedFileTest, AnotherPlatformIsRefusedWithItsNumberInEitherByteOrder)
{
    for (bool bigEndian : {false, true})
    {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        FileSpec spec = FixtureFile(17);
        spec.bigEndian = bigEndian;
        // The builder's default of 9 is accepted throughout these tests, so the platform is the
        // one thing wrong here.
        spec.platform = 13;
        LogCapture log;
        SerializedFile* file = nullptr;
        EXPECT_EQ(-1, OpenBytes(BuildFile(spec).bytes, &file));
        // The number stays readable after the refusal. Read in the wrong byte order, 13 would
        // appear as 218103808.
        EXPECT_EQ(13, file->GetTargetPlatform());
        EXPECT_EQ(1, log.Count(PlatformMessage(13)));
        // With the count above, this shows that the platform message is the only one.
        EXPECT_EQ(1u, log.entries.size());
    }
}

namespace
{
    struct VersionTextCase
    {
        const char* text;
        bool typeTrees;
        uint32_t options;
        int objects;
        bool passes;
    };
    // The first seven rows vary the text only. "x\n2" passes while "x\n22" and "x\n2\n" fail, so
    // what follows the line break must be 2 exactly and not merely begin with it. The last three
    // keep the refused "x\n3" and lift the check by option, by trees or by having no objects.
    const VersionTextCase kVersionTextCases[] = {
        {"x\n2", false, 0, 1, true},
        {"x\n3", false, 0, 1, false},
        {"x\n22", false, 0, 1, false},
        {"x\n2\n", false, 0, 1, false},
        {"5.8.2f4", false, 0, 1, true},
        {"5.8.2f5", false, 0, 1, false},
        {"", false, 0, 1, false},
        {"x\n3", false, kBuiltinResourcesFile, 1, true},  // built-in resources are not checked
        {"x\n3", true, 0, 1, true},                       // files with trees are not checked
        {"x\n3", false, 0, 0, true},                      // nor files without objects
    };
}

TEST_F(SerializedFileTest, FilesWithoutTreesMustComeFromThisEngine)
{
    for (const VersionTextCase& c : kVersionTextCases)
    {
        SCOPED_TRACE(testing::Message() << "text \"" << c.text << "\" trees " << c.typeTrees << " options " << c.options
                                        << " objects " << c.objects);
        FileSpec spec = FixtureFile(17, c.objects, c.typeTrees);
        spec.versionText = c.text;
        // The path is kept because the expected message quotes it.
        const std::string path = Write(BuildFile(spec).bytes);
        LogCapture log;
        SerializedFile* file = nullptr;
        EXPECT_EQ(c.passes ? 0 : -1, Open(path, &file, c.options));
        if (c.passes)
            EXPECT_TRUE(log.entries.empty());
        else
        {
            // Exactly one message, and its presence is needed before entry 0 is looked at.
            ASSERT_EQ(1u, log.entries.size());
            EXPECT_EQ(VersionMessage(path, c.text), log.entries[0].message);
        }
    }
}

TEST_F(SerializedFileTest, BuiltinResourcesObjectsGetAllHideFlags)
{
    FileSpec spec = FixtureFile(17, 1, false);
    // Without the option this text would be refused in a file without trees, so the successful
    // open depends on kBuiltinResourcesFile.
    spec.versionText = "another\n3";
    SerializedFile* file = nullptr;
    ASSERT_EQ(0, Open(Write(BuildFile(spec).bytes), &file, kBuiltinResourcesFile));
    // The reader adds kReadingSerializedFile to the options it was given.
    EXPECT_EQ(kBuiltinResourcesFile | kReadingSerializedFile, file->GetOptions());
    SerializedFixtureObject* object = New<SerializedFixtureObject>();
    file->ReadObject(1, 1, false, nullptr, nullptr, *object);
    // 0x3F sets the six lowest bits.
    EXPECT_EQ(0x3F, object->GetHideFlags());
    EXPECT_EQ(1, object->m_Value);

    SerializedFile* plain = nullptr;
    spec.versionText = kEngineReleaseString;
    // The same objects opened without the option show that the flags come from it and not from the
    // data. A second name leaves the first file, still open, untouched.
    ASSERT_EQ(0, Open(Write(BuildFile(spec).bytes, "plain.assets"), &plain));
    SerializedFixtureObject* other = New<SerializedFixtureObject>();
    plain->ReadObject(1, 1, false, nullptr, nullptr, *other);
    EXPECT_EQ(0, other->GetHideFlags());
}

// [SECTION] The metadata block and the object table
TEST_F(SerializedFileTest, MetadataMustBeConsumedExactly)
{
    // The versions differ in where the metadata lies and in how it is laid out: 5 has it after the
    // data, 14 and 17 align their object IDs.
    for (uint32_t version : {5u, 9u, 14u, 17u})
    {
        SCOPED_TRACE(version);
        FileSpec spec = FixtureFile(version);
        EXPECT_EQ(0, OpenBytes(BuildFile(spec).bytes));
        // The extra byte is counted in the header's size, so nothing but the unread remainder can
        // give the file away.
        spec.extraMetadata = {0};
        EXPECT_EQ(-1, OpenBytes(BuildFile(spec).bytes));
    }
    // One byte short: the trailing text loses its zero.
    BuiltFile file = BuildFile(FixtureFile(17));
    // The byte is still in the file but no longer belongs to the metadata, so the reader must stop
    // at the declared size and not at the next zero it meets.
    file.SetHeaderWord(0, file.GetHeaderWord(0) - 1);
    EXPECT_EQ(-1, OpenBytes(file.bytes));
}

TEST_F(SerializedFileTest, ObjectMayEndAtTheFileSizeButNotBeyond)
{
    for (uint32_t version : {3u, 9u, 17u})
    {
        SCOPED_TRACE(version);
        FileSpec spec = FixtureFile(version);
        SerializedFile* file = nullptr;
        ASSERT_EQ(0, OpenBytes(BuildFile(spec).bytes, &file));
        // The reader reports the start as a place in the file: 32 in version 3, where the object
        // then ends at 40.
        const SerializedObjectInfo& info = file->GetObjects()[0];
        // The data ends the file (from 9) or meets the metadata block (before 9).
        EXPECT_EQ(BuildFile(spec).dataStart + 8, (size_t)info.byteStart + info.byteSize);
        // One byte more than the data has. In version 3 a ninth byte does exist, the endianness
        // byte, and the object must still not reach into it.
        spec.objects[0].byteSize = 9;
        EXPECT_EQ(-1, OpenBytes(BuildFile(spec).bytes));
    }
}

TEST_F(SerializedFileTest, ObjectRangesThatWrapOrMisalignAreInvalid)
{
    struct Case
    {
        const char* name;
        uint32_t start;
        uint32_t size;
    };
    // 8 + 0xFFFFFFFC is 0x100000004, which cut to 32 bits is a harmless-looking 4. In the second
    // row the size is 0, so only adding the data offset to the start goes past 32 bits. Both sums
    // need 64 bits to be judged rightly.
    const Case cases[] = {
        {"start plus size wraps 32 bits", 8, 0xFFFFFFFCu},
        {"start beyond 32 bits with the data offset", 0xFFFFFFF8u, 0},
        {"start not a multiple of 4", 2, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The first object stays valid, so the refusal can only come from the second.
        FileSpec spec = FixtureFile(17, 2);
        spec.objects[1].byteStart = c.start;
        spec.objects[1].byteSize = c.size;
        EXPECT_EQ(-1, OpenBytes(BuildFile(spec).bytes));
    }
}

TEST_F(SerializedFileTest, ObjectTableMustAscendStrictly)
{
    FileSpec spec = FixtureFile(17, 3);
    EXPECT_EQ(0, OpenBytes(BuildFile(spec).bytes));
    // IDs 1, 2, 2: a duplicate. The next case, 1, 2, 1, goes backwards. Lookups by ID rely on a
    // table that is strictly ascending.
    spec.objects[2].localID = 2;
    EXPECT_EQ(-1, OpenBytes(BuildFile(spec).bytes));
    spec.objects[2].localID = 1;
    EXPECT_EQ(-1, OpenBytes(BuildFile(spec).bytes));
}

TEST_F(SerializedFileTest, IndicesOutsideTheirTablesAreInvalid)
{
    struct Case
    {
        const char* name;
        uint32_t version;
        void (*mutate)(FileSpec&);
    };
    // Each row gives an index just outside its table or below its lowest value. The spec is
    // changed rather than the bytes, as the builder writes such indices without complaint.
    const Case cases[] = {
        {"type index past the types", 17, [](FileSpec& s) { s.objects[0].typeField = 1; }},
        {"type field naming no class ID of the list (before 16)", 15, [](FileSpec& s) { s.objects[0].typeField = 31999; }},
        {"type's script type index without script types", 17, [](FileSpec& s) { s.types[0].scriptTypeIndex = 0; }},
        {"type's script type index below -1", 17, [](FileSpec& s) { s.types[0].scriptTypeIndex = -2; }},
        {"object's script type index without script types", 16, [](FileSpec& s) { s.objects[0].scriptTypeIndex = 3; }},
        {"script file index past the externals", 17,
         [](FileSpec& s) {
             // The type's own index is valid here, so the fault lies in the script entry alone:
             // with one external the file indices 0 and 1 exist, and 2 does not.
             s.types[0].scriptTypeIndex = 0;
             s.scripts.push_back({2, 5});
             s.externals.push_back(ExternalSpec{"other.assets"});
         }},
        {"negative script file index", 17,
         [](FileSpec& s) {
             // Again a valid type index; -1 means "none" for a type's script index but is no file
             // index.
             s.types[0].scriptTypeIndex = 0;
             s.scripts.push_back({-1, 5});
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FileSpec spec = FixtureFile(c.version);
        c.mutate(spec);
        EXPECT_EQ(-1, OpenBytes(BuildFile(spec).bytes));
    }
}

TEST_F(SerializedFileTest, CountsLargerThanTheMetadataAreInvalid)
{
    // One external and one script entry are added so that each table has content and the unchanged
    // file exercises all of them.
    FileSpec spec = FixtureFile(17, 2);
    spec.externals.push_back(ExternalSpec{"other.assets"});
    spec.types[0].scriptTypeIndex = 0;
    spec.scripts.push_back({1, 9});
    const BuiltFile file = BuildFile(spec);
    // The unchanged file has to open, or the refusals below would prove nothing about the counts.
    ASSERT_EQ(0, OpenBytes(file.bytes));
    for (const FieldMark& mark : file.marks)
    {
        // rfind at position 0 tests for a prefix. It leaves out the tree's own counts, so the
        // counts of types, objects, script types and externals remain, each with three values.
        if (mark.kind != kFieldCount || mark.what.rfind("tree", 0) == 0)
            continue;
        // The largest positive value overflows 32 bits when multiplied by an entry size,
        // 0x00100000 does not but exceeds this small file, and -1 becomes huge if taken as
        // unsigned.
        for (int32_t value : {0x7FFFFFFF, 0x00100000, -1})
        {
            SCOPED_TRACE(testing::Message() << mark.what << " = " << value);
            BuiltFile inflated = file;
            // Copied in host order, which fits because the file is little-endian. The mark's
            // offset already counts from the file's start.
            memcpy(&inflated.bytes[mark.offset], &value, 4);
            EXPECT_EQ(-1, OpenBytes(inflated.bytes));
        }
    }
}

TEST_F(SerializedFileTest, FileInsideALargerStreamUsesItsStart)
{
    const BuiltFile built = BuildFile(FixtureFile(17, 2));
    // Filler on both sides: a reader that ignored the start would take 0xCC bytes for a header,
    // and the 0xDD tail lies past the end that is passed.
    std::vector<uint8_t> stream(64, 0xCC);
    stream.insert(stream.end(), built.bytes.begin(), built.bytes.end());
    stream.resize(stream.size() + 16, 0xDD);
    const std::string path = Write(stream);

    SerializedFile* file = nullptr;
    // Start and end are both places in the stream, so the end is 64 plus the file's size, not the
    // size alone.
    ASSERT_EQ(0, Open(path, &file, 0, 64, (int64_t)(64 + built.bytes.size())));
    SerializedFixtureObject* object = New<SerializedFixtureObject>();
    // Object 2 holds 2 and false, and lies 8 bytes into the data. It comes out right only if the
    // 64 bytes are added to its start.
    file->ReadObject(2, 1, false, nullptr, nullptr, *object);
    EXPECT_EQ(2, object->m_Value);
    EXPECT_FALSE(object->m_Enabled);

    // Its end bounds it; so does a start that leaves its objects unaligned in the stream.
    EXPECT_EQ(-1, Open(path, nullptr, 0, 64, (int64_t)(64 + built.bytes.size() - 1)));
    // Two bytes in front move an object from a multiple of 4 to two past one, although its start
    // within the file is still a multiple of 4.
    std::vector<uint8_t> shifted(2, 0);
    shifted.insert(shifted.end(), built.bytes.begin(), built.bytes.end());
    EXPECT_EQ(-1, Open(Write(shifted, "shifted.assets"), nullptr, 0, 2));
}

// [SECTION] Types before 16: class IDs, script types and flags from the objects
TEST_F(SerializedFileTest, ScriptTypeOfAnOlderFileTakesItsClassFromTheFirstObject)
{
    // Version 15: type -3 is a script type; its objects are of the probe class.
    TypeTree probeTree(kMemTypeTree);
    TreeOf<SerializedTransferProbe>(probeTree);
    FileSpec spec;
    spec.version = 15;
    TypeSpec script;
    script.classID = -3;
    script.tree = &probeTree;
    // Written because the class ID is negative, which before version 16 is enough for a type to
    // carry a script ID.
    script.scriptID[0] = 7;
    spec.types.push_back(script);
    SerializedTransferProbe* source = New<SerializedTransferProbe>();
    source->m_A = 5;
    source->m_B = 6;
    const std::vector<uint8_t> data = ObjectData(*source);
    for (int i = 1; i <= 2; ++i)
    {
        ObjectSpec o;
        o.localID = i;
        o.byteStart = AppendData(spec.data, data);
        o.byteSize = (uint32_t)data.size();
        // The bits of -3, 0xFFFFFFFD: the field must match the type's signed class ID once both
        // are read the same way.
        o.typeField = (uint32_t)-3;
        o.classID = SerializedTransferProbe::kClassID;
        // Index into the script table, whose one entry names local ID 11 in the file itself.
        o.scriptTypeIndex = 0;
        spec.objects.push_back(o);
    }
    spec.scripts.push_back({0, 11});
    SerializedFile* file = nullptr;
    ASSERT_EQ(0, OpenBytes(BuildFile(spec).bytes, &file));
    ASSERT_EQ(1u, file->GetTypes().size());
    const SerializedType& type = file->GetTypes()[0];
    // The type had only -3 to go by; the class comes from the class ID stored with its objects.
    EXPECT_EQ(::TypeOf<SerializedTransferProbe>(), type.type);
    EXPECT_FALSE(type.treeDescribesClass);
    EXPECT_EQ(0, type.scriptTypeIndex);
    EXPECT_EQ(7u, type.scriptID[0]);

    ScriptTypeReference reference;
    const TypeRecord* produced = nullptr;
    MemLabelIdentifier label = kMemDefault;
    // Asks for the second object, so class and script must be known for each object of the type
    // and not just the first.
    ASSERT_TRUE(file->GetProduceData(2, &produced, &reference, &label));
    EXPECT_EQ(::TypeOf<SerializedTransferProbe>(), produced);
    EXPECT_EQ(0, reference.fileIndex);
    EXPECT_EQ(11, reference.localID);
    // The label starts as kMemDefault, so this value must have been written by the call.
    EXPECT_EQ(kMemBaseObject, label);

    // Not compared with the class's tree: the stored one is read by name.
    SerializedTransferProbe* object = New<SerializedTransferProbe>();
    bool converted = false;
    file->ReadObject(1, 1, false, nullptr, &converted, *object);
    // The stored tree happens to equal the class's own. The converting read is taken anyway,
    // because this type's tree does not count as describing its class.
    EXPECT_TRUE(converted);
    EXPECT_EQ(5, object->m_A);
    EXPECT_EQ(6, object->m_B);
}

TEST_F(SerializedFileTest, ObjectFlagsOfOlderFilesSplitOrRefuseTypes)
{
    // Version 16: the first object of a type sets its flags; a later object with another
    // script type index gets a type of its own; another stripped flag is refused.
    FileSpec spec = FixtureFile(16, 3);
    spec.scripts = {{0, 1}, {0, 2}};
    // Indices 0, 1, 0 on one stored type: object 1 fixes the type at 0, object 2 is split off, and
    // object 3 has to find its way back to the original entry.
    spec.objects[0].scriptTypeIndex = 0;
    spec.objects[1].scriptTypeIndex = 1;
    spec.objects[2].scriptTypeIndex = 0;
    SerializedFile* file = nullptr;
    ASSERT_EQ(0, OpenBytes(BuildFile(spec).bytes, &file));
    ASSERT_EQ(2u, file->GetTypes().size());
    EXPECT_EQ(0, file->GetTypes()[0].scriptTypeIndex);
    EXPECT_EQ(1, file->GetTypes()[1].scriptTypeIndex);
    EXPECT_EQ(::TypeOf<SerializedFixtureObject>(), file->GetTypes()[1].type);
    EXPECT_EQ(0u, file->GetObjects()[0].typeIndex);
    EXPECT_EQ(1u, file->GetObjects()[1].typeIndex);
    // Returns to entry 0, so the split depends on the index itself and not on the object's place
    // after a split.
    EXPECT_EQ(0u, file->GetObjects()[2].typeIndex);

    // Object 3 shares entry 0 with object 1, which set the type to not stripped. The contradiction
    // refuses the whole file.
    spec.objects[2].stripped = true;
    const std::string path = Write(BuildFile(spec).bytes, "stripped.assets");
    LogCapture log;
    EXPECT_EQ(-1, Open(path));
    EXPECT_EQ(1, log.Count("Invalid serialized file. File: \"" + path + "\""));
}

TEST_F(SerializedFileTest, ObjectOfAnotherClassThanItsTypeGetsANewType)
{
    // Before 16 a type is named by class ID; an object of another class than the type's
    // gets an entry of its own, whose tree does not describe its class.
    FileSpec spec = FixtureFile(14, 2);
    // The type field still names the fixture's class, so type field and class ID of the second
    // object now disagree.
    spec.objects[1].classID = SerializedTransferProbe::kClassID;
    SerializedFile* file = nullptr;
    ASSERT_EQ(0, OpenBytes(BuildFile(spec).bytes, &file));
    ASSERT_EQ(2u, file->GetTypes().size());
    EXPECT_EQ(::TypeOf<SerializedTransferProbe>(), file->GetTypes()[1].type);
    EXPECT_FALSE(file->GetTypes()[1].treeDescribesClass);
    EXPECT_EQ(nullptr, file->GetTypes()[1].typeTree);  // the source's hash is zero
    EXPECT_EQ(::TypeOf<SerializedTransferProbe>(), file->GetClassOfObject(2));
}

TEST_F(SerializedFileTest, ObjectsAreFoundByIDWhetherTheIDsAreDenseOrNot)
{
    // IDs -5, 1, 2, 3, 10, 11: some sit at their distance from the first, most do not.
    const int64_t ids[] = {-5, 1, 2, 3, 10, 11};
    FileSpec spec = FixtureFile(17, 6);
    // Replaces the IDs 1 to 6 in order. The list must stay strictly ascending or the file would be
    // refused.
    for (size_t i = 0; i < spec.objects.size(); ++i)
        spec.objects[i].localID = ids[i];
    SerializedFile* file = nullptr;
    ASSERT_EQ(0, OpenBytes(BuildFile(spec).bytes, &file));
    // ID 1 lies 6 above the first ID but sits at index 1, so looking only at the distance from the
    // first would miss it.
    for (int64_t id : ids)
        EXPECT_EQ(::TypeOf<SerializedFixtureObject>(), file->GetClassOfObject(id)) << id;
    // Absent IDs below, between and above the stored ones, and the two extremes: INT64_MAX minus
    // -5 does not fit a signed 64-bit number, so a distance must not be computed carelessly.
    for (int64_t id : {(int64_t)-6, (int64_t)-4, (int64_t)0, (int64_t)4, (int64_t)6, (int64_t)12, INT64_MIN, INT64_MAX})
        EXPECT_EQ(nullptr, file->GetClassOfObject(id)) << id;
}

TEST_F(SerializedFileTest, OldBehaviourTakesItsScriptReferenceFromItsData)
{
    // Version 10 and before: the script of a ManagedBehaviour object is read from its data,
    // at the offset the stored tree gives m_Script (sizes summed, aligned after 0x4000).
    auto makeTree = [](TypeTree& tree, bool variableBefore, bool withScript) {
        tree.Reset();
        dynamic_array<TypeTreeNode>& nodes = tree.Nodes();
        nodes[0].typeNameOffset = tree.StoreName("ManagedBehaviour");
        nodes[0].nameOffset = tree.StoreName("Base");
        int n = tree.AppendChild(0, "PPtr<GameObject>", "m_GameObject");
        // The size matters, not the content: it is what the fields before m_Script add to its
        // offset.
        tree.Nodes()[(size_t)n].byteSize = 12;
        n = tree.AppendChild(0, "UInt8", "m_Enabled");
        // -1 stands for a size that varies. No fixed offset can then be given for what follows, so
        // the case must fail.
        tree.Nodes()[(size_t)n].byteSize = variableBefore ? -1 : 1;
        // The align flag is what moves the sum on: 12 + 1 = 13 becomes 16, the place where the
        // data below puts the script reference.
        tree.Nodes()[(size_t)n].metaFlags = kAlignBytesFlag;
        if (withScript)
        {
            n = tree.AppendChild(0, "PPtr<ManagedScript>", "m_Script");
            tree.Nodes()[(size_t)n].byteSize = 12;
        }
    };
    struct Case
    {
        const char* name;
        bool variableBefore;
        bool withScript;
        bool bigEndian;
        bool passes;
    };
    const Case cases[] = {
        {"script after a 12-byte reference and an aligned byte", false, true, false, true},
        {"the same big-endian", false, true, true, true},
        {"a field of variable size before m_Script", true, true, false, false},
        {"no m_Script", false, false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TypeTree tree(kMemTypeTree);
        makeTree(tree, c.variableBefore, c.withScript);
        FileSpec spec;
        spec.version = 10;
        spec.bigEndian = c.bigEndian;
        TypeSpec type;
        type.classID = 114;
        type.tree = &tree;
        spec.types.push_back(type);
        // The reference in the data names file 1, which exists only with this external.
        spec.externals.push_back(ExternalSpec{"scripts.assets"});
        ByteWriter data(c.bigEndian);
        // Bytes 0 to 15 stand for the two fields before m_Script, the three bytes of padding
        // included.
        for (int i = 0; i < 16; ++i)
            data.U8(0);
        data.I32(1);    // m_FileID
        data.I32(-77);  // m_PathID, 32 bits here
        ObjectSpec object;
        object.localID = 4;
        // 24 bytes: 16 in front and two 4-byte numbers.
        object.byteSize = (uint32_t)data.bytes.size();
        object.typeField = 114;
        object.classID = 114;
        spec.objects.push_back(object);
        spec.data = data.bytes;

        LogCapture log;
        SerializedFile* file = nullptr;
        const int result = OpenBytes(BuildFile(spec).bytes, &file);
        if (!c.passes)
        {
            EXPECT_EQ(-1, result);
            // The failure is reported once and refuses the file as a whole, not only the object.
            EXPECT_EQ(1, log.Count("Script extraction failure"));
            continue;
        }
        ASSERT_EQ(0, result);
        // Version 10 stores no script table, so this entry was made by the reader from the
        // object's data.
        ASSERT_EQ(1u, file->GetScriptTypes().size());
        EXPECT_EQ(1, file->GetScriptTypes()[0].fileIndex);
        EXPECT_EQ(-77, file->GetScriptTypes()[0].localID);
        // The type must point at the entry just made, or its objects would have a script in the
        // table and no way to it.
        EXPECT_EQ(0, file->GetTypes()[0].scriptTypeIndex);
    }
}

// [SECTION] Retired class IDs
TEST_F(SerializedFileTest, RetiredClassIDsMoveToTheirSuccessorsWithTreeAndHash)
{
    struct Case
    {
        int32_t stored;
        int32_t mapped;
    };
    // Several retired IDs share a successor, such as 1046 and 1052 to 1054, which end in 1055. The
    // last row is a class that is not retired and serves as the control.
    const Case cases[] = {{241, 240}, {243, 273}, {245, 272}, {1011, 319}, {1012, 319},
                          {1046, 1055}, {1052, 1055}, {1053, 1055}, {1054, 1055}, {240, 240}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stored);
        FileSpec spec = FixtureFile(17, 2);
        spec.types[0].classID = c.stored;
        // A hash other than zero is what lets the tree go along; the next test shows the same move
        // without one.
        spec.types[0].oldTypeHash[1] = 0xABCD;
        SerializedFile* file = nullptr;
        ASSERT_EQ(0, OpenBytes(BuildFile(spec).bytes, &file));
        const dynamic_array<SerializedType>& types = file->GetTypes();
        const SerializedType& moved = types[file->GetObjects()[0].typeIndex];
        EXPECT_EQ(c.mapped, moved.GetClassID());
        EXPECT_EQ(c.mapped, file->GetClassOfObject(1)->classID);
        // Both objects share the one new entry.
        EXPECT_EQ(file->GetObjects()[0].typeIndex, file->GetObjects()[1].typeIndex);
        // The control must not gain an entry, so its type list keeps the one stored type.
        if (c.stored == c.mapped)
        {
            EXPECT_EQ(1u, types.size());
            continue;
        }
        ASSERT_EQ(2u, types.size());
        // The stored entry stays at index 0 and the objects are pointed at the appended one, so
        // stored indices keep their meaning.
        EXPECT_EQ(1u, file->GetObjects()[0].typeIndex);
        EXPECT_EQ(0xABCDu, moved.oldTypeHash[1]);
        ASSERT_NE(nullptr, moved.typeTree);
        // Different pointers with equal dumps: the new entry has a tree of its own with the same
        // content, not a shared pointer.
        EXPECT_NE(types[0].typeTree, moved.typeTree);
        EXPECT_EQ(DumpTypeTree(*types[0].typeTree, true), DumpTypeTree(*moved.typeTree, true));
        EXPECT_TRUE(moved.treeDescribesClass);
    }
}

TEST_F(SerializedFileTest, RetiredClassWithoutHashMovesWithoutTree)
{
    FileSpec spec = FixtureFile(17);
    // The hash is left at zero, the only difference that matters from the test above.
    spec.types[0].classID = 241;
    SerializedFile* file = nullptr;
    ASSERT_EQ(0, OpenBytes(BuildFile(spec).bytes, &file));
    ASSERT_EQ(2u, file->GetTypes().size());
    EXPECT_EQ(240, file->GetTypes()[1].GetClassID());
    // Without a hash the tree is dropped, as it is for an object split off to another class in a
    // version 14 file.
    EXPECT_EQ(nullptr, file->GetTypes()[1].typeTree);
}

TEST_F(SerializedFileTest, DefaultResourcesTerrainScriptBecomesTerrain)
{
    struct Case
    {
        const char* name;
        const char* path;
        uint32_t guid2;
        int64_t localID;
        bool becomesTerrain;
    };
    // Either the path or the GUID identifies the file, and the local ID must be 12000 as well.
    // Rows 3 and 4 each break one of the two conditions.
    const Case cases[] = {
        {"by path", "library/morva default resources", 0, 12000, true},
        {"by GUID", "elsewhere", 14, 12000, true},
        {"another script of the file", "library/morva default resources", 0, 12001, false},
        {"another file", "library/other", 0, 12000, false},
    };
    TypeTree tree(kMemTypeTree);
    TreeOf<SerializedTransferProbe>(tree);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FileSpec spec;
        TypeSpec type;
        type.classID = 114;
        type.scriptTypeIndex = 0;
        type.tree = &tree;
        spec.types.push_back(type);
        // File index 1 is the first external, the one whose path and GUID the row sets.
        spec.scripts.push_back({1, c.localID});
        ExternalSpec external{c.path};
        external.guid[2] = c.guid2;
        spec.externals.push_back(external);
        ObjectSpec object;
        object.localID = 1;
        object.byteSize = 8;
        spec.data.resize(8, 0);
        spec.objects.push_back(object);
        SerializedFile* file = nullptr;
        ASSERT_EQ(0, OpenBytes(BuildFile(spec).bytes, &file));
        // The type is stored with class 114 in each row, so 218 can only come from the script it
        // refers to.
        EXPECT_EQ(c.becomesTerrain ? 218 : 114, file->GetClassOfObject(1)->classID);
        ASSERT_EQ(1u, file->GetExternals().size());
        // The external is used to recognise the script but stays in the list unchanged, keeping
        // the file indices of other references right.
        EXPECT_STREQ(c.path, file->GetExternals()[0].path.c_str());
    }
}

// [SECTION] Tables and queries
TEST_F(SerializedFileTest, ScriptTypesAndExternalsAreKeptAsStored)
{
    // 11 is the first version with a script table, 13 the last with 32-bit script IDs and 14 the
    // first with 64-bit ones.
    for (uint32_t version : {11u, 13u, 14u, 17u})
    {
        SCOPED_TRACE(version);
        FileSpec spec = FixtureFile(version, 3);
        spec.scripts = {{0, 5}, {2, 0x1234567890LL}};
        // The 64-bit ID would be cut by the older layouts. -9 fits them and shows that the sign
        // survives widening to 64 bits.
        if (version < 14)
            spec.scripts[1].localID = -9;
        ExternalSpec a{"first.assets"};
        // First and last word of the GUID are set to different values, so swapped or shifted words
        // would be noticed.
        a.guid[0] = 1;
        a.guid[3] = 4;
        a.type = 3;
        // Stored ahead of the GUID and path. The reader has to step over it, or the fields behind
        // it would come out shifted.
        a.skipped = "ignored";
        ExternalSpec b{"second.assets"};
        spec.externals = {a, b};
        SerializedFile* file = nullptr;
        ASSERT_EQ(0, OpenBytes(BuildFile(spec).bytes, &file));
        ASSERT_EQ(2u, file->GetScriptTypes().size());
        EXPECT_EQ(2, file->GetScriptTypes()[1].fileIndex);
        EXPECT_EQ(spec.scripts[1].localID, file->GetScriptTypes()[1].localID);
        ASSERT_EQ(2u, file->GetExternals().size());
        EXPECT_STREQ("first.assets", file->GetExternals()[0].path.c_str());
        EXPECT_EQ(1u, file->GetExternals()[0].guid[0]);
        EXPECT_EQ(4u, file->GetExternals()[0].guid[3]);
        EXPECT_EQ(3, file->GetExternals()[0].type);
        EXPECT_STREQ("second.assets", file->GetExternals()[1].path.c_str());

        // An external added later goes to the end, so the file indices already in use still name
        // the same files.
        FileIdentifier added;
        added.path = "added.assets";
        file->AddExternal(added);
        EXPECT_EQ(3u, file->GetExternals().size());
        EXPECT_STREQ("first.assets", file->GetExternals()[0].path.c_str());
    }
}

TEST_F(SerializedFileTest, QueriesAnswerByLocalID)
{
    FileSpec spec = FixtureFile(17, 3);
    // Beyond 32 bits, so an ID cut short anywhere on the way would not be found again.
    spec.objects[2].localID = 1LL << 40;
    TypeSpec stripped;
    stripped.classID = 240;  // a class without factory
    stripped.tree = &FixtureTree();
    spec.types.push_back(stripped);
    // Object 2 belongs to the class without a factory: its class can be asked for, yet it is
    // missing from the producible IDs below.
    spec.objects[1].typeField = 1;
    SerializedFile* file = nullptr;
    ASSERT_EQ(0, OpenBytes(BuildFile(spec).bytes, &file));

    EXPECT_TRUE(file->HasObject(1));
    EXPECT_FALSE(file->HasObject(3));
    EXPECT_EQ(nullptr, file->GetClassOfObject(3));
    EXPECT_EQ(::TypeOf<SerializedFixtureObject>(), file->GetClassOfObject(1LL << 40));
    EXPECT_EQ(240, file->GetClassOfObjectUnchecked(2)->classID);
    EXPECT_EQ(1LL << 40, file->GetHighestObjectID());
    // An unknown ID is answered with false. The null arguments here and below show that each
    // output may be left out.
    EXPECT_FALSE(file->GetProduceData(7, nullptr, nullptr, nullptr));

    ScriptTypeReference script;
    // A value the call has to replace: a type without a script must answer -1 and 0 and not leave
    // the old reference standing.
    script.fileIndex = 99;
    ASSERT_TRUE(file->GetProduceData(1, nullptr, &script, nullptr));
    EXPECT_EQ(-1, script.fileIndex);
    EXPECT_EQ(0, script.localID);

    dynamic_array<int64_t> producible(kMemDefault);
    file->GetProducibleObjectIDs(producible);
    ASSERT_EQ(2u, producible.size());
    EXPECT_EQ(1, producible[0]);
    EXPECT_EQ(1LL << 40, producible[1]);

    // The label set on the file replaces the default for objects asked about from then on.
    file->SetObjectMemoryLabel(kMemSceneLoad);
    MemLabelIdentifier label = kMemDefault;
    ASSERT_TRUE(file->GetProduceData(1, nullptr, nullptr, &label));
    EXPECT_EQ(kMemSceneLoad, label);

    // A file without objects answers 0 for the highest ID. It is written over the first one, from
    // which nothing more is read.
    SerializedFile* empty = nullptr;
    ASSERT_EQ(0, OpenBytes(BuildFile(FixtureFile(17, 0)).bytes, &empty));
    EXPECT_EQ(0, empty->GetHighestObjectID());
}

// [SECTION] Reading objects
TEST_F(SerializedFileTest, UnknownLocalIDLeavesTheObjectUntouched)
{
    SerializedFile* file = nullptr;
    ASSERT_EQ(0, OpenBytes(BuildFile(FixtureFile(17)).bytes, &file));
    SerializedFixtureObject* object = New<SerializedFixtureObject>();
    // This and the two outputs get values that would betray a change: the object must keep 99,
    // while converted must be set to false even though nothing was read.
    object->m_Value = 99;
    bool converted = true;
    const TypeTree* tree = nullptr;
    file->ReadObject(5, 1, true, &tree, &converted, *object);
    EXPECT_FALSE(converted);
    EXPECT_EQ(nullptr, tree);
    EXPECT_EQ(99, object->m_Value);
    EXPECT_FALSE(object->IsPersistent());
}

TEST_F(SerializedFileTest, ReadCarriesTheFilesOptionsModeAndUserData)
{
    TypeTree tree(kMemTypeTree);
    TreeOf<SerializedTransferProbe>(tree);
    FileSpec spec;
    TypeSpec type;
    type.classID = SerializedTransferProbe::kClassID;
    type.tree = &tree;
    spec.types.push_back(type);
    SerializedTransferProbe* source = New<SerializedTransferProbe>();
    source->m_A = 3;
    source->m_B = 4;
    ObjectSpec object;
    object.localID = 1;
    object.byteStart = AppendData(spec.data, ObjectData(*source));
    object.byteSize = 8;
    spec.objects.push_back(object);
    SerializedFile* file = nullptr;
    // One option from the caller is enough to show that options reach the transfer's flags.
    ASSERT_EQ(0, Open(Write(BuildFile(spec).bytes), &file, kSkipIndexedFields));
    // The file keeps only the pointer it is given, so the mapper must live as long as reads are
    // made.
    TestReferenceMapper mapper;
    file->SetTransferUserData(&mapper);

    SerializedTransferProbe* probe = New<SerializedTransferProbe>();
    const TypeTree* stored = nullptr;
    // Starts as true, so the false below has to come from the read.
    bool converted = true;
    file->ReadObject(1, 1, true, &stored, &converted, *probe);
    EXPECT_FALSE(converted);
    EXPECT_FALSE(probe->sawConvertingRead);
    EXPECT_EQ(file->GetTypes()[0].typeTree, stored);
    // The comparison of stored tree and class is recorded on the type, and equal layouts lead to
    // the plain read.
    EXPECT_EQ(SerializedType::kLayoutEqual, file->GetTypes()[0].layoutState);
    // The caller's option, the two flags of every file read and, for this read,
    // kPersistentManagerRead. The second read, with other arguments, lacks only the last.
    EXPECT_EQ(kSkipIndexedFields | kReadingSerializedFile | kNeedsInstanceIDRemapping | kPersistentManagerRead,
              probe->seenFlags);
    EXPECT_EQ(&mapper, probe->seenUserData);
    EXPECT_TRUE(probe->IsPersistent());
    EXPECT_EQ(3, probe->m_A);
    EXPECT_EQ(4, probe->m_B);

    file->ReadObject(1, 0, false, nullptr, nullptr, *probe);
    EXPECT_EQ(kSkipIndexedFields | kReadingSerializedFile | kNeedsInstanceIDRemapping, probe->seenFlags);
    // The same object was persistent after the first read, so a read also clears the mark and does
    // not merely set it.
    EXPECT_FALSE(probe->IsPersistent());
    EXPECT_EQ(0, probe->resets);  // plain reads do not reset
}

TEST_F(SerializedFileTest, StoredLayoutOtherThanTheClassTakesTheConvertingReadAfterAReset)
{
    // Data of the probe written with its fields the other way round.
    TypeTree tree(kMemTypeTree);
    TreeOf<SerializedProbeSwappedLayout>(tree);
    // Gives the root the probe's name, so that the order of the fields is the only difference left
    // between the two trees.
    tree.Nodes()[0].typeNameOffset = tree.StoreName("SerializedTransferProbe");
    FileSpec spec;
    TypeSpec type;
    type.classID = SerializedTransferProbe::kClassID;
    type.tree = &tree;
    spec.types.push_back(type);
    SerializedProbeSwappedLayout* source = New<SerializedProbeSwappedLayout>();
    source->m_A = 10;
    source->m_B = 20;
    const std::vector<uint8_t> data = ObjectData(*source);
    // Two objects of one type: the first read has to work out that the layout differs, the second
    // finds that already recorded.
    for (int i = 1; i <= 2; ++i)
    {
        ObjectSpec object;
        object.localID = i;
        object.byteStart = AppendData(spec.data, data);
        object.byteSize = 8;
        spec.objects.push_back(object);
    }
    SerializedFile* file = nullptr;
    ASSERT_EQ(0, OpenBytes(BuildFile(spec).bytes, &file));

    for (int64_t id : {1, 2})
    {
        SerializedTransferProbe* probe = New<SerializedTransferProbe>();
        bool converted = false;
        LogCapture log;
        file->ReadObject(id, 1, false, nullptr, &converted, *probe);
        EXPECT_TRUE(converted);
        EXPECT_TRUE(probe->sawConvertingRead);
        // Each object starts with no resets, and a converting read makes exactly one.
        EXPECT_EQ(1, probe->resets);
        // Stored as 20, 10. Getting 10 here shows that fields are matched by name and not by
        // place.
        EXPECT_EQ(10, probe->m_A);
        EXPECT_EQ(20, probe->m_B);
        // Must hold after both reads; the second may not change the verdict.
        EXPECT_EQ(SerializedType::kLayoutDiffers, file->GetTypes()[0].layoutState);
        EXPECT_TRUE(log.entries.empty());
    }
}

// Converted objects hand their last block on to the next read as plain ones do: read in any
// order, through blocks smaller than an object and larger than all of them.
TEST_F(SerializedFileTest, ConvertedObjectsReadInAnyOrderGiveTheirOwnValues)
{
    TypeTree tree(kMemTypeTree);
    TreeOf<SerializedProbeSwappedLayout>(tree);
    tree.Nodes()[0].typeNameOffset = tree.StoreName("SerializedTransferProbe");
    FileSpec spec;
    TypeSpec type;
    type.classID = SerializedTransferProbe::kClassID;
    type.tree = &tree;
    spec.types.push_back(type);
    for (int i = 1; i <= 12; ++i)
    {
        SerializedProbeSwappedLayout* source = New<SerializedProbeSwappedLayout>();
        // The values of each object are its own, so bytes taken from a neighbour show at once:
        // object 3 must give 103 and -3.
        source->m_A = 100 + i;
        source->m_B = -i;
        ObjectSpec object;
        object.localID = i;
        object.byteStart = AppendData(spec.data, ObjectData(*source));
        object.byteSize = 8;
        spec.objects.push_back(object);
    }
    const std::string path = Write(BuildFile(spec).bytes, "converted.assets");
    // Forwards, backwards, and a mixed order that repeats an object, steps to a neighbour and
    // jumps from end to end.
    const std::vector<int64_t> orders[] = {
        {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
        {12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1},
        {4, 5, 5, 6, 1, 12, 1, 5, 3},
    };
    // 7168 holds all 96 bytes of data at once. 20 is no multiple of the 8-byte objects, so blocks
    // of that size cannot hold whole objects only.
    for (size_t blockSize : {(size_t)7168, (size_t)20})
    {
        for (const std::vector<int64_t>& order : orders)
        {
            // A new file for each order, so no block kept from an earlier order can help or
            // disturb.
            SerializedFile* file = nullptr;
            ASSERT_EQ(0, Open(path, &file, 0, 0, -1, blockSize));
            for (size_t step = 0; step < order.size(); ++step)
            {
                const int64_t id = order[step];
                // A new probe too, so no value can be left over from the step before.
                SerializedTransferProbe* probe = New<SerializedTransferProbe>();
                bool converted = false;
                LogCapture log;
                file->ReadObject(id, 1, false, nullptr, &converted, *probe);
                EXPECT_TRUE(converted);
                EXPECT_EQ(100 + id, probe->m_A) << blockSize << ", step " << step;
                EXPECT_EQ(-id, probe->m_B) << blockSize << ", step " << step;
                EXPECT_TRUE(log.entries.empty()) << blockSize << ", step " << step;
            }
        }
    }
}

TEST_F(SerializedFileTest, FilesWithoutTreesReadPlainlyWithoutComparing)
{
    SerializedFile* file = nullptr;
    ASSERT_EQ(0, OpenBytes(BuildFile(FixtureFile(17, 2, false)).bytes, &file));
    SerializedFixtureObject* object = New<SerializedFixtureObject>();
    bool converted = true;
    // Starts at a real tree, so the null below must be written by the read: a file without trees
    // has none to give.
    const TypeTree* tree = &FixtureTree();
    file->ReadObject(2, 1, false, &tree, &converted, *object);
    EXPECT_FALSE(converted);
    EXPECT_EQ(nullptr, tree);
    EXPECT_EQ(2, object->m_Value);
    // With no stored tree nothing was compared, and the type stays undecided rather than counting
    // as equal.
    EXPECT_EQ(SerializedType::kLayoutUnknown, file->GetTypes()[0].layoutState);
}

TEST_F(SerializedFileTest, ReadSizeOtherThanStoredIsReportedAndTheObjectKeepsWhatWasRead)
{
    FileSpec spec = FixtureFile(17, 1, false);
    spec.objects[0].byteSize = 12;
    // The data has to grow along with the claimed size. Otherwise the object would end beyond the
    // file and be refused at opening.
    spec.data.resize(12, 0);
    SerializedFile* file = nullptr;
    ASSERT_EQ(0, OpenBytes(BuildFile(spec).bytes, &file));
    SerializedFixtureObject* object = New<SerializedFixtureObject>();
    LogCapture log;
    file->ReadObject(1, 1, false, nullptr, nullptr, *object);
    ASSERT_EQ(1u, log.entries.size());
    EXPECT_EQ("Mismatched serialization in the builtin class 'SerializedFixtureObject'. (Read 8 bytes but expected 12 "
              "bytes)",
              log.entries[0].message);
    EXPECT_EQ(kLogTypeError, log.entries[0].logType);
    // The mismatch is found after the fields are read, so value and bool are both in place despite
    // the error.
    EXPECT_EQ(1, object->m_Value);
    EXPECT_TRUE(object->m_Enabled);
}

TEST_F(SerializedFileTest, DataShorterThanTheClassReadsZerosAfterTheCorruptionMessage)
{
    // Without trees the read is plain and follows the class's fields, whatever size the object
    // claims.
    FileSpec spec = FixtureFile(17, 2, false);
    spec.objects[0].byteSize = 4;  // the bool lies outside the object's range
    SerializedFile* file = nullptr;
    const std::string path = Write(BuildFile(spec).bytes);
    ASSERT_EQ(0, Open(path, &file));
    SerializedFixtureObject* object = New<SerializedFixtureObject>();
    // Set to true, as is the bool stored at byte 4, so false can come only from the read refusing
    // bytes past the object's 4.
    object->m_Enabled = true;
    LogCapture log;
    file->ReadObject(1, 1, false, nullptr, nullptr, *object);
    EXPECT_EQ(1, object->m_Value);
    EXPECT_FALSE(object->m_Enabled);
    // At least one message is asked for; how many times the reader repeats it is left open.
    EXPECT_GE(log.Count(serializetest::CorruptionMessage(PathToAbsolutePath(path.c_str()).c_str())), 1);
}

TEST_F(SerializedFileTest, ObjectsReadInAnyOrderGiveTheirOwnValuesWhateverWasReadBefore)
{
    // Object 5 claims 4 of its 8 bytes: its bool lies outside its range, in the block that
    // reading a neighbour leaves locked.
    FileSpec spec = FixtureFile(17, 12, false);
    // Index 4 is the object with local ID 5. Its data still has all 8 bytes, and the stored bool
    // is 1.
    spec.objects[4].byteSize = 4;
    const std::string path = Write(BuildFile(spec).bytes);
    // The same objects in the other byte order: the swapped read keeps its blocks alike.
    FileSpec swappedSpec = spec;
    // Changes the metadata only, as the object bytes are copied in unaltered. The loop below
    // therefore turns each number round; the bool is a single byte and needs nothing.
    swappedSpec.bigEndian = true;
    for (const ObjectSpec& object : swappedSpec.objects)
        std::reverse(swappedSpec.data.begin() + object.byteStart, swappedSpec.data.begin() + object.byteStart + 4);
    const std::string swappedPath = Write(BuildFile(swappedSpec).bytes, "swapped.assets");
    // The orders reach object 5 after either neighbour, after itself and after distant objects,
    // since what the previous read left behind is what could leak into it.
    const std::vector<int64_t> orders[] = {
        {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
        {12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1},
        {4, 5, 5, 6, 1, 12, 1, 5, 3},
        {6, 5, 4, 9, 2, 11, 7, 7},
    };
    for (const std::string& which : {path, swappedPath})
    {
        for (size_t blockSize : {(size_t)7168, (size_t)20})
        {
            // The message quotes the absolute path, so it is built for each of the two files.
            const std::string corruption = serializetest::CorruptionMessage(PathToAbsolutePath(which.c_str()).c_str());
            for (const std::vector<int64_t>& order : orders)
            {
                SerializedFile* file = nullptr;
                ASSERT_EQ(0, Open(which, &file, 0, 0, -1, blockSize));
                for (size_t step = 0; step < order.size(); ++step)
                {
                    const int64_t id = order[step];
                    SerializedFixtureObject* object = New<SerializedFixtureObject>();
                    // No stored value is -1, so a number that was not read cannot pass for a right
                    // one.
                    object->m_Value = -1;
                    // Objects with even IDs start as enabled, so their false has to come from the
                    // data.
                    object->m_Enabled = id != 5;
                    LogCapture log;
                    file->ReadObject(id, 1, false, nullptr, nullptr, *object);
                    EXPECT_EQ(id, object->m_Value) << which << ", " << blockSize << ", step " << step;
                    if (id == 5)
                    {
                        EXPECT_FALSE(object->m_Enabled) << which << ", " << blockSize << ", step " << step;
                        EXPECT_GE(log.Count(corruption), 1) << which << ", " << blockSize << ", step " << step;
                    }
                    else
                    {
                        EXPECT_EQ((id & 1) != 0, object->m_Enabled) << which << ", " << blockSize << ", step " << step;
                        // The short object's neighbours must read without a message, even right
                        // after the corruption was reported.
                        EXPECT_TRUE(log.entries.empty()) << which << ", " << blockSize << ", step " << step;
                    }
                }
            }
        }
    }
}

TEST_F(SerializedFileTest, ReferencesConvertThroughTheInstalledMapper)
{
    TypeTree tree(kMemTypeTree);
    TreeOf<SerializedTestRecord>(tree);
    SerializedTestRecord* source = New<SerializedTestRecord>();
    source->m_Count = 3;
    source->m_Scale = 1.5f;
    source->m_Label = "abc";
    source->m_Values.push_back(7);
    source->m_Values.push_back(8);
    source->m_Target = PPtr<Object>::FromInstanceID(2 * 1000 + 2 * 21);  // file 2, path 21
    source->m_Big = -5;
    TestReferenceMapper writeMapper;
    // The mapper turns 2042 into file 2, path 21, and that pair is what the bytes contain.
    const std::vector<uint8_t> data = ObjectData(*source, kNeedsInstanceIDRemapping, &writeMapper);
    // Left as created, so its target is null.
    SerializedTestRecord* nullTarget = New<SerializedTestRecord>();
    const std::vector<uint8_t> nullData = ObjectData(*nullTarget, kNeedsInstanceIDRemapping, &writeMapper);

    // The same bytes are read with stored trees and without, and references must convert alike in
    // both.
    for (bool trees : {true, false})
    {
        SCOPED_TRACE(trees);
        FileSpec spec;
        spec.typeTrees = trees;
        TypeSpec type;
        type.classID = SerializedTestRecord::kClassID;
        type.tree = &tree;
        spec.types.push_back(type);
        ObjectSpec a;
        a.localID = 1;
        a.byteStart = AppendData(spec.data, data);
        a.byteSize = (uint32_t)data.size();
        ObjectSpec b;
        b.localID = 2;
        b.byteStart = AppendData(spec.data, nullData);
        b.byteSize = (uint32_t)nullData.size();
        spec.objects = {a, b};
        SerializedFile* file = nullptr;
        ASSERT_EQ(0, OpenBytes(BuildFile(spec).bytes, &file));
        // New in each round, so its count starts at 0 and the checks on reads hold for both
        // rounds.
        TestReferenceMapper mapper;
        file->SetTransferUserData(&mapper);

        SerializedTestRecord* object = New<SerializedTestRecord>();
        LogCapture log;
        file->ReadObject(1, 1, false, nullptr, nullptr, *object);
        EXPECT_TRUE(log.entries.empty());
        EXPECT_EQ(3, object->m_Count);
        EXPECT_EQ(1.5f, object->m_Scale);
        EXPECT_STREQ("abc", object->m_Label.c_str());
        ASSERT_EQ(2u, object->m_Values.size());
        EXPECT_EQ(8, object->m_Values[1]);
        // File 2 and path 21 come back as 2 * 1000 + 21 * 2.
        EXPECT_EQ(2042, object->m_Target.GetInstanceID());
        EXPECT_EQ(-5, object->m_Big);
        // The record has one reference that is not null, and it is converted exactly once.
        EXPECT_EQ(1, mapper.reads);

        // A null reference is (0, 0): the mapper is not asked.
        object->m_Target = PPtr<Object>::FromInstanceID(8);
        file->ReadObject(2, 1, false, nullptr, nullptr, *object);
        // The target was set to 8 just before, so null has to be written by the read.
        EXPECT_EQ(kInstanceIDNone, object->m_Target.GetInstanceID());
        EXPECT_EQ(1, mapper.reads);
    }
}

// [SECTION] Life, resource images, file operations
TEST_F(SerializedFileTest, ReleaseDestroysAtZero)
{
    // Created without NewFile, because TearDown would release it a second time. A new file starts
    // with one reference.
    SerializedFile* file = MORVA_NEW(SerializedFile, kMemSerialization)(kMemSerialization);
    EXPECT_EQ(1, file->GetRefCount());
    file->Retain();
    EXPECT_EQ(2, file->GetRefCount());
    file->Release();
    EXPECT_EQ(1, file->GetRefCount());
    file->Release();  // destroyed; the sanitizer builds check nothing is left
}

TEST_F(SerializedFileTest, ResourceImagesAreOwnedByTheFileAndReachThePlainRead)
{
    TypeTree tree(kMemTypeTree);
    TreeOf<SerializedTransferProbe>(tree);
    FileSpec spec;
    TypeSpec type;
    type.classID = SerializedTransferProbe::kClassID;
    type.tree = &tree;
    spec.types.push_back(type);
    ObjectSpec object;
    object.localID = 1;
    object.byteSize = 8;
    spec.data.resize(8, 0);
    spec.objects.push_back(object);
    const std::string base = Write(BuildFile(spec).bytes, "images.assets");
    const std::vector<uint8_t> side = serializetest::PatternBytes(300);
    const std::string sidePath = Write(side, "images.assets.resG");
    // The side file's name is the whole base name with a dot and the extension added, so
    // images.assets keeps its own ending.
    EXPECT_EQ(sidePath, AppendPathExtension(base.c_str(), GetResourceImageExtension(kResourceImageResG)).c_str());

    ResourceImage* image = MORVA_NEW(ResourceImage, kMemResource)(sidePath.c_str());
    ASSERT_EQ(300u, image->GetSize());
    EXPECT_EQ(0, memcmp(side.data(), image->GetData(), 300));
    ResourceImageGroup group;
    group.images[kResourceImageResG] = image;
    // Initialized directly, since the fixture's Open passes an empty group of images.
    SerializedFile* file = NewFile();
    ASSERT_EQ(0, file->InitializeRead(base.c_str(), group, 7168, 2, 0));
    // From here on the file owns the image, and the test must not delete it.
    EXPECT_EQ(image, file->GetResourceImages().images[kResourceImageResG]);
    SerializedTransferProbe* probe = New<SerializedTransferProbe>();
    file->ReadObject(1, 1, false, nullptr, nullptr, *probe);
    // The probe asks its reader for this image during the read, so the pointer has travelled from
    // the file into the transfer.
    EXPECT_EQ(image, probe->seenImage);

    // Owned whatever the result: a refused file frees them too.
    ResourceImageGroup refused;
    refused.images[kResourceImageRes] = MORVA_NEW(ResourceImage, kMemResource)(sidePath.c_str());
    EXPECT_EQ(-1, NewFile()->InitializeRead((m_Directory / "absent").string().c_str(), refused, 7168, 2, 0));
}

TEST_F(SerializedFileTest, ResourceImageOfAMissingFileIsEmpty)
{
    ResourceImage* image = MORVA_NEW(ResourceImage, kMemResource)((m_Directory / "absent.resS").string().c_str());
    EXPECT_EQ(0u, image->GetSize());
    EXPECT_EQ(nullptr, image->GetData());
    // No file took this image over, so here the test has to delete it.
    MORVA_DELETE(image, kMemResource);
    EXPECT_STREQ("resG", GetResourceImageExtension(kResourceImageResG));
    EXPECT_STREQ("res", GetResourceImageExtension(kResourceImageRes));
    EXPECT_STREQ("resS", GetResourceImageExtension(kResourceImageResS));
}

// A plain TEST: these are string operations and need neither the fixture's directory nor its read
// manager.
TEST(SerializedFileOperations, AppendPathExtensionAddsADotUnlessTheExtensionIsEmpty)
{
    EXPECT_STREQ("data/level0.resS", AppendPathExtension("data/level0", "resS").c_str());
    // An extension already present is kept and the new one goes behind it.
    EXPECT_STREQ("a.assets.res", AppendPathExtension("a.assets", "res").c_str());
    EXPECT_STREQ("data/level0", AppendPathExtension("data/level0", "").c_str());
}

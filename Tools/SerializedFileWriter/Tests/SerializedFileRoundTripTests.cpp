// Writer and reader together: a file the writer makes is read by SerializedFile, and what
// the reader found, written again, is the same file byte for byte. Every format version
// 5 to 17, both byte orders, with trees and (from 13) without.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Core/Managers/AsyncReadManager.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Objects/Serialize/SerializedFile.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"
#include "Runtime/Objects/Tests/SerializedFileFixtures.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"
#include "Tools/SerializedFileWriter/Tests/WriterTestClasses.h"

namespace serialized_file_round_trip_tests
{

namespace
{
    // Local references come back as the instance IDs of the objects produced for them;
    // references into other files get one made-up ID per (file ID, path ID), remembered
    // so the writer can be told the targets.
    class RoundTripMapper : public PPtrReferenceMapper
    {
    public:
        // Used only for reading, so this direction yields null references. The writer brings its
        // own mapper when the objects are written again.
        void InstanceIDToFileReference(InstanceID, int32_t& fileID, int64_t& pathID) override
        {
            fileID = 0;
            pathID = 0;
        }
        // The same pair must give the same ID each time, or one target would be registered twice
        // with the second writer. A null reference has file ID 0 and path ID 0, which no local
        // object has, so it becomes kInstanceIDNone.
        InstanceID FileReferenceToInstanceID(int32_t fileID, int64_t pathID) override
        {
            if (fileID == 0)
            {
                auto local = localObjects.find(pathID);
                return local != localObjects.end() ? local->second : kInstanceIDNone;
            }
            auto it = external.find({fileID, pathID});
            if (it != external.end())
                return it->second;
            // The size is read before the insertion, so the IDs run 900000, 900002, 900004 and so
            // on.
            const InstanceID id = 900000 + 2 * (InstanceID)external.size();
            external[{fileID, pathID}] = id;
            return id;
        }

        // Must be filled before any object is read, since an ID missing here reads as a null
        // reference.
        std::map<int64_t, InstanceID> localObjects;
        std::map<std::pair<int32_t, int64_t>, InstanceID> external;
    };

    struct RoundTripCase
    {
        int32_t version;
        bool bigEndian;
        bool typeTrees;
    };

    // Versions 5 to 12 give two cases each and 13 to 17 give four, 36 in all. Trees cannot be left
    // out before 13, so those combinations are not listed.
    std::vector<RoundTripCase> AllCases()
    {
        std::vector<RoundTripCase> cases;
        for (int32_t version = 5; version <= 17; ++version)
        {
            for (bool bigEndian : {false, true})
            {
                cases.push_back({version, bigEndian, true});
                if (version >= 13)
                    cases.push_back({version, bigEndian, false});
            }
        }
        return cases;
    }

    class SerializedFileRoundTrip : public ::testing::TestWithParam<RoundTripCase>
    {
    protected:
        // The file system and the read manager are shared by the whole process: the first test
        // creates them and later ones find them running.
        void SetUp() override
        {
            if (GetFileSystem() == nullptr)
                CreateFileSystem();
            if (!AsyncReadManager::IsRunning())
                CreateAsyncReadManager();
            // The process ID keeps parallel test processes apart, and the serial number keeps
            // tests within one process apart.
            m_Path = (std::filesystem::temp_directory_path() /
                      ("morva_roundtrip_" + std::to_string(getpid()) + "_" + std::to_string(m_Serial++) + ".assets"))
                         .string();
        }
        void TearDown() override
        {
            // Runs after a failed assertion too, so each object made or produced during the test
            // has to be in m_Objects.
            for (Object* object : m_Objects)
                DeleteObjectInternal(object);
            // The read manager may still hold the file open from the reader, so it is closed
            // before it is removed.
            AsyncReadManager::CloseCachedFile(core::string(m_Path.c_str()));
            // With an error code, remove does not throw when the test stopped before the file was
            // written.
            std::error_code ignored;
            std::filesystem::remove(m_Path, ignored);
        }

        template<class T>
        T* Make()
        {
            T* object = CreateTestObject<T>();
            m_Objects.push_back(object);
            return object;
        }

        std::string m_Path;
        std::vector<Object*> m_Objects;
        static inline int m_Serial = 0;
    };
}

// Writes five objects, reads them into fresh ones and writes those with a second writer that is
// told only what the reader reported. Equal bytes then show that the reader recovered everything
// the file stores.
TEST_P(SerializedFileRoundTrip, ReadObjectsWriteBackToTheSourceBytes)
{
    const RoundTripCase& c = GetParam();
    const SerializedFileFormat format{c.version, c.bigEndian, c.typeTrees};

    // [SECTION] The source: every field kind, references inside and out, a script type.
    SerializedFileWriter source;
    const int file = source.AddFile("roundtrip.assets", format);
    const uint32_t otherGuid[4] = {5, 6, 7, 8};
    // The first external of the file, so references to it are stored with file ID 1.
    const int other = source.AddExternalFile(file, "other.assets", otherGuid, 3);
    ASSERT_GE(other, 0);

    WriterTestValues* values = Make<WriterTestValues>();
    values->m_Int = -123456;
    values->m_Float = 0.25f;
    values->m_Flag = true;
    values->m_Short = -3;
    // Needs more than 32 bits, so a value cut to half its width would be noticed.
    values->m_Long = 0x123456789ALL;
    values->m_Double = -2.5;
    values->m_Text = "round trip";
    for (int i = 0; i < 4; ++i)
        values->m_Numbers.push_back(i * i - 5);
    values->m_Points.push_back(WriterTestPoint{7, 1});
    values->m_Points.push_back(WriterTestPoint{0xFFFF, 2});
    WriterTestBlob* blob = Make<WriterTestBlob>();
    // The length is not a multiple of 4 or 8, so alignment after the bytes matters. The values run
    // from 0 to 204 and fit a byte.
    for (int i = 0; i < 13; ++i)
        blob->m_Bytes.push_back((uint8_t)(i * 17));
    blob->m_Stream.offset = 32;
    blob->m_Stream.size = 100;
    blob->m_Stream.path = "roundtrip.assets.resS";
    WriterTestLink* inside = Make<WriterTestLink>();
    inside->m_Count = 2;
    WriterTestLink* outside = Make<WriterTestLink>();
    outside->m_Count = 0xFFFFFFFFu;
    SerializedFixtureObject* fixture = Make<SerializedFixtureObject>();
    fixture->m_Value = 42;
    fixture->m_Enabled = true;

    // No object is made for this ID. The writer looks references up in its table, so registering
    // the target is enough.
    const InstanceID externalTarget = 777770;
    ASSERT_TRUE(source.AddReferenceTarget(other, externalTarget, 55));
    // This object and the link refer to each other, so whichever is read first meets a reference
    // to an object not yet read.
    values->m_Reference = PPtr<Object>(inside);
    inside->m_Target = PPtr<Object>(values);
    outside->m_Target = PPtr<Object>::FromInstanceID(externalTarget);
    ASSERT_TRUE(source.AddObject(file, *values, 1));
    ASSERT_TRUE(source.AddObject(file, *blob, 2));
    ASSERT_TRUE(source.AddObject(file, *inside, 3));
    // 2^40 fits only the 64-bit IDs of version 14 and later; older versions get 2^20. It is added
    // before ID 6 yet sorts after it, so the order of the object table differs from the order of
    // the calls.
    ASSERT_TRUE(source.AddObject(file, *outside, 1LL << (c.version >= 14 ? 40 : 20)));
    ASSERT_TRUE(source.AddObject(file, *fixture, 6));
    // Gives the link with local ID 3 a script in the other file. Versions before 11 store no
    // script types, so there it has no effect on the bytes.
    ASSERT_TRUE(source.SetObjectScript(file, 3, other, 91));
    const uint32_t hash[4] = {1, 0, 0, 0xABCDEF};
    source.SetOldTypeHash(TypeOf<WriterTestBlob>(), hash);

    SerializedFileImage image;
    ASSERT_TRUE(source.WriteToMemory(file, image));
    {
        std::ofstream out(m_Path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(image.bytes.data()), (std::streamsize)image.bytes.size());
    }

    // [SECTION] The reader
    SerializedFile* read = MORVA_NEW(SerializedFile, kMemSerialization)(kMemSerialization);
    RoundTripMapper mapper;
    read->SetTransferUserData(&mapper);
    ASSERT_EQ(0, read->InitializeRead(m_Path.c_str(), ResourceImageGroup(), 7168, 2, 0));
    EXPECT_EQ(c.bigEndian, read->IsSwapped());
    EXPECT_EQ(c.version < 13 || c.typeTrees, read->HasTypeTrees());

    // Produce every object first, so references within the file resolve to them.
    std::vector<Object*> produced;
    // Objects come in local ID order: values, blob, the inner link, the fixture and the outer
    // link. The indices into produced below rely on this.
    for (const SerializedObjectInfo& info : read->GetObjects())
    {
        const TypeRecord* type = read->GetClassOfObject(info.localID);
        ASSERT_NE(nullptr, type);
        Object* object = Object::CreateInstanceOfType(type, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault);
        ASSERT_NE(nullptr, object);
        m_Objects.push_back(object);
        produced.push_back(object);
        mapper.localObjects[info.localID] = object->GetInstanceID();
    }
    // A second pass, because the mapper needs the instance IDs of all objects before the first
    // reference is read.
    for (size_t i = 0; i < produced.size(); ++i)
    {
        bool converted = true;
        read->ReadObject(read->GetObjects()[i].localID, 1, false, nullptr, &converted, *produced[i]);
        EXPECT_FALSE(converted);  // the classes' own trees
    }

    // [SECTION] Written again from what the reader found
    SerializedFileWriter again;
    // Byte order and trees are taken from the reader, not from the test case, so a wrong report
    // would change the second file.
    const int rewritten = again.AddFile("roundtrip.assets", {c.version, read->IsSwapped(), read->HasTypeTrees()});
    std::vector<int> externals;
    // Added in the reader's order, so that each external gets its old file ID: externals[n] holds
    // the writer's index for file ID n + 1.
    for (size_t n = 0; n < read->GetExternals().size(); ++n)
    {
        const FileIdentifier& e = read->GetExternals()[n];
        externals.push_back(again.AddExternalFile(rewritten, e.path.c_str(), e.guid, e.type));
    }
    for (size_t i = 0; i < produced.size(); ++i)
        ASSERT_TRUE(again.AddObject(rewritten, *produced[i], read->GetObjects()[i].localID));
    // The made-up IDs now sit in the objects' references. Registering each one lets the second
    // writer turn it back into its pair; file ID 1 is externals[0].
    for (const auto& [key, instanceID] : mapper.external)
        ASSERT_TRUE(again.AddReferenceTarget(externals[(size_t)key.first - 1], instanceID, key.second));
    for (const SerializedObjectInfo& info : read->GetObjects())
    {
        ScriptTypeReference script;
        ASSERT_TRUE(read->GetProduceData(info.localID, nullptr, &script, nullptr));
        // A negative index means that the object has no script. 0 means the file itself, and
        // higher ones are externals counted from 1.
        if (script.fileIndex >= 0)
            again.SetObjectScript(rewritten, info.localID,
                                  script.fileIndex == 0 ? rewritten : externals[(size_t)script.fileIndex - 1],
                                  script.localID);
    }
    for (const SerializedType& type : read->GetTypes())
    {
        // A type without a hash is written as zeros anyway, so only hashes with a bit set need
        // passing on.
        if ((type.oldTypeHash[0] | type.oldTypeHash[1] | type.oldTypeHash[2] | type.oldTypeHash[3]) != 0)
            again.SetOldTypeHash(type.type, type.oldTypeHash);
    }
    SerializedFileImage second;
    ASSERT_TRUE(again.WriteToMemory(rewritten, second));
    read->Release();

    // Sizes are compared first, so that the loop cannot run past the end of the second image.
    ASSERT_EQ(image.bytes.size(), second.bytes.size());
    for (size_t i = 0; i < image.bytes.size(); ++i)
        ASSERT_EQ(image.bytes[i], second.bytes[i]) << "first difference at byte " << i;

    // What the objects hold, spot-checked.
    WriterTestValues* readValues = static_cast<WriterTestValues*>(produced[0]);
    EXPECT_STREQ("round trip", readValues->m_Text.c_str());
    EXPECT_EQ(0x123456789ALL, readValues->m_Long);
    ASSERT_EQ(2u, readValues->m_Points.size());
    EXPECT_EQ(0xFFFF, readValues->m_Points[1].x);
    // Index 2 is the inner link. The reference must lead to the newly produced object, not to the
    // one the source was written from.
    EXPECT_EQ(produced[2]->GetInstanceID(), readValues->m_Reference.GetInstanceID());
    // Index 4 is the outer link, last because of its large local ID.
    EXPECT_EQ(0xFFFFFFFFu, static_cast<WriterTestLink*>(produced[4])->m_Count);
}

INSTANTIATE_TEST_SUITE_P(AllFormats, SerializedFileRoundTrip, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<RoundTripCase>& info) {
                             // Names each case by its settings, for example V13BigEndianNoTrees.
                             // Test names must be unique, and every combination gives a different
                             // one.
                             return "V" + std::to_string(info.param.version) + (info.param.bigEndian ? "BigEndian" : "") +
                                    (info.param.typeTrees ? "" : "NoTrees");
                         });

}  // namespace serialized_file_round_trip_tests

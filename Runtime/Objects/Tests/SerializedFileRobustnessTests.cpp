// Malformed files: every format version, cut at every metadata field, with inflated counts
// and indices, and with seeded random damage. Each must be refused or load cleanly, and a
// clean load must read every object without fault (the sanitizer builds run these too).
#include <gtest/gtest.h>

#include <random>

#include "Runtime/Objects/Tests/SerializedFileTestSupport.h"

namespace serialized_file_robustness_tests
{

using namespace sftest;
using serializetest::LogCapture;

namespace
{
    // The corpus: the hand-assembled files and, for every version, a file with several
    // classes, strings, arrays, references, script types and externals.
    struct CorpusFile
    {
        std::string name;
        BuiltFile file;  // marks are empty for the fixtures
    };

    template<size_t N>
    BuiltFile FromFixture(const uint8_t (&bytes)[N])
    {
        BuiltFile file;
        file.bytes.assign(bytes, bytes + N);
        return file;
    }

    class Corpus
    {
    public:
        Corpus()
        {
            TreeOf<SerializedFixtureObject>(m_FixtureTree);
            TreeOf<SerializedTestRecord>(m_RecordTree);
            TreeOf<SerializedTransferProbe>(m_ProbeTree);
        }

        std::vector<CorpusFile> Make()
        {
            std::vector<CorpusFile> files;
            files.push_back({"fixture v17", FromFixture(kSerializedFixtureV17)});
            files.push_back({"fixture v17 big-endian", FromFixture(kSerializedFixtureV17BigEndian)});
            files.push_back({"fixture v15", FromFixture(kSerializedFixtureV15)});
            files.push_back({"fixture v9", FromFixture(kSerializedFixtureV9)});
            files.push_back({"fixture v3", FromFixture(kSerializedFixtureV3)});
            for (uint32_t version = 2; version <= 17; ++version)
            {
                files.push_back({"v" + std::to_string(version), BuildFile(MixedFile(version, true))});
                if (version >= 13)
                    files.push_back({"v" + std::to_string(version) + " without trees", BuildFile(MixedFile(version, false))});
            }
            return files;
        }

    private:
        FileSpec MixedFile(uint32_t version, bool trees)
        {
            FileSpec spec;
            spec.version = version;
            spec.typeTrees = trees;
            const int32_t classes[] = {SerializedFixtureObject::kClassID, SerializedTestRecord::kClassID,
                                       SerializedTransferProbe::kClassID};
            const TypeTree* classTrees[] = {&m_FixtureTree, &m_RecordTree, &m_ProbeTree};
            for (int i = 0; i < 3; ++i)
            {
                TypeSpec type;
                type.classID = classes[i];
                type.tree = classTrees[i];
                type.oldTypeHash[0] = (uint32_t)i + 1;
                if (version >= 17 && i == 2)
                    type.scriptTypeIndex = 1;
                spec.types.push_back(type);
            }
            if (version >= 11)
                spec.scripts = {{0, 3}, {1, 44}};
            ExternalSpec external{"sharedassets0.assets"};
            external.guid[1] = 9;
            spec.externals.push_back(external);
            spec.externals.push_back(ExternalSpec{"library/morva default resources"});

            SerializedFixtureObject* fixture = NewObject<SerializedFixtureObject>();
            fixture->m_Value = 5;
            SerializedTestRecord* record = NewObject<SerializedTestRecord>();
            record->m_Count = 2;
            record->m_Label = "a label";
            for (int v = 0; v < 5; ++v)
                record->m_Values.push_back(v * 3);
            record->m_Target = PPtr<Object>::FromInstanceID(1000 + 2 * 7);
            SerializedTransferProbe* probe = NewObject<SerializedTransferProbe>();
            probe->m_A = 1;
            probe->m_B = 2;
            TestReferenceMapper mapper;
            const std::vector<uint8_t> data[] = {FixtureObjectData(5, true), ObjectData(*record, kNeedsInstanceIDRemapping, &mapper),
                                                 ObjectData(*probe)};
            DeleteObject(fixture);
            DeleteObject(record);
            DeleteObject(probe);

            for (int i = 0; i < 6; ++i)
            {
                const int kind = i % 3;
                // Version 3 trees carry no alignment flags: data with aligned strings does
                // not fit them.
                if (version == 3 && kind == 1)
                    continue;
                ObjectSpec object;
                object.localID = 10 + i * 3;
                object.byteStart = AppendData(spec.data, data[kind]);
                object.byteSize = (uint32_t)data[kind].size();
                object.typeField = version >= 16 ? (uint32_t)kind : (uint32_t)classes[kind];
                object.classID = (int16_t)classes[kind];
                if (version >= 11 && version <= 16 && kind == 2)
                    object.scriptTypeIndex = 1;
                spec.objects.push_back(object);
            }
            return spec;
        }

        TypeTree m_FixtureTree{kMemTypeTree};
        TypeTree m_RecordTree{kMemTypeTree};
        TypeTree m_ProbeTree{kMemTypeTree};
    };

    class SerializedFileRobustness : public SerializedFileTest
    {
    protected:
        // Opens the bytes; on success reads every object whose class can be made. Answers
        // the result.
        int OpenAndReadAll(const std::vector<uint8_t>& bytes)
        {
            const std::string path = Write(bytes, "case" + std::to_string(m_Counter++) + ".assets");
            SerializedFile* file = MORVA_NEW(SerializedFile, kMemSerialization)(kMemSerialization);
            TestReferenceMapper mapper;
            file->SetTransferUserData(&mapper);
            const int result = file->InitializeRead(path.c_str(), ResourceImageGroup(), 256, 2, 0);
            if (result == 0)
            {
                for (const SerializedObjectInfo& info : file->GetObjects())
                {
                    const TypeRecord* type = file->GetClassOfObject(info.localID);
                    if (type == nullptr || type->factory == nullptr)
                        continue;
                    Object* object = Object::CreateInstanceOfType(type, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault);
                    const TypeTree* tree = nullptr;
                    bool converted = false;
                    file->ReadObject(info.localID, 1, false, &tree, &converted, *object);
                    DeleteObject(object);
                }
            }
            file->Release();
            AsyncReadManager::CloseCachedFile(core::string(path.c_str()));
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
            return result;
        }

        int m_Counter = 0;
    };

    bool IsRefusedOrClean(int result) { return result == 0 || result == -1 || result == 1; }
}

TEST_F(SerializedFileRobustness, CorpusLoadsIntact)
{
    Corpus corpus;
    for (const CorpusFile& c : corpus.Make())
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        EXPECT_EQ(0, OpenAndReadAll(c.file.bytes));
        EXPECT_TRUE(log.entries.empty()) << log.entries[0].message;
    }
}

TEST_F(SerializedFileRobustness, MetadataCutAtEveryFieldIsRefused)
{
    Corpus corpus;
    LogCapture log;
    for (const CorpusFile& c : corpus.Make())
    {
        if (c.file.marks.empty())
            continue;
        SCOPED_TRACE(c.name);
        for (const FieldMark& mark : c.file.marks)
        {
            SCOPED_TRACE(mark.what);
            // The block ends where the field begins (and, a second time, inside it).
            for (size_t cut : {mark.offset, mark.offset + mark.size / 2})
            {
                if (cut == mark.offset + mark.size)
                    continue;
                BuiltFile cutFile = c.file;
                const size_t length = cut - c.file.metadataStart;
                if (c.file.version >= 9)
                    cutFile.SetHeaderWord(0, (uint32_t)length);
                else
                {
                    // The block ends the file: drop its tail and shrink both sizes.
                    cutFile.bytes.resize(cut);
                    cutFile.SetHeaderWord(0, (uint32_t)length + 1);
                    cutFile.SetHeaderWord(4, (uint32_t)cut);
                }
                EXPECT_EQ(-1, OpenAndReadAll(cutFile.bytes));
            }
            // The file itself cut there: shorter than its header says.
            BuiltFile truncated = c.file;
            truncated.bytes.resize(mark.offset);
            EXPECT_EQ(-1, OpenAndReadAll(truncated.bytes));
        }
    }
}

TEST_F(SerializedFileRobustness, InflatedCountsAndIndicesAreRefusedOrLoadCleanly)
{
    Corpus corpus;
    LogCapture log;
    for (const CorpusFile& c : corpus.Make())
    {
        if (c.file.marks.empty())
            continue;
        SCOPED_TRACE(c.name);
        const bool bigEndian = c.file.bytes.size() > 16 && c.file.version >= 9 && c.file.bytes[16] == 1;
        for (const FieldMark& mark : c.file.marks)
        {
            if (mark.kind != kFieldCount && mark.kind != kFieldIndex)
                continue;
            SCOPED_TRACE(mark.what);
            int64_t stored = 0;
            memcpy(&stored, &c.file.bytes[mark.offset], mark.size);
            const int64_t values[] = {stored + 1, stored + 2, stored - 1, -2, 0x7F, 0x7FFF, 0xFFFF, 0x7FFFFFFF, 0x10000000};
            for (int64_t value : values)
            {
                BuiltFile changed = c.file;
                ByteWriter field(bigEndian);
                if (mark.size == 1)
                    field.U8((uint8_t)value);
                else if (mark.size == 2)
                    field.I16((int16_t)value);
                else if (mark.size == 4)
                    field.I32((int32_t)value);
                else
                    field.I64(value);
                memcpy(&changed.bytes[mark.offset], field.bytes.data(), mark.size);
                const int result = OpenAndReadAll(changed.bytes);
                EXPECT_TRUE(IsRefusedOrClean(result)) << result;
                // A count beyond what the block holds is always refused.
                if (mark.kind == kFieldCount && mark.what.rfind("tree", 0) != 0 && value >= 0x10000000)
                {
                    EXPECT_EQ(-1, result);
                }
            }
        }
    }
}

TEST_F(SerializedFileRobustness, SeededDamageIsRefusedOrLoadsCleanly)
{
    Corpus corpus;
    LogCapture log;
    std::mt19937 random(20240611);
    int loaded = 0, refused = 0;
    for (const CorpusFile& c : corpus.Make())
    {
        SCOPED_TRACE(c.name);
        const size_t size = c.file.bytes.size();
        for (int iteration = 0; iteration < 120; ++iteration)
        {
            std::vector<uint8_t> damaged = c.file.bytes;
            const int kind = iteration % 4;
            if (kind == 0)
            {
                // Bit flips anywhere.
                for (int flips = 1 + (int)(random() % 4); flips > 0; --flips)
                    damaged[random() % size] ^= (uint8_t)(1u << (random() % 8));
            }
            else if (kind == 1 && !c.file.marks.empty())
            {
                // A random byte inside the metadata, where most decisions are made.
                const size_t at = c.file.metadataStart + random() % c.file.metadataSize;
                damaged[at] = (uint8_t)random();
            }
            else if (kind == 2)
            {
                // A whole word of random bits at a random 4-aligned place.
                const size_t at = (random() % (size / 4)) * 4;
                const uint32_t word = (uint32_t)random();
                memcpy(&damaged[at], &word, 4);
            }
            else
            {
                // Truncation anywhere, with the header's sizes kept.
                damaged.resize(random() % size);
            }
            const int result = OpenAndReadAll(damaged);
            ASSERT_TRUE(IsRefusedOrClean(result)) << "iteration " << iteration << " result " << result;
            (result == 0 ? loaded : refused) += 1;
        }
    }
    // Both outcomes occur: damage in object data loads, damage in structure is refused.
    EXPECT_GT(loaded, 0);
    EXPECT_GT(refused, 0);
}

}  // namespace serialized_file_robustness_tests

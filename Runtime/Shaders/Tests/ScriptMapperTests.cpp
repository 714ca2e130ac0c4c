// The shader name registry: its stored form under the instruction flag, the reverse index,
// and lookups by name with the alternative names.
#include <gtest/gtest.h>

#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Tests/ShaderFormTestSupport.h"

namespace script_mapper_tests
{

using namespace ShaderFormTest;

namespace
{
    // Each test builds its objects through Make, and the fixture owns them until TearDown, so a
    // test body must not delete what Make returned.
    class ScriptMapperTest : public ::testing::Test
    {
    protected:
        // GoogleTest calls this even when an ASSERT has ended the test body early, so the objects
        // are released on that path too. They go in the order in which they were made.
        void TearDown() override
        {
            for (Object* o : m_Objects)
                DeleteObjectInternal(o);
        }
        // The instance ID is assigned before the object is handed out, because the tests build
        // PPtr keys and expected bytes from it.
        template<class T>
        T* Make()
        {
            T* object = MORVA_NEW(T, kMemShader)(kMemShader, kCreateObjectDefault);
            object->AssignNewInstanceID();
            m_Objects.push_back(object);
            return object;
        }
        // Copies the bytes into a std::vector so that EXPECT_EQ can compare them with a literal
        // list or with a ByteBuilder's bytes.
        std::vector<uint8_t> WriteMapper(ScriptMapper& mapper, uint32_t flags = kNoTransferFlags)
        {
            dynamic_array<uint8_t> bytes(kMemTest);
            WriteObjectToMemory(mapper, bytes, flags);
            return std::vector<uint8_t>(bytes.begin(), bytes.end());
        }
        std::vector<Object*> m_Objects;
    };
}

TEST_F(ScriptMapperTest, TheTableIsLeftOutOnlyUnderFlagTwoWithoutPreloading)
{
    ScriptMapper* mapper = Make<ScriptMapper>();
    // The first four bytes are the 32-bit entry count, 0, and the fifth is the preload flag.
    EXPECT_EQ(WriteMapper(*mapper), (std::vector<uint8_t>{0, 0, 0, 0, 0})) << "an empty table and the flag";
    Shader* shader = Make<Shader>();
    mapper->GetShaders().Add(PPtr<Shader>(shader), "Sm/One");
    // The table now has one entry, yet the output is the single flag byte 0: with this flag set
    // and preloading off, not even the count is written.
    EXPECT_EQ(WriteMapper(*mapper, ScriptMapper::kTableOnlyWhenPreloadingFlag), std::vector<uint8_t>{0});
    ByteBuilder table;
    table.U32(1).Ref(shader->GetInstanceID()).Text("Sm/One").Byte(0);
    EXPECT_EQ(WriteMapper(*mapper), table.bytes);
    mapper->SetPreloadShaders(true);
    // The preload flag comes after the table, so changing the last byte from 0 to 1 gives the full
    // expected form with preloading on.
    table.bytes.back() = 1;
    EXPECT_EQ(WriteMapper(*mapper, ScriptMapper::kTableOnlyWhenPreloadingFlag), table.bytes);

    // Reading under the flag with preloading off reads the flag byte alone.
    ScriptMapper* reader = Make<ScriptMapper>();
    // The byte read turns preloading on, yet the read succeeds with no table behind it. The choice
    // follows the value the reader held beforehand, not the one in the stream.
    ASSERT_TRUE(ReadObjectFromMemory(*reader, ToArray({1}), ScriptMapper::kTableOnlyWhenPreloadingFlag));
    EXPECT_TRUE(reader->GetPreloadShaders());
    EXPECT_TRUE(reader->GetShaders().m_ObjectToName.empty());
}

TEST_F(ScriptMapperTest, AHandAssembledTableReadsWithItsFirstNamesAndIndex)
{
    // Instance IDs as stored (no remapping flag): 30 twice, 20 and 10 under one name.
    ByteBuilder b;
    // Four stored entries give three objects, since 30 keeps its first name, "Sm/First". Storing
    // 20 ahead of 10 lets the index checks tell ID order from stored order.
    b.U32(4).Ref(30).Text("Sm/First").Ref(30).Text("Sm/Second").Ref(20).Text("Sm/Same").Ref(10).Text("Sm/Same");
    b.Byte(1);
    ScriptMapper* mapper = Make<ScriptMapper>();
    // An entry from before the read must disappear: the size expected below is 3, not 4.
    mapper->GetShaders().Add(PPtr<Shader>(), "Sm/Stale");
    ASSERT_TRUE(ReadObjectFromMemory(*mapper, ToArray(b.bytes)));
    const NameToObjectMap& map = mapper->GetShaders();
    ASSERT_EQ(map.m_ObjectToName.size(), 3u);
    PPtr<Shader> thirty;
    thirty.SetInstanceID(30);
    EXPECT_EQ(map.m_ObjectToName.at(thirty), core::string("Sm/First"));
    auto same = map.m_NameToObject.equal_range(core::string("Sm/Same"));
    // The count is asserted because the next two lines dereference both entries. They come out as
    // 10 then 20, the reverse of how they were stored.
    ASSERT_EQ(std::distance(same.first, same.second), 2);
    EXPECT_EQ(same.first->second.GetInstanceID(), 10);
    EXPECT_EQ(std::next(same.first)->second.GetInstanceID(), 20);
    EXPECT_TRUE(mapper->GetPreloadShaders());

    // The swapped read of the same table in the other byte order agrees.
    ByteBuilder big;
    // Set before anything is appended, so that the count and the reference are both built in the
    // other byte order. The final true passed to the read asks for the matching swap.
    big.big = true;
    big.U32(1).Ref(30).Text("Sm/First").Byte(0);
    ScriptMapper* swapped = Make<ScriptMapper>();
    ASSERT_TRUE(ReadObjectFromMemory(*swapped, ToArray(big.bytes), kNoTransferFlags, nullptr, true));
    EXPECT_EQ(swapped->GetShaders().m_ObjectToName.at(thirty), core::string("Sm/First"));
}

TEST_F(ScriptMapperTest, RemappingMovesAKeyWithItsName)
{
    ScriptMapper* mapper = Make<ScriptMapper>();
    PPtr<Shader> a, b;
    a.SetInstanceID(5);
    b.SetInstanceID(7);
    mapper->GetShaders().Add(a, "Sm/A");
    mapper->GetShaders().Add(b, "Sm/B");
    struct Swap : GenerateIDFunctor
    {
        // Turns 5 into 9 and leaves other IDs alone. Since 9 is above 7, the entry for "Sm/A" has
        // to move from before "Sm/B" to after it, which the rbegin checks look for.
        InstanceID GenerateInstanceID(InstanceID id, uint32_t) override { return id == 5 ? 9 : id; }
    } functor;
    RemapPPtrTransfer remap(kNoTransferFlags, true, &functor);
    mapper->TransferRemapPPtr(remap);
    const NameToObjectMap& map = mapper->GetShaders();
    ASSERT_EQ(map.m_ObjectToName.size(), 2u);
    EXPECT_EQ(map.m_ObjectToName.rbegin()->first.GetInstanceID(), 9);
    EXPECT_EQ(map.m_ObjectToName.rbegin()->second, core::string("Sm/A"));
    // The reverse index has to follow the remap as well, or a lookup by name would still give 5.
    EXPECT_EQ(map.m_NameToObject.find(core::string("Sm/A"))->second.GetInstanceID(), 9);
}

TEST_F(ScriptMapperTest, FindShaderUsesExactNamesThenTheAlternatives)
{
    ScriptMapper* mapper = Make<ScriptMapper>();
    Shader* diffuse = Make<Shader>();
    mapper->GetShaders().Add(PPtr<Shader>(diffuse), "Legacy Shaders/Diffuse");
    EXPECT_EQ(mapper->FindShader("Legacy Shaders/Diffuse"), diffuse);
    // No entry is called "Diffuse", so this succeeds through the alternative, "Legacy
    // Shaders/Diffuse". The next calls show that a leading space is tolerated while a difference
    // in case is not.
    EXPECT_EQ(mapper->FindShader("Diffuse"), diffuse);
    EXPECT_EQ(mapper->FindShader(" Diffuse"), diffuse);
    EXPECT_EQ(mapper->FindShader("diffuse"), nullptr);
    EXPECT_EQ(mapper->FindShader("Nothing/Here"), nullptr);
    EXPECT_STREQ(GetAlternativeShaderName("Diffuse Fast"), "Legacy Shaders/Diffuse Fast");
    EXPECT_STREQ(GetAlternativeShaderName("Hidden/TerrainEngine/Splatmap/Lightmap-AddPass"),
                 "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass");
    // A new name has no alternative of its own, so the answer is null rather than the same name
    // again.
    EXPECT_EQ(GetAlternativeShaderName("Legacy Shaders/Diffuse"), nullptr);
}

TEST_F(ScriptMapperTest, OfEqualNamesTheLaterWinsUnlessHiddenAndUnsaved)
{
    ScriptMapper* mapper = Make<ScriptMapper>();
    Shader* first = Make<Shader>();
    Shader* second = Make<Shader>();
    NameToObjectMap& map = mapper->GetShaders();
    PPtr<Shader> gone;
    // Added last and with an ID above second's, this entry comes later by either measure, so the
    // lookup has to pass over it to reach second.
    gone.SetInstanceID(second->GetInstanceID() + 1000);  // nothing loads under it
    map.Add(PPtr<Shader>(first), "Sm/Twin");
    map.Add(PPtr<Shader>(second), "Sm/Twin");
    map.Add(gone, "Sm/Twin");
    EXPECT_EQ(mapper->FindShaderInMap("Sm/Twin"), second) << "the unloadable entry is skipped";
    second->SetHideFlags(61);
    EXPECT_EQ(mapper->FindShaderInMap("Sm/Twin"), first);
    // The bit set in 1 is also set in 61, so that bit alone does not make a shader give way to its
    // twin.
    second->SetHideFlags(1);
    EXPECT_EQ(mapper->FindShaderInMap("Sm/Twin"), second);

    // second is already a key under "Sm/Twin", so the map is emptied before it is added under
    // another name. Clearing this map directly leaves the reverse index behind, hence the rebuild.
    map.m_ObjectToName.clear();
    map.RebuildNameIndex();
    map.Add(PPtr<Shader>(second), "Sm/Alone");
    second->SetHideFlags(61);
    EXPECT_EQ(mapper->FindShaderInMap("Sm/Alone"), second) << "alone it still counts";
}

TEST_F(ScriptMapperTest, ItFillsSlotFour)
{
    EXPECT_STREQ(GetGameManagerSlotClassName(kScriptMapperSlot), "ScriptMapper");
    const TypeRecord* type = ::TypeOf<ScriptMapper>();
    EXPECT_EQ(type->classID, 94);
    EXPECT_NE(type->factory, nullptr);
    ScriptMapper* mapper = Make<ScriptMapper>();
    // The slot is shared by the whole process and TearDown deletes the mapper, so the previous
    // manager is put back before the test ends. The check in between is an EXPECT, so a failure
    // there still reaches the restore.
    GameManager* saved = GetGameManagerIfExists(kScriptMapperSlot);
    SetGameManager(kScriptMapperSlot, mapper);
    EXPECT_EQ(GetScriptMapper(), mapper);
    SetGameManager(kScriptMapperSlot, saved);
}

}  // namespace script_mapper_tests

// Interned shader property names: user ids, the tagged built-in ids and names read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Base/ShaderKeywords.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/ShaderStaticState.h"
#include "Runtime/Shaders/ShaderSystem.h"

namespace fast_property_name_tests
{

TEST(FastPropertyName, TheSameNameGivesTheSameIdAndReadsBack)
{
    FastPropertyName a, b;
    a.Init("_FastNameMain");
    b.Init("_FastNameMain");
    EXPECT_EQ(a, b);
    EXPECT_TRUE(a.IsValid());
    EXPECT_FALSE(a.IsBuiltin());
    EXPECT_GT(a.index, 0) << "user ids count from 0, which the empty name owns";
    EXPECT_STREQ(a.GetName(), "_FastNameMain");

    FastPropertyName other;
    other.Init("_FastNameOther");
    EXPECT_NE(other, a);
    // Init and PropertyNameToIndex share one table, so an id obtained through either can be
    // compared with the other. The empty string is a registered name with id 0 and differs from
    // the uninitialised -1.
    EXPECT_EQ(PropertyNameToIndex("_FastNameOther"), other.index);
    EXPECT_EQ(PropertyNameToIndex(""), 0);
}

TEST(FastPropertyName, NotInitialisedReadsNoninit)
{
    FastPropertyName none;
    EXPECT_EQ(none.index, -1);
    EXPECT_FALSE(none.IsValid());
    EXPECT_STREQ(none.GetName(), "<noninit>");
    FastPropertyName named;
    // The placeholder text that GetName returns for an unset name leads back to -1 and not to a
    // new user id, so writing out an unset name and reading it in again leaves it unset. A null
    // pointer gives -1 as well.
    named.Init("<noninit>");
    EXPECT_EQ(named.index, -1);
    named.Init(nullptr);
    EXPECT_EQ(named.index, -1);
    EXPECT_STREQ(FastPropertyName(0x3FFFFFF0).GetName(), "<noninit>") << "a user id nothing was registered under";
}

namespace
{
    // One built-in name with the two parts its id is made of: the tag for the kind of table and
    // the position within that table.
    struct BuiltinCase
    {
        const char* name;
        uint32_t tag;
        int index;
    };

    // The positions are written as plain numbers, so an entry moved in a built-in table makes a
    // case fail even if names and enumerators were moved together.
    const BuiltinCase kBuiltins[] = {
        {"_Time", FastPropertyName::kBuiltinVectorTag, 73},
        {"morva_LightColor", FastPropertyName::kBuiltinVectorTag, 0},
        {"glstate_light1_diffuse", FastPropertyName::kBuiltinVectorTag, 1},
        {"morva_MatrixVP", FastPropertyName::kBuiltinMatrixTag, 3},
        {"_World2Shadow2", FastPropertyName::kBuiltinMatrixTag, 8},
        {"white", FastPropertyName::kBuiltinTextureTag, 0},
        {"morva_SpecCube1", FastPropertyName::kBuiltinTextureTag, 21},
    };
}

class FastPropertyNameBuiltin : public ::testing::TestWithParam<BuiltinCase>
{
};

TEST_P(FastPropertyNameBuiltin, BuiltinNamesCarryTheirTag)
{
    const BuiltinCase& c = GetParam();
    FastPropertyName name;
    name.Init(c.name);
    // The id is the tag with the position or-ed in, so the position must not reach into the tag's
    // bits. For "white" the position is 0 and the id is the bare texture tag. The comparison is
    // made unsigned because the index itself is signed.
    EXPECT_EQ((uint32_t)name.index, c.tag | (uint32_t)c.index) << c.name;
    EXPECT_TRUE(name.IsBuiltin());
    EXPECT_EQ(name.BuiltinIndex(), c.index);
    EXPECT_EQ(name.IsBuiltinVector(), c.tag == FastPropertyName::kBuiltinVectorTag);
    EXPECT_EQ(name.IsBuiltinMatrix(), c.tag == FastPropertyName::kBuiltinMatrixTag);
    EXPECT_EQ(name.IsBuiltinTexture(), c.tag == FastPropertyName::kBuiltinTextureTag);
}

INSTANTIATE_TEST_SUITE_P(Names, FastPropertyNameBuiltin, ::testing::ValuesIn(kBuiltins));

TEST(FastPropertyName, TaggedIdsReadTheDevicesNames)
{
    EXPECT_STREQ(FastPropertyName((int32_t)(FastPropertyName::kBuiltinVectorTag | 38)).GetName(), "_ProjectionParams");
    EXPECT_STREQ(FastPropertyName((int32_t)(FastPropertyName::kBuiltinMatrixTag | 18)).GetName(),
                 "morva_ProbeVolumeWorldToObject");
    EXPECT_STREQ(FastPropertyName((int32_t)(FastPropertyName::kBuiltinTextureTag | 22)).GetName(), "morva_ProbeVolumeSH");
    // A tag alone does not make an id readable: the position is checked too. Matrix position 18
    // and texture position 22 have names, while the positions right after them, 19 and 23, fall
    // back to the placeholder.
    EXPECT_STREQ(FastPropertyName((int32_t)(FastPropertyName::kBuiltinVectorTag | 114)).GetName(), "<noninit>");
    EXPECT_STREQ(FastPropertyName((int32_t)(FastPropertyName::kBuiltinMatrixTag | 19)).GetName(), "<noninit>");
    EXPECT_STREQ(FastPropertyName((int32_t)(FastPropertyName::kBuiltinTextureTag | 23)).GetName(), "<noninit>");
    // An alias gives the position's own name back.
    FastPropertyName alias;
    // Init and GetName are not inverses for aliases: the text read back differs from the text put
    // in. Compare ids, not strings, when asking whether two names mean the same property.
    alias.Init("_World2Shadow");
    EXPECT_STREQ(alias.GetName(), "morva_WorldToShadow0");
}

TEST(FastPropertyName, ThreadsRegisteringTheSameNamesAgree)
{
    const int kThreads = 8, kNames = 1000;
    // Sized in full before a thread starts. Every thread writes to its own row, so the results
    // need no lock.
    std::vector<std::vector<int32_t>> ids(kThreads, std::vector<int32_t>(kNames));
    std::vector<std::string> names;
    // The name table outlives the test. If the test is repeated in one process, names from the
    // former round would already be registered and the count would not grow by 1000, so the run
    // number is made part of each name.
    static int s_Run = 0;  // names no earlier run registered
    ++s_Run;
    for (int i = 0; i < kNames; ++i)
        names.push_back("_FastNameThreaded" + std::to_string(s_Run) + "_" + std::to_string(i));
    const size_t before = GetFastPropertyUserNameCount();
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&, t] {
            ready.fetch_add(1);
            // Spins until all eight threads have started, so that the registrations overlap
            // instead of running one thread after another.
            while (ready.load() < kThreads)
            {
            }
            for (int i = 0; i < kNames; ++i)
            {
                // 7 shares no factor with 1000, so i * 7 modulo 1000 visits each name exactly
                // once. The offset of 13 per thread shifts the order: thread 0 takes 0, 7, 14 and
                // thread 1 takes 13, 20, 27. The threads thus meet on the same names at different
                // moments.
                const int which = (i * 7 + t * 13) % kNames;
                ids[t][which] = PropertyNameToIndex(names[which].c_str());
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // Eight threads ask for the same 1000 names, so the growth must be 1000 and not 8000. The
    // count is read after the joins, when no registration is still under way.
    EXPECT_EQ(GetFastPropertyUserNameCount(), before + kNames) << "the list grows once per name";
    for (int i = 0; i < kNames; ++i)
    {
        for (int t = 1; t < kThreads; ++t)
            ASSERT_EQ(ids[t][i], ids[0][i]) << i;
        EXPECT_STREQ(FastPropertyName(ids[0][i]).GetName(), names[i].c_str());
    }
    // The threads agree with each other by now, so one row is enough. After sorting, two names
    // sharing an index would stand side by side, which adjacent_find detects.
    std::vector<int32_t> sorted = ids[0];
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "one index per name";
}

TEST(FastPropertyName, NameHashIsTheLow28BitsOfTheCrc)
{
    // Masking drops the top four bits: 0xCBF43926 & 0x0FFFFFFF is 0x0BF43926. Different names can
    // share a hash, so a hash is no replacement for the id.
    EXPECT_EQ(ComputePropertyNameHash("123456789"), 0x0BF43926u);  // CRC-32 check value 0xCBF43926
    EXPECT_EQ(ComputePropertyNameHash(""), 0u);
}

TEST(FastPropertyName, FindByHashKeepsTheLastMatchInNameOrder)
{
    const int32_t main = PropertyNameToIndex("_FastHashMain");
    EXPECT_EQ(FindPropertyByNameHash(ComputePropertyNameHash("_FastHashMain")), main);
    EXPECT_EQ(FindPropertyByNameHash(ComputePropertyNameHash("_FastHashNeverRegistered")), -1);
    // Three names of one hash (0x02CEF904), registered neither first nor last in name
    // order: the last in strcmp order wins.
    const char* const b = "_Hash4420602";
    const char* const c = "_HashA\x06\x14" "Yy";
    const char* const a = "_Hash3985819";
    // The collision is the premise of this test, so it is asserted first. If the hash changed, the
    // lookup below would prove nothing about ties.
    ASSERT_EQ(ComputePropertyNameHash(a), 0x02CEF904u);
    ASSERT_EQ(ComputePropertyNameHash(b), 0x02CEF904u);
    ASSERT_EQ(ComputePropertyNameHash(c), 0x02CEF904u);
    // The names differ first in '4', 'A' and '3', so name order is a, b, c while registration
    // order is b, c, a. A search returning the first registered would give b, one returning the
    // last registered a; c comes out only if name order decides.
    PropertyNameToIndex(b);
    const int32_t last = PropertyNameToIndex(c);
    PropertyNameToIndex(a);
    EXPECT_EQ(FindPropertyByNameHash(0x02CEF904u), last);
    // A built-in name once registered is found with its tagged id.
    const int32_t time = PropertyNameToIndex("_Time");
    EXPECT_EQ(FindPropertyByNameHash(ComputePropertyNameHash("_Time")), time);
}

TEST(FastPropertyName, EarlyNamesAreResolvedAtStartUp)
{
    const FastPropertyName& grab = GetGrabTexturePropertyName();
    EXPECT_GT(grab.index, 0);
    EXPECT_FALSE(grab.IsBuiltin());
    EXPECT_STREQ(grab.GetName(), "_GrabTexture");
    const char* const buffers[] = {"MorvaStereoGlobals", "MorvaStereoGlobals_LeftRight", "MorvaStereoEyeIndex",
                                   "MorvaEyeIndex_Left", "MorvaEyeIndex_Right", "MorvaStereoEyeIndices",
                                   "MorvaStereoEyeIndices_LeftRight", "MorvaDrawCallInfo"};
    for (int n = 1; n <= kBuiltinConstantBufferCount; ++n)
    {
        // Buffer numbers count from 1, hence n - 1 for the list; 0 and 9 lie outside and give an
        // unset name. A name added to the built-in buffers needs its entry here at the same place,
        // or the loop reads past the list.
        const FastPropertyName& id = GetBuiltinConstantBufferName(n);
        EXPECT_STREQ(id.GetName(), buffers[n - 1]);
        EXPECT_EQ(id.index, PropertyNameToIndex(buffers[n - 1]));
        if (n > 1)
        {
            // The ids must be consecutive, so no other user name may be registered between two of
            // these buffers.
            EXPECT_EQ(id.index, GetBuiltinConstantBufferName(n - 1).index + 1) << "recording order";
        }
    }
    EXPECT_EQ(GetBuiltinConstantBufferName(0).index, -1);
    EXPECT_EQ(GetBuiltinConstantBufferName(9).index, -1);
}

TEST(ShaderSystemState, InitializeMakesTheGlobalStateAndReleaseFreesIt)
{
    // Other tests in this process may have left the state in place, so it is released first to
    // start from a known null.
    ReleaseShaderSystemGraphicsState();
    EXPECT_EQ(GetGlobalShaderState(), nullptr);
    InitializeShaderSystem();
    GlobalShaderState* state = GetGlobalShaderState();
    ASSERT_NE(state, nullptr);
    EXPECT_TRUE(state->keywords.IsEmpty());
    EXPECT_TRUE(state->properties.IsEmpty());
    EXPECT_TRUE(state->stencilStateAllowed);
    EXPECT_FALSE(state->jobifiedRendering);
    EXPECT_EQ(state->properties.GetMemoryLabel(), kMemShader);

    state->keywords.Enable(GetOrCreateKeyword("FOG_LINEAR"));
    state->properties.SetFloat(PropertyNameToIndex("_GlobalStateFloat"), 0, 3.0f);
    state->jobifiedRendering = true;
    ShaderPassContext copy;
    // An old property is put into the destination on purpose. The count of 1 after CopyTo shows
    // that the sheet is replaced and not merged, which is also what makes reading index 0 below
    // meaningful.
    copy.properties.SetFloat(PropertyNameToIndex("_GlobalStateOld"), 0, 1.0f);
    state->CopyTo(copy);
    EXPECT_EQ(copy.keywords, state->keywords);
    EXPECT_TRUE(copy.jobifiedRendering);
    EXPECT_EQ(copy.properties.GetPropertyCount(), 1);
    EXPECT_EQ(copy.properties.GetFloat(0), 3.0f);

    ReleaseShaderSystemGraphicsState();
    EXPECT_EQ(GetGlobalShaderState(), nullptr);
    ResetShaderSystemCallCounts();
    InitializeShaderSystem();  // as the other tests of this process expect
    EXPECT_TRUE(AreBuiltinShaderParamNamesInitialized()) << "the name table keeps the built-in names";
    ResetShaderSystemCallCounts();
}

}  // namespace fast_property_name_tests

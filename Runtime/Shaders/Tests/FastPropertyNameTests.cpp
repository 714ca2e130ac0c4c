// Interned shader property names: user ids, the tagged built-in ids and names read back.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/ShaderSystem.h"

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
    named.Init("<noninit>");
    EXPECT_EQ(named.index, -1);
    named.Init(nullptr);
    EXPECT_EQ(named.index, -1);
    EXPECT_STREQ(FastPropertyName(0x3FFFFFF0).GetName(), "<noninit>") << "a user id nothing was registered under";
}

namespace
{
    struct BuiltinCase
    {
        const char* name;
        uint32_t tag;
        int index;
    };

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
    EXPECT_STREQ(FastPropertyName((int32_t)(FastPropertyName::kBuiltinVectorTag | 114)).GetName(), "<noninit>");
    EXPECT_STREQ(FastPropertyName((int32_t)(FastPropertyName::kBuiltinMatrixTag | 19)).GetName(), "<noninit>");
    EXPECT_STREQ(FastPropertyName((int32_t)(FastPropertyName::kBuiltinTextureTag | 23)).GetName(), "<noninit>");
    // An alias gives the position's own name back.
    FastPropertyName alias;
    alias.Init("_World2Shadow");
    EXPECT_STREQ(alias.GetName(), "morva_WorldToShadow0");
}

TEST(FastPropertyName, ThreadsRegisteringTheSameNamesAgree)
{
    const int kThreads = 4, kNames = 200;
    std::vector<std::vector<int32_t>> ids(kThreads, std::vector<int32_t>(kNames));
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&, t] {
            ready.fetch_add(1);
            while (ready.load() < kThreads)
            {
            }
            for (int i = 0; i < kNames; ++i)
            {
                const int which = (i * 7 + t * 13) % kNames;
                ids[t][which] = PropertyNameToIndex(("_FastNameThreaded" + std::to_string(which)).c_str());
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int i = 0; i < kNames; ++i)
    {
        for (int t = 1; t < kThreads; ++t)
            ASSERT_EQ(ids[t][i], ids[0][i]) << i;
        EXPECT_STREQ(FastPropertyName(ids[0][i]).GetName(), ("_FastNameThreaded" + std::to_string(i)).c_str());
        for (int j = 0; j < i; ++j)
            ASSERT_NE(ids[0][j], ids[0][i]);
    }
}

TEST(ShaderSystemNames, TheShaderSystemBuildsAndFreesTheBuiltinNames)
{
    ReleaseShaderSystemGraphicsState();
    EXPECT_FALSE(AreBuiltinShaderParamNamesInitialized());
    int index = -1;
    EXPECT_FALSE(FindBuiltinVectorParam("_Time", index));
    InitializeShaderSystem();
    EXPECT_TRUE(AreBuiltinShaderParamNamesInitialized());
    ASSERT_TRUE(FindBuiltinVectorParam("_Time", index));
    EXPECT_EQ(index, 73);
    ReleaseShaderSystemGraphicsState();
    EXPECT_FALSE(AreBuiltinShaderParamNamesInitialized());
    ResetShaderSystemCallCounts();
    InitBuiltinShaderParamNames();  // as the other tests of this process expect
}

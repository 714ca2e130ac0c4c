// ProceduralMaterial on the main thread: how SetInput normalises and marks values, the
// "$time" steps, requests folded while queued, the 'BakeAndDiscard' and frozen refusals,
// what breaks a material when it is bound, the alpha-source fix-up and a special input that
// was linked as a constant.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "Runtime/Core/Managers/ScriptingHooks.h"
#include "Runtime/Objects/Tests/SerializeTestSupport.h"
#include "Runtime/Textures/Tests/ProceduralTestSupport.h"

namespace procedural_material_tests
{

namespace
{
    using procedural_test::InputSpec;
    using procedural_test::OutputSpec;
    using procedural_test::ProceduralTest;

    // The checks read stored inputs, flags and request counters directly. Whether a test calls
    // Drive() first decides what it sees: before that the request queued by the load may still be
    // waiting, afterwards the system is idle and a new request stands out.
    class ProceduralMaterialTest : public ProceduralTest
    {
    protected:
        // "Bricks" with "$time" (altering 21), the two integer inputs "count" and "pair", the
        // float "level" and the enumeration "style".
        static MaterialSpec AnimatedSpec()
        {
            MaterialSpec spec = BricksSpec();
            // UIDs go on from 13 because BricksSpec() already uses 11 and 12. "$time" is tied to
            // output 21 and the other four to output 22.
            spec.inputs.push_back(InputSpec{13, kSubstanceInputFloat, "$time", {0, 0, 0, 0}, {21}});
            spec.inputs.push_back(InputSpec{14, kSubstanceInputInteger, "count", {1, 0, 0, 0}, {22}});
            spec.inputs.push_back(InputSpec{15, kSubstanceInputInteger2, "pair", {1, 1, 0, 0}, {22}});
            spec.inputs.push_back(InputSpec{16, kSubstanceInputFloat, "level", {0.5f, 0, 0, 0}, {22}});
            spec.inputs.push_back(InputSpec{17, kSubstanceInputInteger, "style", {3, 0, 0, 0}, {22}});
            return spec;
        }
        ProceduralMaterial* MakeAnimated(int behavior = kProceduralLoadingGenerate)
        {
            MaterialSpec spec = AnimatedSpec();
            spec.behavior = behavior;
            ProceduralMaterial* material = MakeMaterial(MakeArchive(PackageOf({spec})), spec);
            ProceduralMaterialData& data = material->GetProceduralData();
            // MakeMaterial() gives type 1 to each input that is not an image, so the enumeration
            // has to be patched in here, after the material was built and woken.
            SubstanceInput& style = *data.FindInput("style");
            style.type = SubstanceInput::kTypeEnumeration;
            // The stored 3 is a listed item. The value 4 is left out of the list, which the
            // "enumeration unlisted" case relies on.
            style.enumValues = {SubstanceEnumItem{3, "plain"}, SubstanceEnumItem{5, "rough"}};
            return material;
        }
        // Points into the input held by the material, not at a copy. The name must exist, because
        // the result of FindInput() is dereferenced without a check.
        static const float* ValueOf(ProceduralMaterial* material, const char* name)
        {
            return material->GetProceduralData().FindInput(name)->value.scalar;
        }
        static uint32_t FlagsOf(ProceduralMaterial* material, const char* name)
        {
            return material->GetProceduralData().FindInput(name)->flags;
        }
        // Inputs start with kMustPush from InputSpec, so a test that asks what SetInput() marks
        // has to zero the flags first.
        static void ClearInputFlags(ProceduralMaterial* material)
        {
            for (SubstanceInput& input : material->GetProceduralData().inputs)
                input.flags = 0;
        }
    };

    // [SECTION] Values
    struct NormaliseCase
    {
        // Also becomes the name of the test, so it has to be unique among the cases.
        const char* name;
        const char* input;
        // Turns on kClamp with the range 0 to 10 before the value is set.
        bool clamp;
        float set[4];
        float expected[4];
    };
    class ProceduralInputNormaliseTest : public ProceduralMaterialTest,
                                         public ::testing::WithParamInterface<NormaliseCase> {};

    // With "count" at 2.5 the stored value is 3, so this half goes up, and the 9s behind it are
    // dropped. "pair" takes 1.4 and 12.6 as 1 and 13; 13 passes the 10 of the other cases because
    // nothing clamps it. "style" refuses the unlisted 4 and reads 3.
    TEST_P(ProceduralInputNormaliseTest, ValueIsStoredNormalised)
    {
        const NormaliseCase& c = GetParam();
        // This behavior queues no generation at load, so the stored value can be read without
        // running any frames.
        ProceduralMaterial* material = MakeAnimated(kProceduralLoadingDoNothing);
        SubstanceInput& input = *material->GetProceduralData().FindInput(c.input);
        if (c.clamp)
        {
            // The flag is added to those already there, and SetInput() finds it because the input
            // is changed in place.
            input.flags |= SubstanceInput::kClamp;
            input.minimum = 0.0f;
            input.maximum = 10.0f;
        }
        // All four components are passed even for a one-component input, which is what lets a case
        // show that the surplus is ignored.
        material->SetInput(c.input, SubstanceInputValue{{c.set[0], c.set[1], c.set[2], c.set[3]}, kInstanceIDNone});
        const float* value = ValueOf(material, c.input);
        // Exact comparison works because the expected numbers, such as 2.25 and -12.75, have exact
        // binary floats.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(value[i], c.expected[i]) << c.name << " component " << i;
    }

    // Only as many components as the type has are taken; the rest keep their values.
    INSTANTIATE_TEST_SUITE_P(
        Cases, ProceduralInputNormaliseTest,
        ::testing::Values(NormaliseCase{"clamped integer rounds", "count", true, {2.5f, 9, 9, 9}, {3, 0, 0, 0}},
                          NormaliseCase{"clamped integer above", "count", true, {12, 0, 0, 0}, {10, 0, 0, 0}},
                          NormaliseCase{"clamped integer below", "count", true, {-4, 0, 0, 0}, {0, 0, 0, 0}},
                          NormaliseCase{"integer pair rounds unclamped", "pair", false, {1.4f, 12.6f, 7, 7}, {1, 13, 0, 0}},
                          NormaliseCase{"clamped float", "level", true, {10.5f, 0, 0, 0}, {10, 0, 0, 0}},
                          NormaliseCase{"clamped float inside", "level", true, {2.25f, 0, 0, 0}, {2.25f, 0, 0, 0}},
                          NormaliseCase{"unclamped float", "level", false, {-12.75f, 0, 0, 0}, {-12.75f, 0, 0, 0}},
                          NormaliseCase{"enumeration item", "style", true, {5, 0, 0, 0}, {5, 0, 0, 0}},
                          NormaliseCase{"enumeration unlisted", "style", true, {4, 0, 0, 0}, {3, 0, 0, 0}}),
        [](const ::testing::TestParamInfo<NormaliseCase>& info) {
            // Spaces are not allowed in a googletest name, so "clamped float inside" becomes
            // "clamped_float_inside".
            std::string name = info.param.name;
            for (char& ch : name)
                if (ch == ' ')
                    ch = '_';
            return name;
        });

    TEST_F(ProceduralMaterialTest, OnlyAChangedValueMarksItsInputAndLabelsFindInputsToo)
    {
        ProceduralMaterial* material = MakeAnimated(kProceduralLoadingDoNothing);
        ClearInputFlags(material);
        // 0.5 is what "level" already holds. The 7s sit in components that a float input lacks, so
        // they must not count as a change.
        material->SetInput("level", SubstanceInputValue{{0.5f, 7, 7, 7}, kInstanceIDNone});
        EXPECT_EQ(FlagsOf(material, "level"), 0u) << "the one component it has is unchanged";
        // MakeMaterial() labels an input with its name plus " label", so this call reaches "level"
        // by its label.
        material->SetInput("level label", SubstanceInputValue{{0.75f, 0, 0, 0}, kInstanceIDNone});
        // Compares the whole word rather than testing a bit: a plain change leaves kModified and
        // nothing else, unlike the cached material in the next test.
        EXPECT_EQ(FlagsOf(material, "level"), (uint32_t)SubstanceInput::kModified);
        EXPECT_EQ(ValueOf(material, "level")[0], 0.75f);
        // An unknown name is ignored; the loop below shows that no other input was marked in its
        // place.
        material->SetInput("missing", SubstanceInputValue{{1, 1, 1, 1}, kInstanceIDNone});
        for (const SubstanceInput& input : material->GetProceduralData().inputs)
            if (input.name != "level")
            {
                EXPECT_EQ(input.flags, 0u) << input.name.c_str();
            }
        // This flag belongs to materials that are cached, so a change here must not raise it.
        EXPECT_EQ(material->GetFlags() & ProceduralMaterialData::kInputsChangedAtRuntime, 0u);
        EXPECT_EQ(m_System->GetRequestCount(), 0u) << "setting queues nothing";
    }

    TEST_F(ProceduralMaterialTest, ChangeOfACachedMaterialTurnsTheCacheOffAndPushesEveryInput)
    {
        ProceduralMaterial* material = MakeAnimated(kProceduralLoadingCache);
        // The first generation has to finish, so that the flags found later come from SetInput()
        // and not from the load.
        ASSERT_TRUE(Drive());
        ClearInputFlags(material);
        // Cleared by hand for the same reason: a bit left over from loading would make the check
        // below pass without the change.
        material->SetFlags(material->GetFlags() & ~(uint32_t)ProceduralMaterialData::kRegenerateAll);
        // "count" goes from 1 to 2. It must be a real change, since an equal value marks nothing.
        material->SetInput("count", SubstanceInputValue{{2, 0, 0, 0}, kInstanceIDNone});
        const uint32_t expected = ProceduralMaterialData::kInputsChangedAtRuntime | ProceduralMaterialData::kRegenerateAll;
        EXPECT_EQ(material->GetFlags() & expected, expected);
        // Only "count" changed, yet the other inputs must be pushed as well.
        for (const SubstanceInput& input : material->GetProceduralData().inputs)
            EXPECT_NE(input.flags & SubstanceInput::kMustPush, 0u) << input.name.c_str();
    }

    // [SECTION] Animation
    TEST_F(ProceduralMaterialTest, TimeRebuildsOnlyAfterTheUpdateRateOrWhenItGoesBack)
    {
        ProceduralMaterial* material = MakeAnimated();
        ASSERT_TRUE(Drive());
        // The steps below are chosen around this rate, which acts as a gap of 0.042 in the time
        // passed in.
        ASSERT_EQ(material->GetAnimationUpdateRate(), 42);
        struct Step
        {
            float time;
            bool rebuilds;
        };
        // Time is measured from the last rebuild, not from the last call. 0.04 is too close to 0,
        // while 0.05 rebuilds; 0.09 is only 0.04 past that and 0.1 is 0.05 past it. 0.03 goes
        // backwards and rebuilds at once, and 0.06 is then just 0.03 further on.
        const Step steps[] = {{0.02f, false}, {0.04f, false}, {0.05f, true}, {0.09f, false},
                              {0.1f, true},   {0.03f, true},  {0.06f, false}};
        float last = 0.0f;
        for (const Step& step : steps)
        {
            material->ApplyTime(step.time);
            // A skipped step leaves both the last animation time and the stored "$time" alone, so
            // small steps add up until they pass the rate.
            if (step.rebuilds)
                last = step.time;
            EXPECT_EQ(material->GetPendingGenerations(), step.rebuilds ? 1 : 0) << step.time;
            EXPECT_EQ(m_System->GetRequestCount(), step.rebuilds ? 1u : 0u) << step.time;
            EXPECT_EQ(material->GetLastAnimationTime(), last) << step.time;
            EXPECT_EQ(ValueOf(material, "$time")[0], last) << step.time;
            // Empties the queue so that the counts of the next step start from 0 again.
            ASSERT_TRUE(Drive());
        }
        // Even a jump to 5, far beyond any earlier gap, must leave the time and the queue
        // untouched.
        material->SetAnimationUpdateRate(0);
        material->ApplyTime(5.0f);
        EXPECT_EQ(material->GetLastAnimationTime(), last) << "a rate of 0 never animates";
        EXPECT_EQ(m_System->GetRequestCount(), 0u);
    }

    TEST_F(ProceduralMaterialTest, AnimatedMaterialIsListedUntilItIsDestroyed)
    {
        MaterialSpec spec = AnimatedSpec();
        // Set in the spec so that the flag is already there when MakeMaterial() wakes the
        // material.
        spec.flags = ProceduralMaterialData::kAnimated;
        ProceduralMaterial* material = MakeMaterial(MakeArchive(PackageOf({spec})), spec);
        const InstanceID id = material->GetInstanceID();
        EXPECT_EQ(m_System->GetAnimatedMaterials(), std::vector<InstanceID>{id});
        ASSERT_TRUE(Drive());
        // Forget() reads the ID from the object, so it has to come before the deletion.
        Forget(material);
        DeleteObjectInternal(material);
        EXPECT_TRUE(m_System->GetAnimatedMaterials().empty());
    }

    // [SECTION] Requests
    TEST_F(ProceduralMaterialTest, TwoRebuildsBeforeTheWorkerLeaveOneRequestWithTheLatestValues)
    {
        ProceduralMaterial* material = MakeAnimated();
        // Completes the link first. Without it the rebuilds would join the link request, as the
        // next test shows, and no generate request would be found.
        ASSERT_TRUE(Drive());
        material->SetInput("tint", SubstanceInputValue{{0.1f, 0.1f, 0.1f, 0}, kInstanceIDNone});
        material->RebuildTextures();
        material->SetInput("tint", SubstanceInputValue{{0.9f, 0.8f, 0.7f, 0}, kInstanceIDNone});
        material->RebuildTextures();
        // No frame runs between the two rebuilds, so the first request is still queued and the
        // second folds into it. The pending count stays at 1 as well, not 2.
        EXPECT_EQ(m_System->GetRequestCount(), 1u);
        EXPECT_EQ(material->GetPendingGenerations(), 1);
        SubstanceCommand* queued = m_System->FindRequest(kSubstanceCommandGenerate, material->GetInstanceID(), nullptr);
        ASSERT_NE(queued, nullptr);
        // The values are read from the request itself: it must carry 0.9 and 0.7 from the second
        // call, not the 0.1 of the first.
        const float* tint = queued->data->FindInput("tint")->value.scalar;
        EXPECT_EQ(tint[0], 0.9f);
        EXPECT_EQ(tint[2], 0.7f);
        ASSERT_TRUE(Drive());
        EXPECT_EQ(material->GetPendingGenerations(), 0);
    }

    TEST_F(ProceduralMaterialTest, RebuildsBeforeTheLinkShareItsRequest)
    {
        ProceduralMaterial* material = MakeAnimated();
        // Waking with kProceduralLoadingGenerate has already counted one generation, which the two
        // rebuilds below must not raise.
        EXPECT_EQ(material->GetPendingGenerations(), 1);
        material->RebuildTextures();
        material->RebuildTextures();
        EXPECT_EQ(m_System->GetRequestCount(), 1u) << "one link request";
        EXPECT_EQ(material->GetPendingGenerations(), 1);
        ASSERT_TRUE(Drive());
        EXPECT_EQ(material->GetPendingGenerations(), 0);
        EXPECT_EQ(SubstanceKitGetCallCount(kSubstanceCallLinkerLink), 1);
    }

    TEST_F(ProceduralMaterialTest, BakeAndDiscardRefusesInputsAndRebuildsInPlay)
    {
        // The refusal is tested for a playing world, so the test stops here if that does not hold.
        ASSERT_TRUE(IsWorldPlaying());
        ProceduralMaterial* material = MakeAnimated(kProceduralLoadingBakeAndDiscard);
        EXPECT_EQ(m_System->GetRequestCount(), 0u) << "nothing generated at load";
        // Opened after the material was made, so that only messages from the calls below are
        // counted.
        serializetest::LogCapture log;
        material->SetInput("count", SubstanceInputValue{{4, 0, 0, 0}, kInstanceIDNone});
        // Still the 1 from the spec: the refused 4 must not be stored.
        EXPECT_EQ(ValueOf(material, "count")[0], 1.0f);
        ASSERT_EQ(log.entries.size(), 1u);
        EXPECT_EQ(log.entries[0].message, "ProceduralMaterial Mat is in 'BakeAndDiscard' mode and its inputs cannot be set.");
        EXPECT_EQ(log.entries[0].logType, kLogTypeWarning);
        material->RebuildTextures();
        EXPECT_EQ(material->GetPendingGenerations(), 0);
        EXPECT_EQ(m_System->GetRequestCount(), 0u);
    }

    class ProceduralFrozenTest : public ProceduralMaterialTest
    {
    protected:
        void SetUp() override
        {
            // The hooks are shared by the whole process, so they are saved before a test replaces
            // one.
            ProceduralMaterialTest::SetUp();
            m_SavedHooks = GetScriptingHooks();
            s_Raised.clear();
        }
        void TearDown() override
        {
            // Restored before the base class runs its last frames and deletes the objects, so that
            // this work no longer reaches Record().
            GetScriptingHooks() = m_SavedHooks;
            ProceduralMaterialTest::TearDown();
        }
        // The hook is a plain function pointer without a context argument, so this has to be
        // static and write to static storage.
        static void Record(const char* message) { s_Raised.push_back(message); }

        ScriptingHooks m_SavedHooks;
        // Outlives a single test, which is why SetUp() clears it.
        static inline std::vector<std::string> s_Raised;
    };

    TEST_F(ProceduralFrozenTest, RequestOfAFrozenMaterialRaisesOrLogsWithoutScripting)
    {
        ProceduralMaterial* material = MakeAnimated();
        // Finishes the generation from the load, so that the request counts of 0 below speak only
        // of the refused calls.
        ASSERT_TRUE(Drive());
        // Sets the flag alone, without releasing any source data, so only the refusal is under
        // test.
        material->SetFlags(material->GetFlags() | ProceduralMaterialData::kFrozen);
        const char* expected =
            "ProceduralMaterial Mat has been frozen with FreezeAndReleaseSourceData() and QueueSubstance() cannot be used "
            "anymore.";
        GetScriptingHooks().raiseInvalidOperationException = &Record;
        // RebuildTextures() ends in QueueSubstance(), hence the name in the message although the
        // test did not call it here.
        material->RebuildTextures();
        EXPECT_EQ(s_Raised, std::vector<std::string>{expected});
        EXPECT_EQ(m_System->GetRequestCount(), 0u);

        // With no hook installed the same text must go to the log as an error instead.
        GetScriptingHooks().raiseInvalidOperationException = nullptr;
        serializetest::LogCapture log;
        material->QueueSubstance(kSubstanceRequestGenerate);
        ASSERT_EQ(log.entries.size(), 1u);
        EXPECT_EQ(log.entries[0].message, expected);
        EXPECT_EQ(log.entries[0].logType, kLogTypeError);
        EXPECT_EQ(m_System->GetRequestCount(), 0u);
        // Adds the negated count, which brings it to 0 whatever the refused requests left on it.
        material->AddPendingGenerations(-material->GetPendingGenerations());
    }

    // [SECTION] Binding
    enum class Missing
    {
        // The spec loses its outputs, so no textures are made.
        kTextures,
        // The reference to the package is cleared before the wake.
        kPackage,
        // The object is deleted while the material's list still refers to it.
        kOneTexture,
    };
    struct BindCase
    {
        const char* name;
        Missing missing;
        int behavior;
        // What IsBroken() must return after the wake.
        bool broken;
    };
    class ProceduralBindTest : public ProceduralMaterialTest, public ::testing::WithParamInterface<BindCase> {};

    TEST_P(ProceduralBindTest, MissingPartsBreakTheMaterial)
    {
        const BindCase& c = GetParam();
        MaterialSpec spec = BricksSpec();
        spec.behavior = c.behavior;
        // The parts are taken away between building and waking, so the helper must not wake the
        // material itself.
        spec.awake = false;
        if (c.missing == Missing::kTextures)
            spec.outputs.clear();
        // The archive is built from the full spec, so whatever is missing is missing on the side
        // of the material.
        ProceduralMaterial* material = MakeMaterial(MakeArchive(PackageOf({BricksSpec()})), spec);
        if (c.missing == Missing::kPackage)
            material->SetSubstancePackage(nullptr);
        if (c.missing == Missing::kOneTexture)
        {
            ProceduralTexture* texture = TextureOf(material, 0);
            Forget(texture);
            DeleteObjectInternal(texture);
        }
        material->AwakeAfterLoad(4);
        const ProceduralMaterialData& data = material->GetProceduralData();
        EXPECT_EQ(data.IsBroken(), c.broken) << c.name;
        if (c.missing == Missing::kOneTexture)
        {
            // The dead reference is replaced by the empty ID in both the texture list and the
            // output data.
            EXPECT_EQ(material->GetTextures()[0].GetInstanceID(), kInstanceIDNone);
            EXPECT_EQ(data.outputs[0].textureID, kInstanceIDNone);
        }
        // A baked material without its package stays usable and simply has no package data.
        if (c.missing == Missing::kPackage && !c.broken)
        {
            EXPECT_EQ(data.packageData, nullptr);
        }
        if (c.broken)
        {
            // A broken material must not leave work behind that could never finish.
            EXPECT_EQ(m_System->GetRequestCount(), 0u) << c.name;
            EXPECT_FALSE(m_System->IsBusy()) << c.name;
            ClearInputFlags(material);
            // 0.1 differs from the stored 0.5, so a working material would mark the input.
            material->SetInput("tint", SubstanceInputValue{{0.1f, 0.1f, 0.1f, 0}, kInstanceIDNone});
            EXPECT_EQ(FlagsOf(material, "tint"), 0u) << "a broken material takes no values";
        }
    }

    // The same missing package breaks a material that generates but not one that is baked, and
    // losing one texture of two is enough to break it even when nothing is generated at load.
    INSTANTIATE_TEST_SUITE_P(
        Cases, ProceduralBindTest,
        ::testing::Values(BindCase{"no textures", Missing::kTextures, kProceduralLoadingGenerate, true},
                          BindCase{"no package", Missing::kPackage, kProceduralLoadingGenerate, true},
                          BindCase{"no package but baked", Missing::kPackage, kProceduralLoadingBakeAndDiscard, false},
                          BindCase{"a texture gone", Missing::kOneTexture, kProceduralLoadingDoNothing, true}));

    TEST_F(ProceduralMaterialTest, AlphaSourceStoredWithoutItsPackageUIDTakesItFromTheOutputItNames)
    {
        MaterialSpec spec = BricksSpec();
        spec.behavior = kProceduralLoadingDoNothing;
        spec.awake = false;
        ProceduralMaterial* material = MakeMaterial(MakeArchive(PackageOf({spec})), spec);
        // The upper 32 bits of alphaSourceUID hold the UID in the package. They are 0 here, so
        // they are filled from output 21, whose type is 1, and the lower 7 is kept: (21 << 32) |
        // 7.
        ProceduralOutputDesc& named = TextureOf(material, 1)->GetDescriptionForLoading();
        named.alphaSource = 1;  // the type of output 21
        named.alphaSourceUID = 7;
        // The upper half already holds 99, so it must survive although type 2 would lead to output
        // 22.
        ProceduralOutputDesc& kept = TextureOf(material, 0)->GetDescriptionForLoading();
        kept.alphaSource = 2;
        kept.alphaSourceUID = (uint64_t)99 << 32;
        material->AwakeAfterLoad(4);
        const ProceduralMaterialData& data = material->GetProceduralData();
        EXPECT_EQ(data.outputs[1].alphaSourceUID, ((uint64_t)21 << 32) | 7u);
        EXPECT_EQ(data.outputs[0].GetAlphaSourceUID(), 99u) << "a stored package UID stays";
    }

    // [SECTION] Special inputs
    TEST_F(ProceduralMaterialTest, SpecialInputLinkedAsConstantLinksAgainWithItsNewValue)
    {
        MaterialSpec spec = BricksSpec();
        // The first link then builds "$outputsize" in as a constant, so a later value cannot
        // simply be pushed.
        spec.flags = ProceduralMaterialData::kSpecialInputsConstant;
        ProceduralMaterial* material = MakeMaterial(MakeArchive(PackageOf({spec})), spec);
        ASSERT_TRUE(Drive());
        ASSERT_NE(material->GetProceduralData().linkedData, nullptr);
        ClearInputFlags(material);

        // The size goes from 4 to 5, which is from 16 to 32 pixels a side.
        material->SetInput("$outputsize", SubstanceInputValue{{5, 5, 0, 0}, kInstanceIDNone});
        const ProceduralMaterialData& data = material->GetProceduralData();
        EXPECT_EQ(data.flags & ProceduralMaterialData::kSpecialInputsConstant, 0u);
        EXPECT_EQ(data.linkedData, nullptr);
        // Only the linked data is dropped; the package has to stay, as the second link is made
        // from it.
        EXPECT_NE(data.packageData, nullptr);
        for (const SubstanceInput& input : data.inputs)
            EXPECT_NE(input.flags & SubstanceInput::kMustPush, 0u) << input.name.c_str();

        // SetInput() queues nothing, so the new link starts with this call.
        material->RebuildTextures();
        ASSERT_TRUE(Drive());
        // One link for the load and one for the changed size.
        EXPECT_EQ(SubstanceKitGetCallCount(kSubstanceCallLinkerLink), 2);
        // The width shows that the new value reached the output. A texture without an upload would
        // read 0 here.
        EXPECT_EQ(m_Device.uploads[TextureOf(material, 0)->GetTextureID()].width, 32);
        EXPECT_EQ(material->GetPendingGenerations(), 0);
    }
}

}  // namespace procedural_material_tests

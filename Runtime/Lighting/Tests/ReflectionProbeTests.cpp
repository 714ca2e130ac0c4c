// The reflection probe component: its stored form and the version 1 intensity upgrade, the
// clamps, its box and texture answers, and the refreshes it asks the manager for.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "Runtime/Core/Math/BitField.h"
#include "Runtime/Core/Tests/ThreadsTestSupport.h"
#include "Runtime/Lighting/ReflectionProbe.h"
#include "Runtime/Lighting/ReflectionProbeManager.h"
#include "Runtime/Lighting/Tests/LightingTestSupport.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Textures/Image/TextureDataUtilities.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Tools/SerializedFileWriter/TypeTreeBinaryWriter.h"

namespace reflection_probe_tests
{

namespace
{
    // A probe as version 1 stored it (the same fields, the intensity linear).
    struct StoredProbeV1
    {
        PPtr<GameObject> gameObject;
        uint8_t enabled = 1;
        // Resolution 64 here and importance 3 below differ from what Reset gives (128 and 1), so a
        // field the read skipped would show up as its default.
        int32_t type = 0, mode = 0, refreshMode = 0, slicing = 0, resolution = 64, frequency = 0;
        Vector3f boxSize{4, 5, 6}, boxOffset{0, 0, 0};
        float nearClip = 0.3f, farClip = 100.0f, shadowDistance = 50.0f;
        uint32_t clearFlags = 2;
        ColorRGBAf background{0, 0, 0, 1};
        uint32_t cullingMask = 0xFFu;
        float intensity = 1.0f, blendDistance = 1.0f;
        bool hdr = false, boxProjection = true, dynamicObjects = false, occlusion = true;
        int16_t importance = 3;
        PPtr<Texture> custom, baked;

        // The name has to be that of the real component, since the test type tree's root reports
        // the type "ReflectionProbe" and this struct stands for the same stored object.
        static const char* GetTypeString() { return "ReflectionProbe"; }
        static constexpr bool kMightContainPPtr = true;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // The version number is what marks the data as old. With 2 here the reader would take
            // the intensity as already converted, and the upgrade test would see 0.5 instead of
            // 0.7354.
            transfer.SetVersion(1);
            transfer.Transfer(gameObject, "m_GameObject");
            transfer.Transfer(enabled, "m_Enabled");
            // The flag takes a single byte and ints follow it, so the stream is padded here. The
            // component's own layout needs the same padding for the two forms to match.
            transfer.Align();
            transfer.Transfer(type, "m_Type");
            transfer.Transfer(mode, "m_Mode");
            transfer.Transfer(refreshMode, "m_RefreshMode");
            transfer.Transfer(slicing, "m_TimeSlicingMode");
            transfer.Transfer(resolution, "m_Resolution");
            transfer.Transfer(frequency, "m_UpdateFrequency");
            transfer.Transfer(boxSize, "m_BoxSize");
            transfer.Transfer(boxOffset, "m_BoxOffset");
            transfer.Transfer(nearClip, "m_NearClip");
            transfer.Transfer(farClip, "m_FarClip");
            transfer.Transfer(shadowDistance, "m_ShadowDistance");
            transfer.Transfer(clearFlags, "m_ClearFlags");
            transfer.Transfer(background, "m_BackGroundColor");
            // Wrapped so that the field is stored as a "BitField", the type the component lists
            // for it. A bare uint32_t would be described as "unsigned int", as m_ClearFlags is.
            BitField mask(cullingMask);
            transfer.Transfer(mask, "m_CullingMask");
            transfer.Transfer(intensity, "m_IntensityMultiplier");
            transfer.Transfer(blendDistance, "m_BlendDistance");
            transfer.Transfer(hdr, "m_HDR");
            transfer.Transfer(boxProjection, "m_BoxProjection");
            transfer.Transfer(dynamicObjects, "m_RenderDynamicObjects");
            transfer.Transfer(occlusion, "m_UseOcclusionCulling");
            transfer.Transfer(importance, "m_Importance");
            // Four bools and a 16-bit integer come before this point, which leaves the stream at
            // an uneven offset ahead of the two texture references.
            transfer.Align();
            transfer.Transfer(custom, "m_CustomBakedTexture");
            transfer.Transfer(baked, "m_BakedTexture");
        }
    };

    // Offers two kinds of probe: loose ones with no game object, for stored form and getters, and
    // ones on an active object, which the manager lists and takes requests from. Objects made
    // without a game object are noted in m_Loose by instance ID, so an entry stays harmless to
    // look up even after its object has gone.
    class ReflectionProbeTest : public lightingtest::LightingFixture
    {
    protected:
        ReflectionProbe* MakeLooseProbe()
        {
            // Created straight from its type, the probe belongs to no game object and is never
            // enabled, so the manager does not list it and ignores refreshes for it. Reset is
            // called by hand to give it the default settings that several tests rely on.
            ReflectionProbe* probe = static_cast<ReflectionProbe*>(Object::CreateInstanceOfType(
                ::TypeOf<ReflectionProbe>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
            probe->Reset();
            m_Loose.push_back(probe->GetInstanceID());
            return probe;
        }

        // A probe on a new active game object at position; mode and refresh set before it
        // wakes.
        ReflectionProbe* MakeProbe(int mode, int refresh, const Vector3f& position = Vector3f(0, 0, 0),
                                   const char* name = "Probe")
        {
            GameObject* go = MakeObjectAt(name, position);
            // Being enabled is enough to schedule a refresh, and the choice depends on mode and
            // refresh policy. Adding the component to an active object would make that choice from
            // the defaults, before the two setters below have run.
            go->SetActive(false);
            ReflectionProbe* probe = static_cast<ReflectionProbe*>(AddComponentUnchecked(*go, ::TypeOf<ReflectionProbe>()));
            probe->SetMode(mode);
            probe->SetRefreshMode(refresh);
            go->SetActive(true);
            return probe;
        }

        Texture2D* MakeTexture()
        {
            Texture2D* texture = MORVA_NEW(Texture2D, kMemTexture)(kMemTexture, kCreateObjectDefault);
            // The texture is built directly with the allocator macro, so it is given its ID here.
            // Both m_Loose and the PPtr fields of a probe refer to it through that ID.
            texture->AssignNewInstanceID();
            m_Loose.push_back(texture->GetInstanceID());
            // EXPECT rather than ASSERT, because the ASSERT macros return without a value and
            // cannot be used in a function that returns a pointer.
            EXPECT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, 1, 0));
            return texture;
        }

        // The pointer is dereferenced without a check, so call this only while the manager exists.
        static ReflectionProbeManager& Manager() { return *GetReflectionProbeManagerPtr(); }

        // (probe, kind, face mask) of a request list, in order.
        static std::vector<std::tuple<ReflectionProbe*, int, int>> Requests(const dynamic_array<ReflectionProbeRequest>& list)
        {
            // Tuples compare element by element, so one EXPECT_EQ against a literal list checks
            // the probe, the kind, the mask and the order of the requests together.
            std::vector<std::tuple<ReflectionProbe*, int, int>> out;
            for (const ReflectionProbeRequest& r : list)
                out.emplace_back(r.probe, r.kind, r.faceMask);
            return out;
        }
    };

    using Request = std::tuple<ReflectionProbe*, int, int>;
    constexpr int kAll = ReflectionProbeRequest::kRenderAllBounces;
}

// [SECTION] Stored form
TEST_F(ReflectionProbeTest, TheStoredFormListsItsFieldsInOrderAtVersion2)
{
    ReflectionProbe* probe = MakeLooseProbe();
    TypeTree tree;
    // The tree is generated from the live component, so it describes what would be written now and
    // not a saved copy of the layout.
    GenerateTypeTree(*probe, tree);
    EXPECT_STREQ(tree.Root().GetName(), "Base");
    EXPECT_STREQ(tree.Root().GetType(), "ReflectionProbe");
    EXPECT_EQ(tree.Root().GetNode().version, 2);
    // Compared as an ordered list, so a field that is moved, renamed or given another type fails
    // just as a missing one does. Such a change alters the stored bytes and needs a new version.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"m_GameObject", "PPtr<GameObject>"}, {"m_Enabled", "UInt8"},
        {"m_Type", "int"}, {"m_Mode", "int"}, {"m_RefreshMode", "int"}, {"m_TimeSlicingMode", "int"},
        {"m_Resolution", "int"}, {"m_UpdateFrequency", "int"}, {"m_BoxSize", "Vector3f"},
        {"m_BoxOffset", "Vector3f"}, {"m_NearClip", "float"}, {"m_FarClip", "float"},
        {"m_ShadowDistance", "float"}, {"m_ClearFlags", "unsigned int"}, {"m_BackGroundColor", "ColorRGBA"},
        {"m_CullingMask", "BitField"}, {"m_IntensityMultiplier", "float"}, {"m_BlendDistance", "float"},
        {"m_HDR", "bool"}, {"m_BoxProjection", "bool"}, {"m_RenderDynamicObjects", "bool"},
        {"m_UseOcclusionCulling", "bool"}, {"m_Importance", "SInt16"},
        {"m_CustomBakedTexture", "PPtr<Texture>"}, {"m_BakedTexture", "PPtr<Texture>"},
    };
    EXPECT_EQ(cameratest::StoredFields(*probe), expected);
    // The mask's node has a version of its own. It happens to be 2 as well, but it does not follow
    // the root's version.
    EXPECT_EQ(tree.Root().FindChild("m_CullingMask").GetNode().version, 2);
}

TEST_F(ReflectionProbeTest, ItRoundTripsByteForByteInEveryReadKind)
{
    // Two separate textures, so that exchanging the custom and the baked reference on reading
    // would be noticed.
    Texture2D* custom = MakeTexture();
    Texture2D* baked = MakeTexture();
    ReflectionProbe* probe = MakeLooseProbe();
    probe->SetType(ReflectionProbe::kTypePlanar);
    probe->SetMode(ReflectionProbe::kModeCustom);
    probe->SetResolution(256);
    probe->SetBoxSize(Vector3f(1, 2, 3));
    probe->SetBoxOffset(Vector3f(-1, 0, 4));
    probe->SetFarClip(55.0f);
    // The lowest and highest bits are set and the pattern is not symmetric: read in the wrong byte
    // order it would come out as 0x01000080. It also catches a mask treated as a signed or shorter
    // number.
    probe->SetCullingMask(0x80000001u);
    probe->SetIntensityMultiplier(0.5f);
    probe->SetImportance(7);
    probe->SetBoxProjection(true);
    probe->SetCustomBakedTexture(PPtr<Texture>(custom));
    probe->SetBakedTexture(PPtr<Texture>(baked));

    TypeTree tree;
    GenerateTypeTree(*probe, tree);
    dynamic_array<uint8_t> bytes(kMemDefault);
    WriteObjectToMemory(*probe, bytes);
    dynamic_array<uint8_t> swapped = bytes;
    // The swap needs the tree because each field has to be reversed by its own width: four bytes
    // for an int, two for the importance, none for a bool.
    ASSERT_TRUE(SwapObjectDataByTree(tree, swapped.data(), swapped.size()));
    for (int kind = 0; kind < 3; ++kind)
    {
        // A new probe for each kind, so that a value left by an earlier read cannot hide a field
        // that this kind failed to read.
        ReflectionProbe* copy = MakeLooseProbe();
        cameratest::ReadInKind(*copy, kind, tree, bytes, swapped);
        EXPECT_EQ(copy->GetType(), ReflectionProbe::kTypePlanar) << kind;
        EXPECT_EQ(copy->GetBoxOffset(), Vector3f(-1, 0, 4)) << kind;
        EXPECT_EQ(copy->GetCullingMask(), 0x80000001u) << kind;
        // Running the version 1 conversion on this data would give about 0.7354.
        EXPECT_EQ(copy->GetIntensityMultiplier(), 0.5f) << kind << ": no upgrade of version 2 data";
        EXPECT_EQ(copy->GetImportance(), 7) << kind;
        EXPECT_EQ(copy->GetBakedTexture().GetInstanceID(), baked->GetInstanceID()) << kind;
        // GetCurrentTexture picks by mode, so this one check shows that both the custom mode and
        // the custom reference were read.
        EXPECT_EQ(copy->GetCurrentTexture(), custom->GetInstanceID()) << kind;
        // Writing the copy out again covers the fields without a getter check above, such as the
        // box size and the far clip. The sizes are compared first, so memcmp never reads past the
        // shorter buffer.
        dynamic_array<uint8_t> again(kMemDefault);
        WriteObjectToMemory(*copy, again);
        EXPECT_TRUE(again.size() == bytes.size() && memcmp(again.data(), bytes.data(), bytes.size()) == 0) << kind;
    }
}

TEST_F(ReflectionProbeTest, Version1IntensitiesTurnFromLinearToGamma)
{
    // The rows reach each branch of the conversion. Below about 0.0031 it is linear: 0.002 * 12.92
    // = 0.02584. Up to 1 it is the sRGB curve: 1.055 * 0.5^(1/2.4) - 0.055 = 0.7354. Above 1 it is
    // a plain power: 2^(1/2.2) = 1.3703, where the sRGB curve would give 1.3532. Negative input
    // gives 0.
    const struct
    {
        float stored, expected;
    } cases[] = {{0.5f, 0.7354f}, {1.0f, 1.0f}, {2.0f, 1.3703f}, {-1.0f, 0.0f}, {0.002f, 0.02584f}};
    for (const auto& c : cases)
    {
        StoredProbeV1 stored;
        stored.intensity = c.stored;
        ReflectionProbe* probe = MakeLooseProbe();
        // The probe starts with the default settings and is then read from the old layout, so what
        // the checks below see was either stored or converted.
        cameratest::ConvertingReadFrom(*probe, stored);
        EXPECT_NEAR(probe->GetIntensityMultiplier(), c.expected, 1e-4f) << c.stored;
        EXPECT_EQ(probe->GetImportance(), 3) << "the other fields read as stored";
        EXPECT_EQ(probe->GetResolution(), 64);
    }
}

// [SECTION] Settings and box
TEST_F(ReflectionProbeTest, TheConsistencyCheckClampsOutOfRangeSettings)
{
    // The near clip is limited first and the far clip then measured against the result. In the
    // first row near 0.001 becomes 0.01, and far 0.005 becomes 0.01 + 0.00001 = 0.01001; against
    // the raw near value, 0.005 would have passed. Equal planes are pushed apart too: 5 and 5
    // become 5 and 5.00001. The second row is in range and must come back unchanged.
    const struct
    {
        int resolution, frequency;
        float nearClip, farClip, shadow, intensity, blend;
        int importance;
        int expResolution, expFrequency;
        float expNear, expFar, expShadow, expIntensity, expBlend;
        int expImportance;
    } cases[] = {
        {1, -3, 0.001f, 0.005f, -1.0f, -0.5f, -2.0f, -4, 2, 0, 0.01f, 0.01001f, 0.0f, 0.0f, 0.0f, 0},
        {8, 2, 0.3f, 1000.0f, 100.0f, 1.5f, 1.0f, 5, 8, 2, 0.3f, 1000.0f, 100.0f, 1.5f, 1.0f, 5},
        {2, 0, 5.0f, 5.0f, 0.0f, 0.0f, 0.0f, 0, 2, 0, 5.0f, 5.00001f, 0.0f, 0.0f, 0.0f, 0},
        {128, 0, 1.0f, 0.5f, 10.0f, 1.0f, 1.0f, 1, 128, 0, 1.0f, 1.00001f, 10.0f, 1.0f, 1.0f, 1},
    };
    for (const auto& c : cases)
    {
        ReflectionProbe* probe = MakeLooseProbe();
        probe->SetResolution(c.resolution);
        probe->SetUpdateFrequency(c.frequency);
        probe->SetNearClip(c.nearClip);
        probe->SetFarClip(c.farClip);
        probe->SetShadowDistance(c.shadow);
        probe->SetIntensityMultiplier(c.intensity);
        probe->SetBlendDistance(c.blend);
        probe->SetImportance(c.importance);
        // Nothing is checked before this call, so the test holds whether a limit is applied by a
        // setter or only here.
        probe->CheckConsistency();
        EXPECT_EQ(probe->GetResolution(), c.expResolution) << c.resolution;
        EXPECT_EQ(probe->GetUpdateFrequency(), c.expFrequency);
        EXPECT_FLOAT_EQ(probe->GetNearClip(), c.expNear);
        // The raised far clip is the result of a float addition, so it is compared within a few
        // rounding steps. That is still fine enough to tell 5.00001 from 5. The values below are
        // either kept or replaced by a limit, and can be compared exactly.
        EXPECT_FLOAT_EQ(probe->GetFarClip(), c.expFar);
        EXPECT_EQ(probe->GetShadowDistance(), c.expShadow);
        EXPECT_EQ(probe->GetIntensityMultiplier(), c.expIntensity);
        EXPECT_EQ(probe->GetBlendDistance(), c.expBlend);
        EXPECT_EQ(probe->GetImportance(), c.expImportance);
    }
}

TEST_F(ReflectionProbeTest, ResetGivesTheDefaults)
{
    // MakeLooseProbe has already called Reset, and nothing is set afterwards, so the getters show
    // what Reset leaves.
    ReflectionProbe* probe = MakeLooseProbe();
    EXPECT_EQ(probe->GetResolution(), 128);
    EXPECT_EQ(probe->GetBoxSize(), Vector3f(10, 10, 10));
    EXPECT_EQ(probe->GetClearFlags(), 1u);
    EXPECT_NEAR(probe->GetBackgroundColor().g, 77.0f / 255.0f, 1e-6f);
    EXPECT_EQ(probe->GetBackgroundColor().a, 0.0f);
    EXPECT_EQ(probe->GetCullingMask(), 0xFFFFFFFFu);
    EXPECT_TRUE(probe->GetHDR());
    EXPECT_TRUE(probe->GetUseOcclusionCulling());
    EXPECT_EQ(probe->GetImportance(), 1);
    // Both indices start at -1 because 0 would be a usable index. Disabling a probe puts its data
    // slot back to the same value.
    EXPECT_EQ(probe->GetRenderID(), -1);
    EXPECT_EQ(probe->GetDataSlot(), -1);
}

TEST_F(ReflectionProbeTest, TheBoxIsCentredOnTheOffsetPositionWithPositiveExtents)
{
    ReflectionProbe* probe = MakeProbe(ReflectionProbe::kModeBaked, ReflectionProbe::kRefreshOnLoad, Vector3f(1, 2, 3));
    // A quarter turn about the y axis. If the offset followed the rotation, (0, 0, 2) would turn
    // into (2, 0, 0) and the centre would be (3, 2, 3) instead of (1, 2, 5).
    probe->GetGameObject().QueryComponent<Transform>()->SetRotation(Quaternionf(0, 0.7071068f, 0, 0.7071068f));
    probe->SetBoxOffset(Vector3f(0, 0, 2));
    // Negative sizes are accepted, and the extents are half of their absolute values: |-4| / 2 =
    // 2, 6 / 2 = 3, |-8| / 2 = 4.
    probe->SetBoxSize(Vector3f(-4, 6, -8));
    EXPECT_EQ(probe->GetCenter(), Vector3f(1, 2, 5)) << "the offset is not rotated";
    EXPECT_EQ(probe->GetExtents(), Vector3f(2, 3, 4));
    // This AABB constructor takes a centre and extents, not two corners.
    EXPECT_EQ(probe->GetWorldBounds(), AABB(Vector3f(1, 2, 5), Vector3f(2, 3, 4)));
}

// [SECTION] Texture in use
TEST_F(ReflectionProbeTest, TheCurrentTextureFollowsTheMode)
{
    Texture2D* custom = MakeTexture();
    Texture2D* baked = MakeTexture();
    ReflectionProbe* probe = MakeLooseProbe();
    // Both textures are set before any mode is tried, so each answer is a choice between two
    // candidates and not the only one present.
    probe->SetCustomBakedTexture(PPtr<Texture>(custom));
    probe->SetBakedTexture(PPtr<Texture>(baked));
    probe->SetMode(ReflectionProbe::kModeCustom);
    EXPECT_EQ(probe->GetCurrentTexture(), custom->GetInstanceID());
    probe->SetMode(ReflectionProbe::kModeBaked);
    EXPECT_EQ(probe->GetCurrentTexture(), baked->GetInstanceID());
    probe->SetMode(ReflectionProbe::kModeRealtime);
    EXPECT_EQ(probe->GetCurrentTexture(), baked->GetInstanceID()) << "before the first update";

    // Left out of m_Loose because the probe takes ownership: ReleaseRealtimeTexture further down
    // destroys it.
    RenderTexture* realtime = static_cast<RenderTexture*>(
        Object::CreateInstanceOfType(::TypeOf<RenderTexture>(), kInstanceIDNone, kMemTexture, kCreateObjectDefault));
    probe->SetRealtimeTexture(realtime);
    EXPECT_EQ(probe->GetCurrentTexture(), baked->GetInstanceID()) << "not yet valid";
    // Having a realtime texture is not enough. Until it is marked valid the probe keeps answering
    // with the baked one, so contents that were never rendered are not shown.
    probe->SetRealtimeTextureValid(true);
    EXPECT_EQ(probe->GetCurrentTexture(), realtime->GetInstanceID());

    RenderTexture* target = static_cast<RenderTexture*>(
        Object::CreateInstanceOfType(::TypeOf<RenderTexture>(), kInstanceIDNone, kMemTexture, kCreateObjectDefault));
    m_Loose.push_back(target->GetInstanceID());
    // A target wins over the realtime texture even when that one is valid.
    probe->SetTargetTexture(PPtr<RenderTexture>(target));
    EXPECT_EQ(probe->GetCurrentTexture(), target->GetInstanceID());
    // The target is cleared again so that the fall back to the baked texture can be seen after the
    // release; with it still set, the answer would stay the target.
    probe->SetTargetTexture(PPtr<RenderTexture>());

    // The ID is read beforehand, as the pointer must not be used once the release has destroyed
    // the object.
    const InstanceID realtimeID = realtime->GetInstanceID();
    probe->ReleaseRealtimeTexture();
    EXPECT_EQ(Object::IDToPointer(realtimeID), nullptr) << "destroyed";
    EXPECT_FALSE(probe->IsRealtimeTextureValid());
    EXPECT_EQ(probe->GetCurrentTexture(), baked->GetInstanceID());
    probe->ReleaseRealtimeTexture();  // none: nothing happens
}

TEST_F(ReflectionProbeTest, ARealtimeProbeWithATargetReportsItBeforeItsFirstUpdate)
{
    // Refresh on request keeps waking from scheduling an update, so the probe has rendered nothing
    // when it is asked. Unlike the probe's own realtime texture, a target is reported without the
    // valid flag.
    ReflectionProbe* probe = MakeProbe(ReflectionProbe::kModeRealtime, ReflectionProbe::kRefreshOnRequest);
    RenderTexture* target = static_cast<RenderTexture*>(
        Object::CreateInstanceOfType(::TypeOf<RenderTexture>(), kInstanceIDNone, kMemTexture, kCreateObjectDefault));
    m_Loose.push_back(target->GetInstanceID());
    probe->SetTargetTexture(PPtr<RenderTexture>(target));
    EXPECT_EQ(probe->GetCurrentTexture(), target->GetInstanceID());
}

TEST_F(ReflectionProbeTest, AnUnknownModeSuppliesNoTextureAndSaysSo)
{
    ReflectionProbe* probe = MakeLooseProbe();
    // With a baked texture in place, a fall back to it would give a nonzero ID, so the 0 below
    // shows that the unknown mode really chose nothing.
    probe->SetBakedTexture(PPtr<Texture>(MakeTexture()));
    probe->SetMode(7);
    // The capture starts after SetMode, so the message has to come from the query. The 7 it names
    // also shows that SetMode stored the value as given.
    threads_test::LogCapture log;
    EXPECT_EQ(probe->GetCurrentTexture(), 0);
    EXPECT_TRUE(log.Contains("Unknown probe mode: 7"));
}

TEST_F(ReflectionProbeTest, DecodeValuesCarryTheIntensity)
{
    ReflectionProbe* probe = MakeLooseProbe();
    probe->SetIntensityMultiplier(0.5f);
    const Vector4f none = probe->GetDecodeValues();
    // The values for no texture at all. The probe has to return these although its intensity is
    // already 0.5.
    const Vector4f plain = GetTextureDecodeValues(0, 0);
    EXPECT_EQ(none.x, plain.x) << "no texture: no intensity";
    probe->SetBakedTexture(PPtr<Texture>(MakeTexture()));
    const Vector4f withTexture = probe->GetDecodeValues();
    const Vector4f expected = GetReflectionDecodeValues(static_cast<Texture*>(probe->GetBakedTexture()), 0.5f);
    EXPECT_EQ(withTexture.x, expected.x);
    // Without this the test would also pass if the intensity had no effect on either result.
    EXPECT_NE(withTexture.x, none.x);
}

// [SECTION] Refreshes it asks for
TEST_F(ReflectionProbeTest, WakingAndEnablingScheduleFullRefreshesByModeAndPolicy)
{
    ReflectionProbe* onLoad = MakeProbe(ReflectionProbe::kModeRealtime, ReflectionProbe::kRefreshOnLoad);
    // Called by hand to play the part of loading. everyFrame gets no such call before the first
    // check, so its request comes from MakeProbe alone.
    onLoad->AwakeAfterLoad(0);
    ReflectionProbe* baked = MakeProbe(ReflectionProbe::kModeBaked, ReflectionProbe::kRefreshOnLoad);
    baked->AwakeAfterLoad(0);
    ReflectionProbe* onRequest = MakeProbe(ReflectionProbe::kModeRealtime, ReflectionProbe::kRefreshOnRequest);
    onRequest->AwakeAfterLoad(0);
    ReflectionProbe* everyFrame = MakeProbe(ReflectionProbe::kModeRealtime, ReflectionProbe::kRefreshEveryFrame);
    // 63 has the six lowest bits set, one for each cube face. The baked and the on-request probe
    // add nothing, and the other two appear in the order they were made.
    EXPECT_EQ(Requests(Manager().GetImmediateRequests()),
              (std::vector<Request>{{onLoad, kAll, 63}, {everyFrame, kAll, 63}}));
    EXPECT_TRUE(onLoad->IsRefreshPending());
    EXPECT_FALSE(baked->IsRefreshPending());
    everyFrame->AwakeAfterLoad(0);
    onLoad->AwakeAfterLoad(0);
    // A probe that already waits for a full refresh is not queued again, so waking it repeatedly
    // costs no extra rendering.
    EXPECT_EQ(Manager().GetImmediateRequests().size(), 2u) << "a second full refresh of a probe is ignored";
    EXPECT_TRUE(Manager().GetTimeSlicedRequests().empty());
}

TEST_F(ReflectionProbeTest, AnUnlistedProbeSchedulesNothing)
{
    ReflectionProbe* loose = MakeLooseProbe();
    loose->SetMode(ReflectionProbe::kModeRealtime);
    loose->AwakeAfterLoad(0);
    // Asking the manager directly is refused as well, so the check for a listed probe lies in
    // ScheduleRefresh and does not depend on the caller.
    Manager().ScheduleRefresh(ReflectionProbeRequest::kRenderFaces, *loose, 1);
    EXPECT_TRUE(Manager().GetImmediateRequests().empty());
    EXPECT_TRUE(Manager().GetTimeSlicedRequests().empty());
    EXPECT_FALSE(loose->IsRefreshPending());
}

TEST_F(ReflectionProbeTest, DisablingAProbeTakesOutExactlyItsRequests)
{
    // Enabling queues a full refresh for each of the three, so the immediate list starts as A, B,
    // C before any explicit request is made.
    ReflectionProbe* a = MakeProbe(ReflectionProbe::kModeRealtime, ReflectionProbe::kRefreshEveryFrame, {}, "A");
    ReflectionProbe* b = MakeProbe(ReflectionProbe::kModeRealtime, ReflectionProbe::kRefreshEveryFrame, {}, "B");
    ReflectionProbe* c = MakeProbe(ReflectionProbe::kModeRealtime, ReflectionProbe::kRefreshEveryFrame, {}, "C");
    // Requests for single steps go to the time-sliced list. They are interleaved as C, A, B, C, so
    // A's entry has to be taken from the middle while the others keep their order, including both
    // entries of C.
    Manager().ScheduleRefresh(ReflectionProbeRequest::kRenderFaces, *c, 1);
    Manager().ScheduleRefresh(ReflectionProbeRequest::kRenderFaces, *a, 2);
    Manager().ScheduleRefresh(ReflectionProbeRequest::kBlurFirstMip, *b, 63);
    Manager().ScheduleRefresh(ReflectionProbeRequest::kFinishUpdate, *c, 63);
    // Any slot other than -1 would do; it is there so that disabling has something to clear.
    a->SetDataSlot(4);
    a->SetEnabled(false);
    EXPECT_EQ(a->GetDataSlot(), -1);
    EXPECT_FALSE(Manager().IsListed(*a));
    EXPECT_EQ(Manager().GetProbes().size(), 2u);
    EXPECT_EQ(Requests(Manager().GetImmediateRequests()), (std::vector<Request>{{b, kAll, 63}, {c, kAll, 63}}));
    EXPECT_EQ(Requests(Manager().GetTimeSlicedRequests()),
              (std::vector<Request>{{c, ReflectionProbeRequest::kRenderFaces, 1},
                                    {b, ReflectionProbeRequest::kBlurFirstMip, 63},
                                    {c, ReflectionProbeRequest::kFinishUpdate, 63}}));
    // Enabling starts over with a new request at the end of the list, behind B and C, and not at
    // A's former place.
    a->SetEnabled(true);
    EXPECT_TRUE(Manager().IsListed(*a));
    EXPECT_EQ(std::get<0>(Requests(Manager().GetImmediateRequests()).back()), a) << "enabled again: refreshed";
}

TEST_F(ReflectionProbeTest, ARealtimeHDRProbeWithoutHDRRenderTexturesTurnsHDROff)
{
    const int format = m_Device.GetDefaultHDRRenderTextureFormat();
    for (bool supported : {true, false})
    {
        // The capability is set before the probes exist, so it is in force whenever they wake and
        // decide about HDR.
        GetGraphicsCaps().supportsRenderTextureFormat[format] = supported;
        // A new capture for each pass, so the count below covers only this pass: 0 messages when
        // the format is supported, 1 when it is not.
        threads_test::LogCapture log;
        ReflectionProbe* realtime = MakeProbe(ReflectionProbe::kModeRealtime, ReflectionProbe::kRefreshOnRequest);
        ReflectionProbe* baked = MakeProbe(ReflectionProbe::kModeBaked, ReflectionProbe::kRefreshOnLoad);
        realtime->AwakeAfterLoad(0);
        baked->AwakeAfterLoad(0);
        EXPECT_EQ(realtime->GetHDR(), supported);
        EXPECT_TRUE(baked->GetHDR()) << "only realtime probes render";
        // An exact count, so a message from the baked probe or a repeated one from the realtime
        // probe would fail the test too.
        EXPECT_EQ(cameratest::CountMessages(log, "HDR Render Texture not supported, disabling HDR on reflection probe."),
                  supported ? 0 : 1);
    }
}

}  // namespace reflection_probe_tests

// The particle renderer's settings, mesh cache and vertex layouts.

#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "Runtime/Core/Utilities/XXHash.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/MeshRecords.h"
#include "Runtime/Mesh/VertexFormat.h"
#include "Runtime/ParticleSystem/Rendering/ParticleVertexStreams.h"
#include "Runtime/ParticleSystem/Tests/ParticleTestSupport.h"

namespace particle_renderer_tests
{
    using particletest::LogCapture;

    // Fixture shared by the tests below. MakeRenderer and MakeMesh build their subjects, and
    // AwakeAfterLoad is what the tests call to make a renderer check its slots and take up its
    // meshes. Meshes are created outside the scene objects, so the fixture keeps a list of them
    // and destroys them itself.
    class ParticleRendererTest : public particletest::ParticleFixture
    {
    protected:
        void TearDown() override
        {
            // Looks each mesh up by ID because a test may have destroyed it already, as
            // ADestroyedMeshLeavesTheCache does. A stale pointer would then be destroyed twice,
            // while a dead ID gives null and is skipped.
            for (InstanceID id : m_Meshes)
                if (Object* mesh = Object::IDToPointer(id))
                    DestroyObjectImmediate(mesh);
            // The base class cleans up last, after this fixture's own meshes are gone.
            ParticleFixture::TearDown();
        }

        // Puts the renderer on an object of its own, so a test can hold several renderers without
        // them sharing state.
        ParticleSystemRenderer* MakeRenderer(const char* name)
        {
            return static_cast<ParticleSystemRenderer*>(AddComponent(*MakeObject(name), TypeOf<ParticleSystemRenderer>()));
        }

        // A mesh of n vertices (positions along x, extent from them) and the given sub-meshes'
        // index lists; channels adds normals (1), tangents (2) and the UV sets up to uvSets.
        Mesh* MakeMesh(uint32_t n, const std::vector<std::vector<uint16_t>>& subMeshes,
                       int32_t topology = kMeshTopologyTriangles, bool normals = false, bool tangents = false,
                       int uvSets = 0)
        {
            Mesh* mesh = static_cast<Mesh*>(
                Object::CreateInstanceOfType(TypeOf<Mesh>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
            // Recorded before anything is filled in, so a mesh is cleaned up even if the test
            // stops later.
            m_Meshes.push_back(mesh->GetInstanceID());
            std::vector<Vector3f> positions(n);
            // Y alternates between 0 and 1 so that three neighbouring vertices don't lie on one
            // line. Five vertices span x 0 to 4 and y 0 to 1, which gives half sizes of 2 and 0.5.
            for (uint32_t i = 0; i < n; ++i)
                positions[i] = Vector3f((float)i, (float)(i % 2), 0.0f);
            mesh->SetVertices(positions.data(), n);
            if (normals)
            {
                std::vector<Vector3f> values(n, Vector3f(0.0f, 0.0f, 1.0f));
                mesh->SetNormals(values.data(), n);
            }
            if (tangents)
            {
                std::vector<Vector4f> values(n, Vector4f(1.0f, 0.0f, 0.0f, 1.0f));
                mesh->SetTangents(values.data(), n);
            }
            for (int set = 0; set < uvSets; ++set)
            {
                // Two floats per vertex, matching the dimension of 2 passed to SetUv. The values
                // don't matter to the tests, only that the channel is present.
                std::vector<float> uv(2 * n, 0.5f);
                mesh->SetUv(set, uv.data(), 2, n);
            }
            // The count comes first, so that each index list below has a sub-mesh to go into.
            mesh->SetSubMeshCount((uint32_t)subMeshes.size(), false);
            for (size_t s = 0; s < subMeshes.size(); ++s)
                mesh->SetIndices(subMeshes[s].data(), (uint32_t)subMeshes[s].size(), (uint32_t)s, topology,
                                 kSetIndices16Bit);
            // Runs after the positions are set, since the bounds are computed from them.
            mesh->RecalculateBounds();
            return mesh;
        }

        // IDs of the meshes made by MakeMesh, including those a test has destroyed since.
        std::vector<InstanceID> m_Meshes;
    };

    // One triangle over the first three vertices, so it suits a mesh of three or more.
    const std::vector<uint16_t> kTriangle = {0, 1, 2};

    // Loading raises the slot count to a minimum of two: 1 becomes 2, while 3 stays 3.
    TEST_F(ParticleRendererTest, ANewRendererHasItsDefaultsAndTwoMaterialSlotsAfterLoading)
    {
        ParticleSystemRenderer* renderer = MakeRenderer("R");
        renderer->SetMaterialCount(1);
        renderer->AwakeAfterLoad(0);
        EXPECT_EQ(0.5f, renderer->m_MaxParticleSize);
        EXPECT_EQ(2.0f, renderer->m_LengthScale);
        EXPECT_EQ(1.0f, renderer->m_NormalDirection);
        const uint8_t expected[] = {kParticleStreamPosition, kParticleStreamNormal, kParticleStreamColor,
                                    kParticleStreamTexCoord0};
        // Stops the test on a wrong count, because the memcmp below reads four bytes of the
        // renderer's list.
        ASSERT_EQ(4, renderer->GetVertexStreamCount());
        EXPECT_EQ(0, memcmp(expected, renderer->GetVertexStreams(), sizeof(expected)));
        EXPECT_EQ(2, renderer->GetMaterialCount());
        renderer->SetMaterialCount(3);
        renderer->AwakeAfterLoad(0);
        EXPECT_EQ(3, renderer->GetMaterialCount()) << "more slots are kept";
    }

    TEST_F(ParticleRendererTest, ConsistencyChecksClampSizesAndTheNormalDirection)
    {
        // Inputs on the first line, expected results on the second. A minimum of -1 is raised to
        // 0, and a maximum below the corrected minimum is raised to it: 0.3 and 0.1 end as 0.3 and
        // 0.3. The normal direction is held to 0 to 1, so 1.7 gives 1 and -0.5 gives 0. The last
        // row is in range and must come through unchanged.
        struct Case
        {
            float min, max, normal;
            float expectMin, expectMax, expectNormal;
        };
        const Case cases[] = {
            {-1.0f, -2.0f, 1.7f, 0.0f, 0.0f, 1.0f},
            {0.3f, 0.1f, -0.5f, 0.3f, 0.3f, 0.0f},
            {0.1f, 0.4f, 0.25f, 0.1f, 0.4f, 0.25f},
        };
        ParticleSystemRenderer* renderer = MakeRenderer("R");
        for (const Case& c : cases)
        {
            renderer->m_MinParticleSize = c.min;
            renderer->m_MaxParticleSize = c.max;
            renderer->m_NormalDirection = c.normal;
            renderer->CheckConsistency();
            EXPECT_EQ(c.expectMin, renderer->m_MinParticleSize) << c.min << " " << c.max;
            EXPECT_EQ(c.expectMax, renderer->m_MaxParticleSize) << c.min << " " << c.max;
            EXPECT_EQ(c.expectNormal, renderer->m_NormalDirection) << c.normal;
        }
    }

    // The cache is packed: a rejected mesh leaves no gap, so a cached index need not match the
    // slot the mesh was assigned to. Here the mesh in m_Mesh1 ends up at index 0.
    TEST_F(ParticleRendererTest, OnlyMeshesWithOneUsableSubMeshAreCachedAndTheyMoveToTheFront)
    {
        ParticleSystemRenderer* renderer = MakeRenderer("R");
        Mesh* twoSubMeshes = MakeMesh(3, {kTriangle, kTriangle});
        Mesh* valid = MakeMesh(5, {kTriangle});
        renderer->m_Mesh = twoSubMeshes;
        renderer->m_Mesh1 = valid;
        renderer->AwakeAfterLoad(0);
        EXPECT_EQ(valid, renderer->GetCachedMesh(0));
        EXPECT_EQ(nullptr, renderer->GetCachedMesh(1));
        EXPECT_EQ(1, renderer->GetMeshCount());
        // The extent is the length of the half sizes. Five vertices give 2 along x and 0.5 along
        // y, so sqrt(4.25), about 2.06. Only the cached mesh counts.
        EXPECT_NEAR(sqrtf(2.0f * 2.0f + 0.5f * 0.5f), renderer->GetMaxMeshExtent(), 1e-5f);

        // Indices past the vertices or too few of them: the mesh cannot be drawn.
        LogCapture log;
        renderer->m_Mesh = MakeMesh(3, {{0, 1, 3}});
        // Two indices don't make one triangle. In the mesh above, index 3 is out of range because
        // three vertices allow 0 to 2.
        renderer->m_Mesh1 = MakeMesh(3, {{0, 1}});
        // The usable mesh now sits behind two rejected ones and must still arrive at index 0.
        renderer->m_Mesh2 = valid;
        renderer->AwakeAfterLoad(0);
        EXPECT_EQ(valid, renderer->GetCachedMesh(0));
        EXPECT_EQ(1, renderer->GetMeshCount());
    }

    TEST_F(ParticleRendererTest, AStripIsDrawnAsItsTriangleListAndAListMeshUsesItsOwnIndices)
    {
        ParticleSystemRenderer* renderer = MakeRenderer("R");
        renderer->m_Mesh = MakeMesh(4, {{0, 1, 2, 3}}, kMeshTopologyTriangleStrip);
        renderer->AwakeAfterLoad(0);
        ASSERT_EQ(1, renderer->GetMeshCount());
        // This is a reference into the renderer's cache, so it is compared before the next
        // AwakeAfterLoad rebuilds that cache.
        const dynamic_array<uint16_t>& converted = renderer->GetCachedMeshIndices(0);
        // The strip's second triangle is 1, 2, 3 with its winding reversed. It is written as 2, 1,
        // 3 so that both triangles face the same way, and four strip indices become six list
        // indices.
        EXPECT_EQ((std::vector<uint16_t>{0, 1, 2, 2, 1, 3}), std::vector<uint16_t>(converted.begin(), converted.end()));

        // Loading on the same renderer also shows that the strip's converted indices don't linger
        // once a list mesh takes the slot.
        renderer->m_Mesh = MakeMesh(3, {kTriangle});
        renderer->AwakeAfterLoad(0);
        ASSERT_EQ(1, renderer->GetMeshCount());
        EXPECT_TRUE(renderer->GetCachedMeshIndices(0).empty()) << "the mesh's own index buffer serves";
    }

    // AwakeAfterLoad is not called again after the meshes are destroyed, so the cache has to
    // reflect the destruction without a reload.
    TEST_F(ParticleRendererTest, ADestroyedMeshLeavesTheCache)
    {
        ParticleSystemRenderer* renderer = MakeRenderer("R");
        Mesh* first = MakeMesh(3, {kTriangle});
        Mesh* second = MakeMesh(3, {kTriangle});
        renderer->m_Mesh = first;
        renderer->m_Mesh1 = second;
        renderer->AwakeAfterLoad(0);
        ASSERT_EQ(2, renderer->GetMeshCount());
        // The later mesh goes first, which leaves the front of the cache intact and the count at
        // 1.
        DestroyObjectImmediate(second);
        EXPECT_EQ(first, renderer->GetCachedMesh(0));
        EXPECT_EQ(nullptr, renderer->GetCachedMesh(1));
        EXPECT_EQ(1, renderer->GetMeshCount());
        DestroyObjectImmediate(first);
        EXPECT_EQ(nullptr, renderer->GetCachedMesh(0));
        EXPECT_EQ(0, renderer->GetMeshCount()) << "a cleared first slot stops mesh particles";
    }

    // [SECTION] Vertex layouts
    struct ExpectedChannel
    {
        // Serves both as the index into layout.channels and as the bit number in
        // layout.channelMask.
        int channel;
        int format;
        // Number of components, not bytes. A colour has four components of one byte, while a float
        // channel takes four bytes for each.
        int dimension;
    };

    // One row of the custom layout table. The name labels failures and also names the object the
    // renderer is put on.
    struct LayoutCase
    {
        const char* name;
        std::vector<uint8_t> streams;  // custom list
        // Bytes per vertex, equal to the sum of the sizes of the channels listed below.
        int stride;
        std::vector<ExpectedChannel> channels;  // every present channel, in channel order
        // The stream list the layout reports after the build. It can differ from the input: a
        // position is put in front, fixed streams come before the tail, and repeated or unusable
        // entries are gone.
        std::vector<uint8_t> effective;
    };

    ::testing::AssertionResult HasChannels(const ParticleVertexLayout& layout, const std::vector<ExpectedChannel>& expected)
    {
        // Both totals grow as the expected channels are walked and are compared with the layout at
        // the end. The expected list must be in memory order, because each channel has to start
        // exactly where the previous one stopped.
        uint32_t mask = 0;
        int offset = 0;
        for (const ExpectedChannel& e : expected)
        {
            mask |= 1u << e.channel;
            const ChannelInfo& c = layout.channels[e.channel];
            if (c.format != e.format || c.dimension != e.dimension || c.offset != offset)
                return ::testing::AssertionFailure() << "channel " << e.channel << ": format " << (int)c.format << " dim "
                                                     << (int)c.dimension << " offset " << (int)c.offset;
            // Three floats add 12 bytes and a colour adds 4. For the default layout the offsets
            // run 0, 12, 24, 28 and finish at 36.
            offset += e.dimension * (e.format == kChannelFormatColor ? 1 : 4);
        }
        // The loop looks only at expected channels, so this comparison is what catches an extra
        // one in the layout.
        if (mask != layout.channelMask)
            return ::testing::AssertionFailure() << "mask " << layout.channelMask << ", expected " << mask;
        // Catches padding or unclaimed bytes after the last channel.
        if (offset != layout.stride)
            return ::testing::AssertionFailure() << "declared " << offset << " bytes, stride " << layout.stride;
        return ::testing::AssertionSuccess();
    }

    // Copies the layout's streams up to the end marker. The bound on the index matters for a
    // completely full list, which has no room for a marker.
    std::vector<uint8_t> EffectiveList(const ParticleVertexLayout& layout)
    {
        std::vector<uint8_t> out;
        for (int i = 0; i < kParticleStreamListBytes && layout.streams[i] != kParticleStreamListEnd; ++i)
            out.push_back(layout.streams[i]);
        return out;
    }

    TEST_F(ParticleRendererTest, TheDefaultLayoutIsPositionNormalColourAndOneUV)
    {
        ParticleSystemRenderer* renderer = MakeRenderer("R");
        EXPECT_TRUE(renderer->IsVertexLayoutStale()) << "the first use builds";
        UpdateVertexFormat(*renderer);
        const ParticleVertexLayout& layout = renderer->GetVertexLayout();
        EXPECT_EQ(36, layout.stride);
        EXPECT_TRUE(HasChannels(layout, {{kShaderChannelVertex, kChannelFormatFloat, 3},
                                         {kShaderChannelNormal, kChannelFormatFloat, 3},
                                         {kShaderChannelColor, kChannelFormatColor, 4},
                                         {kShaderChannelTexCoord0, kChannelFormatFloat, 2}}));
        EXPECT_EQ(0u, layout.batchKey);
        EXPECT_NE(nullptr, layout.format);
        // Asking the manager again with the same channels must return the same pointer, so
        // renderers with equal layouts can be compared by format.
        EXPECT_EQ(layout.format, GetVertexFormatManager().GetVertexFormat(layout.channels)) << "the shared format";
        EXPECT_FALSE(renderer->IsVertexLayoutStale());
    }

    TEST_F(ParticleRendererTest, CustomListsPackTheTailIntoTextureCoordinates)
    {
        const int F = kChannelFormatFloat;
        // Tail streams are packed in list order, four floats to a texture coordinate. In the first
        // row, centre (3) and size (1) fill TexCoord0 and age opens TexCoord1: 12 + 4 + 16 + 4 =
        // 36 bytes. In the last row, 4 + 4 + 4 + 3 makes 15 floats, so the aging random's 4 would
        // pass 16 and it is dropped whole. Size1 comes later but still fits in the one float left,
        // so a dropped stream doesn't end the packing.
        const LayoutCase cases[] = {
            {"centre, size and age",
             {kParticleStreamPosition, kParticleStreamColor, kParticleStreamCenter, kParticleStreamSize1, kParticleStreamAge},
             36,
             {{kShaderChannelVertex, F, 3}, {kShaderChannelColor, kChannelFormatColor, 4}, {kShaderChannelTexCoord0, F, 4},
              {kShaderChannelTexCoord1, F, 1}},
             {kParticleStreamPosition, kParticleStreamColor, kParticleStreamCenter, kParticleStreamSize1, kParticleStreamAge}},
            {"custom data and velocity",
             {kParticleStreamPosition, kParticleStreamCustom0_4, kParticleStreamVelocity},
             40,
             {{kShaderChannelVertex, F, 3}, {kShaderChannelTexCoord0, F, 4}, {kShaderChannelTexCoord1, F, 3}},
             {kParticleStreamPosition, kParticleStreamCustom0_4, kParticleStreamVelocity}},
            {"tangent listed first lands after the tail",
             {kParticleStreamTangent, kParticleStreamPosition, kParticleStreamTexCoord0},
             36,
             {{kShaderChannelVertex, F, 3}, {kShaderChannelTexCoord0, F, 2}, {kShaderChannelTangent, F, 4}},
             {kParticleStreamPosition, kParticleStreamTangent, kParticleStreamTexCoord0}},
            {"a list without a position gets one first",
             {kParticleStreamColor, kParticleStreamTexCoord0},
             24,
             {{kShaderChannelVertex, F, 3}, {kShaderChannelColor, kChannelFormatColor, 4}, {kShaderChannelTexCoord0, F, 2}},
             {kParticleStreamPosition, kParticleStreamColor, kParticleStreamTexCoord0}},
            {"a fixed stream listed twice is laid out once",
             {kParticleStreamPosition, kParticleStreamColor, kParticleStreamPosition},
             16,
             {{kShaderChannelVertex, F, 3}, {kShaderChannelColor, kChannelFormatColor, 4}},
             {kParticleStreamPosition, kParticleStreamColor}},
            {"a 20-float tail keeps the 16 that fit",
             {kParticleStreamPosition, kParticleStreamCustom0_4, kParticleStreamCustom1_4, kParticleStreamFixedRandom4,
              kParticleStreamVelocity, kParticleStreamAgingRandom4, kParticleStreamSize1},
             12 + 64,
             {{kShaderChannelVertex, F, 3}, {kShaderChannelTexCoord0, F, 4}, {kShaderChannelTexCoord1, F, 4},
              {kShaderChannelTexCoord2, F, 4}, {kShaderChannelTexCoord3, F, 4}},
             {kParticleStreamPosition, kParticleStreamCustom0_4, kParticleStreamCustom1_4, kParticleStreamFixedRandom4,
              kParticleStreamVelocity, kParticleStreamSize1}},
        };
        for (const LayoutCase& c : cases)
        {
            SCOPED_TRACE(c.name);
            ParticleSystemRenderer* renderer = MakeRenderer(c.name);
            // Without this flag the custom list is ignored and the default streams are laid out.
            renderer->m_UseCustomVertexStreams = true;
            renderer->SetVertexStreams(c.streams.data(), (int)c.streams.size());
            LogCapture log;
            UpdateVertexFormat(*renderer);
            const ParticleVertexLayout& layout = renderer->GetVertexLayout();
            EXPECT_EQ(c.stride, layout.stride);
            EXPECT_TRUE(HasChannels(layout, c.channels));
            EXPECT_EQ(c.effective, EffectiveList(layout));
            // Zero is the key of the default streams, so a custom list needs a different one to be
            // kept apart from them.
            EXPECT_NE(0u, layout.batchKey);
        }
    }

    // An empty list must not produce a vertex of zero bytes. The position is added as for other
    // lists without one, giving three floats or 12 bytes.
    TEST_F(ParticleRendererTest, CustomStreamsSwitchedOnWithAnEmptyListStillBuildALayout)
    {
        ParticleSystemRenderer* renderer = MakeRenderer("R");
        renderer->m_UseCustomVertexStreams = true;
        renderer->SetVertexStreams(nullptr, 0);
        EXPECT_TRUE(renderer->IsVertexLayoutStale());
        UpdateVertexFormat(*renderer);
        EXPECT_EQ(12, renderer->GetVertexLayout().stride) << "the position every writer writes";
        EXPECT_NE(nullptr, renderer->GetVertexLayout().format);
    }

    TEST_F(ParticleRendererTest, UnexpectedStreamsAreReportedOncePerRebuildAndSkipped)
    {
        ParticleSystemRenderer* renderer = MakeRenderer("R");
        renderer->m_UseCustomVertexStreams = true;
        // 45 is not a known stream. It stands between two valid ones to show that the entry after
        // it is still laid out.
        const uint8_t streams[] = {kParticleStreamPosition, 45, kParticleStreamColor};
        renderer->SetVertexStreams(streams, 3);
        {
            // The scope ends this capture before the second one below starts, so the two counts
            // don't mix.
            LogCapture log;
            UpdateVertexFormat(*renderer);
            EXPECT_EQ(1, log.Count("Unexpected Particle System vertex stream (45)"));
            UpdateVertexFormat(*renderer);
            EXPECT_EQ(1, log.Count("Unexpected Particle System vertex stream (45)")) << "no rebuild, no report";
        }
        // Position 12 plus colour 4; the skipped entry takes up no space.
        EXPECT_EQ(16, renderer->GetVertexLayout().stride);
        EXPECT_EQ((std::vector<uint8_t>{kParticleStreamPosition, kParticleStreamColor}),
                  EffectiveList(renderer->GetVertexLayout()));

        // Tail streams past the 16 floats are reported by id too.
        const uint8_t overflow[] = {kParticleStreamCustom0_4, kParticleStreamCustom1_4, kParticleStreamFixedRandom4,
                                    kParticleStreamAgingRandom4, kParticleStreamSpeed};
        // Setting a new list makes the layout stale, so the next update rebuilds and reports
        // again. The first four streams use all 16 floats, which leaves no room for the speed,
        // whose id is 20.
        renderer->SetVertexStreams(overflow, 5);
        LogCapture log;
        UpdateVertexFormat(*renderer);
        EXPECT_EQ(1, log.Count("Unexpected Particle System vertex stream (20)"));
        // The list names no position, so the 12 bytes are the added one and the 64 are the full
        // tail.
        EXPECT_EQ(12 + 64, renderer->GetVertexLayout().stride);
    }

    TEST_F(ParticleRendererTest, EqualListsShareABatchKeyAndDefaultStreamsHaveNone)
    {
        const uint8_t streams[] = {kParticleStreamPosition, kParticleStreamColor, kParticleStreamVelocity};
        const uint8_t other[] = {kParticleStreamPosition, kParticleStreamColor, kParticleStreamSpeed};
        ParticleSystemRenderer* a = MakeRenderer("A");
        ParticleSystemRenderer* b = MakeRenderer("B");
        // Both renderers first build a layout from a different list, so the later keys are
        // computed over storage that has been used before.
        for (ParticleSystemRenderer* r : {a, b})
        {
            r->m_UseCustomVertexStreams = true;
            r->SetVertexStreams(other, 3);
            UpdateVertexFormat(*r);
        }
        // A longer list before must leave nothing behind the end marker that the key would see.
        a->SetVertexStreams(streams, 3);
        // B goes through a two-entry list on its way to three, while A gets the three at once. The
        // route taken must not show in the key.
        b->SetVertexStreams(streams, 2);
        UpdateVertexFormat(*a);
        UpdateVertexFormat(*b);
        b->SetVertexStreams(streams, 3);
        UpdateVertexFormat(*b);
        const uint8_t list[kParticleStreamListBytes] = {kParticleStreamPosition, kParticleStreamColor,
                                                        kParticleStreamVelocity};
        uint8_t expected[kParticleStreamListBytes];
        // The hash covers the whole fixed-size list, not just the entries in use. The unused bytes
        // must therefore hold the end marker, and the seed below must match the renderer's.
        memset(expected, kParticleStreamListEnd, sizeof(expected));
        memcpy(expected, list, 3);
        EXPECT_EQ(ComputeXXHash32(expected, sizeof(expected), 0x8F37154Bu), a->GetVertexLayout().batchKey);
        EXPECT_EQ(a->GetVertexLayout().batchKey, b->GetVertexLayout().batchKey);
        EXPECT_EQ(a->GetVertexLayout().format, b->GetVertexLayout().format);
        // Switching the flag is enough to make the layout stale. The custom list is still set, but
        // the default streams are used again, with key 0 and 36 bytes.
        b->m_UseCustomVertexStreams = false;
        EXPECT_TRUE(b->IsVertexLayoutStale());
        UpdateVertexFormat(*b);
        EXPECT_EQ(0u, b->GetVertexLayout().batchKey);
        EXPECT_EQ(36, b->GetVertexLayout().stride);
    }

    TEST_F(ParticleRendererTest, MeshModeFollowsTheFirstMeshsChannels)
    {
        const int F = kChannelFormatFloat;
        ParticleSystemRenderer* renderer = MakeRenderer("R");
        renderer->m_RenderMode = kParticleRenderMesh;
        // The mesh has normals, tangents and two UV sets, and each of these shows up in the layout
        // checked below.
        renderer->m_Mesh = MakeMesh(3, {kTriangle}, kMeshTopologyTriangles, true, true, 2);
        // Puts the mesh in the cache. It has to come before UpdateVertexFormat, which picks the
        // channels from the cached mesh.
        renderer->AwakeAfterLoad(0);
        UpdateVertexFormat(*renderer);
        const ParticleVertexLayout& layout = renderer->GetVertexLayout();
        EXPECT_EQ((std::vector<uint8_t>{kParticleStreamPosition, kParticleStreamNormal, kParticleStreamColor,
                                        kParticleStreamTangent}),
                  EffectiveList(layout));
        // 12 position, 12 normal, 4 colour, 8 and 16 for the two texture coordinates and 16
        // tangent. The texture coordinates come from the mesh's UV sets and are counted in
        // texCoordStreamCount, so they don't appear in the stream list.
        EXPECT_EQ(68, layout.stride);
        EXPECT_TRUE(HasChannels(layout, {{kShaderChannelVertex, F, 3}, {kShaderChannelNormal, F, 3},
                                         {kShaderChannelColor, kChannelFormatColor, 4}, {kShaderChannelTexCoord0, F, 2},
                                         {kShaderChannelTexCoord1, F, 4}, {kShaderChannelTangent, F, 4}}));
        EXPECT_EQ(2, layout.texCoordStreamCount);
        EXPECT_TRUE(renderer->IsVertexLayoutStale()) << "mesh mode rebuilds on every update";

        // Without a cached mesh the renderer's own list serves, with its position.
        renderer->m_Mesh = PPtr<Mesh>();
        const uint8_t streams[] = {kParticleStreamColor};
        renderer->SetVertexStreams(streams, 1);
        // Clearing m_Mesh does not by itself show that the cache is empty, so the renderer is
        // loaded again before the layout is rebuilt.
        renderer->AwakeAfterLoad(0);
        UpdateVertexFormat(*renderer);
        // Position 12 plus colour 4. The custom stream flag was not set in this test, yet the
        // renderer's list is the one used.
        EXPECT_EQ(16, renderer->GetVertexLayout().stride);
        EXPECT_TRUE(HasChannels(renderer->GetVertexLayout(),
                                {{kShaderChannelVertex, F, 3}, {kShaderChannelColor, kChannelFormatColor, 4}}));
    }
}

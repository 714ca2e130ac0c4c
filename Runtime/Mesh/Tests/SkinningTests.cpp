// CPU skinning: the packed and strided kernels against a double-precision reference, the
// positions-only fallback, the last vertex of a tight buffer, blend shapes under bones, the
// cloth matrix, skin matrices from bone transforms with missing bones, and a renderer's
// records and immediate skinning into its skinned buffer.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <memory>
#include <random>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/QuaternionOps.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/SharedGfxBuffer.h"
#include "Runtime/Mesh/MeshRenderNodeData.h"
#include "Runtime/Mesh/SharedMeshRenderingData.h"
#include "Runtime/GfxDevice/Tests/Support/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/Tests/ThreadedTestSupport.h"
#include "Runtime/GfxDevice/threaded/ThreadedBuffer.h"
#include "Runtime/Mesh/MeshRecords.h"
#include "Runtime/Mesh/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Mesh/Renderers/SkinnedMeshRendererManager.h"
#include "Runtime/Objects/Player/PlayerLoopSlots.h"
#include "Runtime/Objects/Tests/SerializeTestSupport.h"
#include "Runtime/Mesh/Renderers/Skinning.h"
#include "Runtime/Mesh/SharedMeshData.h"
#include "Runtime/Mesh/Tests/FakeAnimationModule.h"
#include "Runtime/Mesh/Tests/MeshTestSupport.h"
#include "Runtime/Mesh/Tests/SpriteTestSupport.h"
#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Startup/ICloth.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/Mesh/VertexData.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Textures/MeshDrawing.h"

namespace skinning_tests
{

namespace
{
    // A vertex layout of stream 0: offsets in floats, -1 for an absent channel.
    struct Layout
    {
        // Names the layout in traces, so a failing case can be told from the others.
        const char* what;
        // Both channel offsets count floats from the start of the vertex and are turned into bytes
        // in Info.
        int normal;
        int tangent;
        // Whole vertex size in floats, including channels that skinning leaves alone. Seven floats
        // make a stride of 28 bytes.
        int strideFloats;
    };

    // The bone count is handed to the kernels unchanged. A count other than 1 or 2, such as 3,
    // goes with the four-influence list and is compared with the four-bone blend.
    struct SkinCase
    {
        int bones;  // bones per vertex as asked
        Layout layout;
    };

    // Random bones, influences and vertices, with the result of a double-precision reference.
    struct SkinScene
    {
        // Everything is drawn from one generator in a fixed order, so adding or moving a draw
        // changes all later data of the scene. Each vertex gets one influence set in three forms:
        // four weights, the first two rescaled, and the first index alone.
        SkinScene(const SkinCase& c, uint32_t count) : layout(c.layout), vertexCount(count)
        {
            // The seed depends on the case alone, so a failure repeats on the next run. Four bones
            // with ten floats give 1234 + 28 + 10 = 1272; two layouts with equal stride and bone
            // count get the same numbers.
            std::mt19937 rng(1234u + (uint32_t)c.bones * 7u + (uint32_t)c.layout.strideFloats);
            std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
            for (int b = 0; b < kBones; ++b)
            {
                // The fixed w of 1.5 keeps the quaternion's length at 1.5 or more, so normalising
                // cannot divide by something near zero.
                Quaternionf q(unit(rng), unit(rng), unit(rng), 1.5f);
                // Scale differs per axis, between 0.8 and 1.2 on x and z. A normal turned by the
                // inverse transpose would therefore differ from one turned by the blended matrix
                // itself, which is what Reference computes.
                bones[b].SetTRS(Vector3f(unit(rng) * 3, unit(rng) * 3, unit(rng) * 3), Normalize(q),
                                Vector3f(1 + 0.2f * unit(rng), 1, 1 - 0.2f * unit(rng)));
            }
            // Every float is random, tangent w and colour included, so a channel that should be
            // carried over unchanged has a value worth comparing.
            source.resize((size_t)count * layout.strideFloats);
            for (float& f : source)
                f = unit(rng) * 4;
            for (uint32_t v = 0; v < count; ++v)
            {
                BoneInfluence influence{};
                float sum = 0;
                for (int k = 0; k < 4; ++k)
                {
                    // At least 0.1 per weight keeps both the sum of four and the sum of the first
                    // two well away from zero, as both are divisors below.
                    influence.weight[k] = 0.1f + fabsf(unit(rng));
                    // The same bone may come up twice in one vertex; its weights then simply add
                    // up in the blend.
                    influence.boneIndex[k] = (int32_t)(rng() % kBones);
                    sum += influence.weight[k];
                }
                // Dividing by the sum makes the four weights add up to one, up to rounding, so the
                // blend is a weighted average of the matrices.
                for (float& w : influence.weight)
                    w /= sum;
                four.push_back(influence);
                // Two influences need weights that add up to one by themselves. First weights of
                // 0.3 and 0.1 have a pair sum of 0.4 and become 0.75 and 0.25.
                const float pair = influence.weight[0] + influence.weight[1];
                two.push_back(BoneWeights2{{influence.weight[0] / pair, influence.weight[1] / pair},
                                           {influence.boneIndex[0], influence.boneIndex[1]}});
                // A single influence is a bare bone index with an implied weight of one.
                one.push_back(influence.boneIndex[0]);
            }
        }

        // The element type behind the pointer depends on the count, so it must be passed along
        // with the matching bonesPerVertex. Anything but 1 or 2 yields the four-influence list.
        const void* Influences(int bones) const
        {
            return bones == 1 ? (const void*)one.data() : bones == 2 ? (const void*)two.data() : (const void*)four.data();
        }

        // The result points into this scene and into output and owns neither, so both must outlive
        // it and output must not be resized before SkinMesh has run.
        SkinMeshInfo Info(int bonesPerVertex, std::vector<float>& output) const
        {
            // The filler lies far outside the source range of -4 to 4, so a float the kernel
            // leaves unwritten shows up as a mismatch.
            output.assign(source.size(), -999.0f);
            SkinMeshInfo info;
            info.cachedPose = bones;
            info.boneCount = kBones;
            info.bonesPerVertex = bonesPerVertex;
            // The list is chosen by the same rule as in Influences, while bonesPerVertex above
            // keeps the value as asked. A count of 3 thus arrives with four influences per vertex.
            info.influences = Influences(bonesPerVertex == 1 || bonesPerVertex == 2 ? bonesPerVertex : 4);
            info.source = reinterpret_cast<const uint8_t*>(source.data());
            info.destination = output.data();
            info.stride = (uint32_t)layout.strideFloats * 4;
            info.vertexCount = vertexCount;
            info.skinNormals = layout.normal >= 0;
            info.skinTangents = layout.tangent >= 0;
            // An absent channel gets offset 0, which is also where the position lies, so the two
            // skin flags decide whether an offset means anything.
            info.normalOffset = layout.normal >= 0 ? (uint32_t)layout.normal * 4 : 0;
            info.tangentOffset = layout.tangent >= 0 ? (uint32_t)layout.tangent * 4 : 0;
            return info;
        }

        // The blended matrix of vertex v in doubles, applied to three floats at offset.
        void Reference(int bones, uint32_t v, int offset, bool point, double out[3]) const
        {
            // The matrices are blended first and the vertex is multiplied once. Accumulating in
            // doubles keeps the reference's own rounding far below the tolerance in Near.
            double m[16] = {};
            const int count = bones == 1 ? 1 : bones == 2 ? 2 : 4;
            for (int k = 0; k < count; ++k)
            {
                // Reads the same influence form that Influences hands to the kernel for this
                // count, since the rescaled pair weights differ from the first two of the four.
                const int index = bones == 1 ? one[v] : bones == 2 ? two[v].boneIndex[k] : four[v].boneIndex[k];
                const double w = bones == 1 ? 1.0 : bones == 2 ? two[v].weight[k] : four[v].weight[k];
                for (int e = 0; e < 16; ++e)
                    m[e] += w * bones_(index)[e];
            }
            const float* in = source.data() + (size_t)v * layout.strideFloats + offset;
            // The matrix is column-major: element r + 4 * c is row r of column c, and 12 to 14
            // hold the translation. Directions leave the translation out and are not renormalised,
            // so the kernels' normals are expected at their scaled length.
            for (int r = 0; r < 3; ++r)
                out[r] = m[r] * in[0] + m[r + 4] * in[1] + m[r + 8] * in[2] + (point ? m[r + 12] : 0.0);
        }
        // Reference has an int parameter called bones that hides the array, and this accessor gets
        // round that.
        const float* bones_(int index) const { return bones[index].GetPtr(); }

        static constexpr int kBones = 12;
        Layout layout;
        uint32_t vertexCount;
        Matrix4x4f bones[kBones];
        std::vector<float> source;
        std::vector<BoneInfluence> four;
        std::vector<BoneWeights2> two;
        std::vector<int32_t> one;
    };

    ::testing::AssertionResult Near(const double expected[3], const float* actual)
    {
        // The tolerance grows with the length of the expected vector but does not shrink below
        // that of length one. A length of 5 allows 5e-5 per component, a length of 0.1 still
        // allows 1e-5.
        const double magnitude = sqrt(expected[0] * expected[0] + expected[1] * expected[1] + expected[2] * expected[2]);
        for (int i = 0; i < 3; ++i)
            if (fabs(expected[i] - actual[i]) > 1e-5 * (magnitude > 1 ? magnitude : 1))
                return ::testing::AssertionFailure() << "component " << i << ": " << actual[i] << " vs " << expected[i];
        return ::testing::AssertionSuccess();
    }

    // The values are the label, the normal offset, the tangent offset and the stride.
    const Layout kPosition = {"position", -1, -1, 3};
    const Layout kPositionNormal = {"position, normal", 3, -1, 6};
    // Three floats of position, three of normal and four of tangent, without gaps.
    const Layout kPacked = {"position, normal, tangent", 3, 6, 10};
    // Not the packed layouts: a colour after the normal, or the tangent first.
    const Layout kWithColour = {"position, normal, colour", 3, -1, 7};
    // The stride of ten floats equals that of the packed layout, so stride alone cannot tell them
    // apart; the offsets have to be looked at too.
    const Layout kTangentFirst = {"position, tangent, normal", 7, 3, 10};

    class SkinningKernels : public ::testing::TestWithParam<SkinCase>
    {
    };
}

// Each skinned channel is compared with the reference for every vertex, and the parts that bones
// must not touch are compared exactly with the source.
TEST_P(SkinningKernels, MatchTheDoublePrecisionReferenceForEveryVertex)
{
    const SkinCase c = GetParam();
    // An odd vertex count is no multiple of 2, 4 or 8, so a kernel working in batches also has to
    // get its leftover vertices right.
    SkinScene scene(c, 97);
    std::vector<float> output;
    SkinMeshInfo info = scene.Info(c.bones, output);
    SkinMesh(info);
    // Mirrors the choice made in Info: a request for 3 is checked against all four weights.
    const int bones = c.bones == 1 || c.bones == 2 ? c.bones : 4;
    for (uint32_t v = 0; v < scene.vertexCount; ++v)
    {
        const float* out = output.data() + (size_t)v * c.layout.strideFloats;
        double expected[3];
        scene.Reference(bones, v, 0, true, expected);
        ASSERT_TRUE(Near(expected, out)) << "position of " << v;
        if (c.layout.normal >= 0)
        {
            // Normals are directions, so point is false and the bones' translation must not show
            // up in them.
            scene.Reference(bones, v, c.layout.normal, false, expected);
            ASSERT_TRUE(Near(expected, out + c.layout.normal)) << "normal of " << v;
        }
        if (c.layout.tangent >= 0)
        {
            scene.Reference(bones, v, c.layout.tangent, false, expected);
            ASSERT_TRUE(Near(expected, out + c.layout.tangent)) << "tangent of " << v;
            const float* in = scene.source.data() + (size_t)v * c.layout.strideFloats;
            // The fourth tangent component is a sign and not part of the direction. It has to come
            // through bit for bit, hence the exact comparison instead of Near.
            EXPECT_EQ(out[c.layout.tangent + 3], in[c.layout.tangent + 3]) << "tangent w of " << v;
        }
        // Among the instantiated cases a stride of seven floats occurs just in the layout with a
        // colour, whose float 6 must be copied along with the skinned part.
        if (c.layout.strideFloats == 7)
        {
            EXPECT_EQ(out[6], scene.source[(size_t)v * 7 + 6]) << "colour of " << v;
        }
    }
}

// Each count of 1, 2 and 4 runs over the three packed layouts. The last three cases add the
// layouts with other offsets and a bone count of 3.
INSTANTIATE_TEST_SUITE_P(
    BonesAndLayouts, SkinningKernels,
    ::testing::Values(SkinCase{1, kPosition}, SkinCase{1, kPositionNormal}, SkinCase{1, kPacked}, SkinCase{2, kPosition},
                      SkinCase{2, kPositionNormal}, SkinCase{2, kPacked}, SkinCase{4, kPosition},
                      SkinCase{4, kPositionNormal}, SkinCase{4, kPacked}, SkinCase{4, kWithColour},
                      SkinCase{2, kTangentFirst}, SkinCase{3, kPacked}));

// Info asks for tangents but not for normals here. That pairing falls back to skinning positions
// alone, with the rest of the vertex copied.
TEST(Skinning, TangentsWithoutNormalsSkinPositionsAndKeepTheSourceTangents)
{
    // Position then a four-float tangent.
    const Layout layout = {"position, tangent", -1, 3, 7};
    SkinScene scene(SkinCase{2, layout}, 9);
    std::vector<float> output;
    SkinMeshInfo info = scene.Info(2, output);
    SkinMesh(info);
    for (uint32_t v = 0; v < scene.vertexCount; ++v)
    {
        double expected[3];
        scene.Reference(2, v, 0, true, expected);
        EXPECT_TRUE(Near(expected, output.data() + (size_t)v * 7)) << v;
        // The tangent starts at float 3 and its four floats are 16 bytes. The bytes must equal the
        // source, which shows that it was copied and not turned.
        EXPECT_EQ(memcmp(output.data() + (size_t)v * 7 + 3, scene.source.data() + (size_t)v * 7 + 3, 16), 0) << v;
    }
}

// Four floats loaded at a three-float position would run past the block on the last vertex, so
// that vertex needs its own treatment whatever the layout.
TEST(Skinning, TheLastVertexOfATightBufferIsSkinnedWithoutReadingPastIt)
{
    // Heap blocks of exactly the vertices, so a read or write past the end is caught.
    for (const Layout& layout : {kPosition, kWithColour})
    {
        SCOPED_TRACE(layout.what);
        SkinScene scene(SkinCase{4, layout}, 5);
        const size_t bytes = scene.source.size() * sizeof(float);
        std::unique_ptr<uint8_t[]> source(new uint8_t[bytes]), destination(new uint8_t[bytes]);
        memcpy(source.get(), scene.source.data(), bytes);
        // Info insists on an output vector. Its buffer is replaced by the exact heap block two
        // lines further on.
        std::vector<float> unused;
        SkinMeshInfo info = scene.Info(4, unused);
        info.source = source.get();
        info.destination = destination.get();
        SkinMesh(info);
        double expected[3];
        // Index 4 is the last of the five vertices.
        scene.Reference(4, 4, 0, true, expected);
        float last[3];
        // The last vertex starts one stride before the end. With the colour layout the block has 5
        // * 28 = 140 bytes, so it is read from byte 112.
        memcpy(last, destination.get() + bytes - (size_t)layout.strideFloats * 4, sizeof(last));
        EXPECT_TRUE(Near(expected, last));
    }
}

// One vertex is moved by a shape and both by a bone, so the result shows that each step ran and
// that both reach the output.
TEST(Skinning, BlendShapesApplyBeforeTheBonesAndAloneAreCopied)
{
    meshtest::ScopedMesh mesh;
    const Vector3f positions[2] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0)};
    mesh->SetVertices(positions, 2);
    BlendShapeData shapes;
    // The channel moves vertex 1 alone, by two units along y at full weight.
    meshtest::AddOneFrameChannel(shapes, {1}, Vector3f(0, 2, 0));
    const VertexData& data = mesh->GetVertexData();
    // A mesh with positions alone has twelve bytes per vertex. The hard-coded stride and the
    // six-float output below depend on it.
    ASSERT_EQ(data.GetStream(0).stride, 12u);

    Matrix4x4f bone;
    bone.SetTranslate(Vector3f(0, 0, 5));
    // With one bone per vertex the influences are plain indices, one int per vertex.
    const int32_t indices[2] = {0, 0};
    // Weights are percentages: 50 applies half of the shape, so vertex 1 goes up by 1 and not by
    // 2.
    const float weight = 50;
    float out[6] = {};
    SkinMeshInfo info;
    info.cachedPose = &bone;
    info.boneCount = 1;
    info.bonesPerVertex = 1;
    info.influences = indices;
    info.blendShapeWeights = &weight;
    info.blendShapeCount = 1;
    info.blendShapes = &shapes;
    // The raw source pointer below leads into this same vertex data, so both describe the same
    // vertices.
    info.sourceData = &data;
    info.source = data.GetDataPtr() + data.GetStream(0).offset;
    info.destination = out;
    info.stride = 12;
    info.vertexCount = 2;
    SkinMesh(info);
    EXPECT_EQ(Vector3f(out[0], out[1], out[2]), Vector3f(0, 0, 5));
    // From (1, 0, 0) the half shape gives (1, 1, 0), and the bone's translation then gives (1, 1,
    // 5).
    EXPECT_EQ(Vector3f(out[3], out[4], out[5]), Vector3f(1, 1, 5));

    // No bones: the shaped vertices as they are.
    info.cachedPose = nullptr;
    info.boneCount = 0;
    SkinMesh(info);
    EXPECT_EQ(Vector3f(out[3], out[4], out[5]), Vector3f(1, 1, 0));
    // The mesh's own vertices are untouched.
    EXPECT_EQ(reinterpret_cast<const float*>(info.source)[4], 0.0f);
}

// A matrix with a bone count of zero means the cloth case: the upper 3x3 part is applied to
// positions, and the normal is copied.
TEST(Skinning, TheClothMatrixTurnsPositionsOnlyAndNoDestinationWritesNothing)
{
    // Position and normal of one vertex.
    const float source[6] = {1, 2, 3, 0, 1, 0};
    float out[6] = {};
    Matrix4x4f root;
    root.SetScale(Vector3f(2, 3, 4));
    root.Get(0, 3) = 100;  // the translation is not applied
    SkinMeshInfo info;
    info.cachedPose = &root;
    info.boneCount = 0;
    info.source = reinterpret_cast<const uint8_t*>(source);
    info.stride = 24;
    info.vertexCount = 1;
    // No destination has been set at this point, so the call has to return without writing.
    SkinMesh(info);
    EXPECT_EQ(out[0], 0.0f);
    info.destination = out;
    SkinMesh(info);
    // Each component is scaled by itself: 1 * 2, 2 * 3 and 3 * 4. The 100 in the translation
    // column would have made x 102.
    EXPECT_EQ(Vector3f(out[0], out[1], out[2]), Vector3f(2, 6, 12));
    EXPECT_EQ(Vector3f(out[3], out[4], out[5]), Vector3f(0, 1, 0));
}

// Each result is root * bone * bind pose. All matrices here are translations, so the expected
// values are plain sums.
TEST(Skinning, SkinMatricesCountAMissingBoneAsIdentityAndNeedOneBone)
{
    GameObject* go = CreateGameObjectWithComponents("Bone", "Transform", nullptr);
    go->QueryTransform()->SetPosition(Vector3f(1, 2, 3));
    Matrix4x4f root, bind[2];
    root.SetTranslate(Vector3f(0, 10, 0));
    bind[0].SetTranslate(Vector3f(0, 0, 100));
    bind[1].SetTranslate(Vector3f(0, 0, 200));
    // Instance id 0 names no object and stands for the missing bone.
    const int32_t bones[2] = {0, go->QueryTransform()->GetInstanceID()};
    Matrix4x4f out[2];
    ASSERT_TRUE(CalculateSkinMatricesFromBones(root, bones, 2, bind, out, 2));
    // The missing bone adds nothing: 10 along y from the root and 100 along z from the bind pose
    // remain.
    EXPECT_EQ(Vector3f(out[0].Get(0, 3), out[0].Get(1, 3), out[0].Get(2, 3)), Vector3f(0, 10, 100));
    // The root's (0, 10, 0), the bone's (1, 2, 3) and the bind pose's (0, 0, 200) add up to (1,
    // 12, 203).
    EXPECT_EQ(Vector3f(out[1].Get(0, 3), out[1].Get(1, 3), out[1].Get(2, 3)), Vector3f(1, 12, 203));

    EXPECT_FALSE(CalculateSkinMatricesFromBones(root, bones, 1, bind, out, 2));  // a shorter list
    const int32_t none[2] = {0, 0};
    // One missing bone is tolerated, but a list in which no bone resolves is refused, so the
    // caller can fall back to the unskinned mesh.
    EXPECT_FALSE(CalculateSkinMatricesFromBones(root, none, 2, bind, out, 2));
    DestroyObjectImmediate(go);
}

namespace
{
    // A renderer on its own game object over a three-vertex mesh: vertex v follows bone v % 2
    // (bind poses identity), and three one-frame blend-shape channels move vertex c by (0, 0, 1).
    class RendererSkinningTest : public ::testing::Test
    {
    protected:
        // The device is set first, as the mesh and the renderer made below may already ask for it.
        void SetUp() override
        {
            SetGfxDevice(&m_Device);
            const Vector3f p[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
            m_Mesh->SetVertices(p, 3);
            const int32_t triangle[3] = {0, 1, 2};
            ASSERT_TRUE(m_Mesh->SetTriangles(triangle, 3, 0, true));
            SharedMeshData& data = m_Mesh->GetWritableSharedMeshData();
            // Skin, bind poses and blend shapes are written straight into the mesh's data, past
            // any setter. ClearSkinCaches must therefore follow, or state derived from the old
            // contents could be used.
            data.m_Skin.resize(3, BoneInfluence());
            for (int v = 0; v < 3; ++v)
                data.m_Skin[(size_t)v] = BoneInfluence{{1, 0, 0, 0}, {v % 2, 0, 0, 0}};
            data.m_BindPose.resize(2, Matrix4x4f::identity);
            BlendShapeData& shapes = m_Mesh->GetWritableBlendShapes();
            for (uint32_t c = 0; c < 3; ++c)
                meshtest::AddOneFrameChannel(shapes, {c}, Vector3f(0, 0, 1));
            m_Mesh->ClearSkinCaches();
            for (int b = 0; b < 2; ++b)
            {
                m_Bones[b] = CreateGameObjectWithComponents(b == 0 ? "Hips" : "Spine", "Transform", nullptr);
                // Bone 0 stands at z = 10 and bone 1 at z = 20. With identity bind poses the
                // skinned vertices are (0, 0, 10), (1, 0, 20) and (0, 1, 10), the values most
                // tests expect.
                m_Bones[b]->QueryTransform()->SetPosition(Vector3f(0, 0, 10.0f * (float)(b + 1)));
            }
            m_Body = CreateGameObjectWithComponents("Body", "Transform", nullptr);
            m_Renderer = static_cast<SkinnedMeshRenderer*>(AddComponentUnchecked(*m_Body, ::TypeOf<SkinnedMeshRenderer>()));
            m_Renderer->SetMesh(m_Mesh->GetInstanceID());
            m_Renderer->SetQuality(1);
            SetBones(m_Bones[0]->QueryTransform()->GetInstanceID(), m_Bones[1]->QueryTransform()->GetInstanceID());
        }
        void TearDown() override
        {
            // A test that destroys the body itself sets m_Body to null, which keeps it from being
            // destroyed twice here.
            if (m_Body != nullptr)
                DestroyObjectImmediate(m_Body);
            for (GameObject* bone : m_Bones)
                if (bone != nullptr)
                    DestroyObjectImmediate(bone);
            // The device goes last, because destroying the renderer gives up its buffers while the
            // device is still set.
            SetGfxDevice(nullptr);
        }
        // Ids are passed as they are; 0 makes a missing bone.
        void SetBones(InstanceID first, InstanceID second)
        {
            const InstanceID bones[2] = {first, second};
            m_Renderer->SetBones(bones, 2);
        }
        // The skinned buffer's positions.
        std::vector<Vector3f> Skinned() const
        {
            // Reads back what the recording device holds for the renderer's current buffer. The
            // renderer must have a skinned buffer, since the pointer is used unchecked; a buffer
            // unknown to the device gives an empty list, which then fails the comparison.
            std::vector<Vector3f> out;
            const std::vector<uint8_t>* bytes = m_Device.GetBufferBytes(m_Renderer->GetSkinnedBuffer()->GetBuffer());
            const uint32_t stride = m_Mesh->GetVertexData().GetStream(0).stride;
            for (size_t v = 0; bytes != nullptr && v < 3; ++v)
            {
                Vector3f p;
                // The bytes are copied out because a byte vector promises no alignment for
                // Vector3f.
                memcpy(&p, bytes->data() + v * stride, sizeof(p));
                out.push_back(p);
            }
            return out;
        }

        // A recording device that can answer another renderer kind.
        struct KindedDevice : RecordingGfxDevice
        {
            // m_Renderer is the device's own renderer kind, inherited from the recording device,
            // and not the fixture's component of the same name.
            void SetRendererCode(int code) { m_Renderer = code; }
        };

        // Members are destroyed in reverse order, so the mesh goes before the device it was used
        // with.
        KindedDevice m_Device;
        meshtest::ScopedMesh m_Mesh;
        GameObject* m_Bones[2] = {};
        GameObject* m_Body = nullptr;
        SkinnedMeshRenderer* m_Renderer = nullptr;
    };
}

// Covers three states of the bone list on one renderer: all present, one missing and none at all.
TEST_F(RendererSkinningTest, ImmediateSkinningWritesTheBoneMovedVerticesAndAMissingBoneIsIdentity)
{
    ASSERT_TRUE(SkinImmediately(*m_Renderer));
    ASSERT_NE(m_Renderer->GetSkinnedBuffer(), nullptr);
    EXPECT_EQ(Skinned(), (std::vector<Vector3f>{Vector3f(0, 0, 10), Vector3f(1, 0, 20), Vector3f(0, 1, 10)}));

    SetBones(m_Bones[0]->QueryTransform()->GetInstanceID(), 0);
    ASSERT_TRUE(SkinImmediately(*m_Renderer));
    // Vertex 1 follows the missing bone and stays at its mesh position.
    EXPECT_EQ(Skinned()[1], Vector3f(1, 0, 0));
    // No bone at all: nothing is prepared.
    SetBones(0, 0);
    EXPECT_EQ(PrepareSkin(*m_Renderer, 0), nullptr);
    EXPECT_FALSE(SkinImmediately(*m_Renderer));
}

TEST_F(RendererSkinningTest, CPUSkinnedBuffersTakeModeTwoOnlyOnOpenGLESRenderersWithTheCapability)
{
    struct Case
    {
        int renderer;
        bool streamed;
        uint32_t usage;
    };
    // The capability alone is not enough: Metal and the null renderer stay in the plain CPU mode
    // with it, and OpenGL ES 3 does so without it. The OpenGL Core entry expects the stream mode
    // as well.
    const Case cases[] = {
        {kGfxRendererOpenGLES3x, true, kSkinnedBufferCPUStream}, {kGfxRendererOpenGLES20, true, kSkinnedBufferCPUStream},
        {kGfxRendererOpenGLCore, true, kSkinnedBufferCPUStream}, {kGfxRendererOpenGLES3x, false, kSkinnedBufferCPU},
        {kGfxRendererMetal, true, kSkinnedBufferCPU},            {kGfxRendererNone, true, kSkinnedBufferCPU},
    };
    GraphicsCaps& caps = GetGraphicsCaps();
    // The capabilities are global to the process, so the old value is put back after the loop.
    const bool saved = caps.streamSkinnedBuffers;
    for (const Case& c : cases)
    {
        m_Device.SetRendererCode(c.renderer);
        caps.streamSkinnedBuffers = c.streamed;
        ASSERT_TRUE(SkinImmediately(*m_Renderer)) << c.renderer;
        // The same renderer goes through all cases, so a buffer made for one usage must not be
        // kept when the next case asks for another.
        EXPECT_EQ(m_Renderer->GetSkinnedBuffer()->GetBuffer()->GetDesc().usage, c.usage) << c.renderer << c.streamed;
        EXPECT_EQ(Skinned()[1], Vector3f(1, 0, 20)) << "written the same in either mode";
    }
    caps.streamSkinnedBuffers = saved;
    m_Device.SetRendererCode(kGfxRendererNone);
}

TEST_F(RendererSkinningTest, CPURecordsGoThroughTheDevicesUploadAndSkinCall)
{
    // Drops the calls made during SetUp, so the counts below belong to this one skinning.
    m_Device.ClearLog();
    ASSERT_TRUE(SkinImmediately(*m_Renderer));
    EXPECT_EQ(m_Device.CountCalls("ScheduleGeometryJobs"), 1);
    EXPECT_EQ(m_Device.CountCalls("SyncGeometryJob"), 1) << "the upload handle is released, the buffer unmapped";
    EXPECT_EQ(Skinned(), (std::vector<Vector3f>{Vector3f(0, 0, 10), Vector3f(1, 0, 20), Vector3f(0, 1, 10)}));
}

// Threaded rendering: the render thread maps the buffer and runs the job, which gives the
// record back; the main thread has let go of it at once.
TEST_F(RendererSkinningTest, WithARenderThreadTheVerticesArriveInTheRealBuffer)
{
    // Kept so the end of the test can restore it after the fixture has brought in its own devices.
    GfxDevice* const savedReal = gfxdevice_detail::g_RealDevice;
    threaded_test::ClientFixture f(true);
    SetGfxDevice(f.client);
    ASSERT_TRUE(SkinImmediately(*m_Renderer));
    // Skinning only queues work for the render thread here. The bytes may be read once Finish has
    // waited for that thread.
    f.client->Finish();
    // The renderer holds the client's wrapper; the vertex bytes belong to the buffer behind it on
    // the real device.
    GfxBuffer* real = static_cast<ThreadedBuffer*>(m_Renderer->GetSkinnedBuffer()->GetBuffer())->GetRealBuffer();
    const std::vector<uint8_t>* bytes = f.real->GetBufferBytes(real);
    ASSERT_NE(bytes, nullptr);
    const uint32_t stride = m_Mesh->GetVertexData().GetStream(0).stride;
    Vector3f p;
    // One stride in lies vertex 1, the one that follows the second bone.
    memcpy(&p, bytes->data() + stride, sizeof(p));
    EXPECT_EQ(p, Vector3f(1, 0, 20));
    EXPECT_EQ(f.real->CountCalls("ScheduleGeometryJobs"), 1);
    // The body has to go while the client is still the current device. The Finish after it lets
    // the render thread handle the released buffers before the fixture leaves scope.
    DestroyObjectImmediate(m_Body);  // its buffers go through the client
    m_Body = nullptr;
    f.client->Finish();
    // The fixture's own device is put back first, so TearDown does not meet the client that dies
    // with f.
    SetGfxDevice(&m_Device);
    SetRealGfxDevice(savedReal);
}

TEST_F(RendererSkinningTest, AnInfluenceOnABoneWithoutBindPoseIsRefusedAndTheLastBufferStays)
{
    ASSERT_TRUE(SkinImmediately(*m_Renderer));
    // The renderer keeps this buffer through the failed attempt; both the pointer and the contents
    // are compared later.
    SharedGfxBuffer* before = m_Renderer->GetSkinnedBuffer();
    const std::vector<Vector3f> skinned = Skinned();
    // Two bind poses allow the indices 0 and 1, so 2 is the first one out of range.
    m_Mesh->GetWritableSharedMeshData().m_Skin[2].boneIndex[0] = 2;  // two bind poses
    // Without this the mesh could go on using what it worked out from the old, valid influences.
    m_Mesh->ClearSkinCaches();
    serializetest::LogCapture log;
    EXPECT_FALSE(SkinImmediately(*m_Renderer));
    EXPECT_EQ(log.Count("Bone influences do not match bones."), 1);
    EXPECT_EQ(m_Renderer->GetSkinnedBuffer(), before);
    EXPECT_EQ(Skinned(), skinned);
}

TEST_F(RendererSkinningTest, OnlyWeightsUpToTheLastOneThatCountsAreApplied)
{
    struct Case
    {
        std::vector<float> weights;
        int applied;
    };
    // The applied count is the index of the last weight that matters plus one. With {0, 50, 0}
    // that is 2: the leading zero is still counted and the trailing one dropped. A weight of
    // 0.00005 counts as zero.
    for (const Case& c : {Case{{0, 0.00005f, 0}, 0}, Case{{0, 50, 0}, 2}})
    {
        for (size_t i = 0; i < c.weights.size(); ++i)
            m_Renderer->SetBlendShapeWeight((uint32_t)i, c.weights[i]);
        SkinMeshInfo* info = PrepareSkin(*m_Renderer, kSkinNoOutputBuffer);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->blendShapeCount, c.applied);
        // The caller owns a prepared record and has to give it back when it is not skinned.
        ReleaseSkinMeshInfo(info);
    }
    // The weights of the second case are still set on the renderer. Half of the one-unit shape
    // raises vertex 1 from z = 20 to 20.5.
    ASSERT_TRUE(SkinImmediately(*m_Renderer));
    // Channel 1 at half weight lifts vertex 1 alone.
    EXPECT_EQ(Skinned(), (std::vector<Vector3f>{Vector3f(0, 0, 10), Vector3f(1, 0, 20.5f), Vector3f(0, 1, 10)}));
}

TEST_F(RendererSkinningTest, ItsNodeDrawsTheSkinnedBufferInPlaceOfTheFirstStream)
{
    // A new renderer waits in a pending list and is not in the scene until this call.
    GetRendererScene().ApplyPendingAddRemove();
    ASSERT_TRUE(m_Renderer->IsInScene());
    RenderNodeQueue queue(kMemTempJobAlloc);
    meshtest::VisibleRenderer visible(*m_Renderer);
    PrepareRenderNodeQueue(visible.results, 0, queue);
    ASSERT_EQ(queue.GetNodeCount(), 1);
    // Nothing was skinned by hand in this test, so the buffer shows that preparing the queue
    // skinned the renderer.
    ASSERT_NE(m_Renderer->GetSkinnedBuffer(), nullptr);
    const RenderNode& node = queue.GetNode(0);
    ASSERT_NE(node.customData, nullptr);
    const MeshRenderNodeData& data = *static_cast<const MeshRenderNodeData*>(node.customData);
    EXPECT_EQ(data.deformedBuffer, m_Renderer->GetSkinnedBuffer());
    MeshBuffers buffers;
    ASSERT_TRUE(data.GetDrawBuffers(buffers, 1u << kShaderChannelVertex, false));
    // The first vertex stream must be the skinned buffer; the mesh's own buffer there would draw
    // the unskinned pose.
    EXPECT_EQ(buffers.vertexStreams[0].buffer, m_Renderer->GetSkinnedBuffer()->GetBuffer());
    EXPECT_NE(node.draw, nullptr);
    EXPECT_NE(node.cleanup, nullptr);
    queue.Clear();

    // Without a mesh the renderer still counts as visible but must add no node.
    m_Renderer->SetMesh(0);
    RenderNodeQueue empty(kMemTempJobAlloc);
    PrepareRenderNodeQueue(visible.results, 0, empty);
    EXPECT_EQ(empty.GetNodeCount(), 0);
    empty.Clear();
}

TEST_F(RendererSkinningTest, WithSkinnedMotionVectorsLastFramesVerticesStayForTheNodesPassEntry)
{
    GetRendererScene().ApplyPendingAddRemove();
    ASSERT_TRUE(SkinImmediately(*m_Renderer));
    SharedGfxBuffer* lastFrame = m_Renderer->GetSkinnedBuffer();
    // The swap turns the current buffer into the previous one and leaves no current buffer until
    // the next skinning.
    m_Renderer->SwapSkinnedBuffersForMotion();  // a new motion frame
    EXPECT_EQ(m_Renderer->GetPreviousSkinnedBuffer(), lastFrame);
    EXPECT_EQ(m_Renderer->GetSkinnedBuffer(), nullptr);

    m_Bones[1]->QueryTransform()->SetPosition(Vector3f(0, 0, 30));
    RenderNodeQueue queue(kMemTempJobAlloc);
    meshtest::VisibleRenderer visible(*m_Renderer);
    PrepareRenderNodeQueue(visible.results, 0, queue);
    ASSERT_EQ(queue.GetNodeCount(), 1);
    SharedGfxBuffer* current = m_Renderer->GetSkinnedBuffer();
    ASSERT_NE(current, nullptr);
    // Writing into last frame's buffer would destroy the old positions that motion vectors are
    // computed from, so a different buffer is required.
    EXPECT_NE(current, lastFrame);
    EXPECT_EQ(Skinned()[1], Vector3f(1, 0, 30));
    Vector3f previous;
    // Vertex 1 starts one stride in. It was skinned with the bone at z = 20, before the move to
    // 30.
    memcpy(&previous, m_Device.GetBufferBytes(lastFrame->GetBuffer())->data() + m_Mesh->GetVertexData().GetStream(0).stride,
           sizeof(previous));
    EXPECT_EQ(previous, Vector3f(1, 0, 20)) << "last frame's vertices are kept";

    const RenderNode& node = queue.GetNode(0);
    const MeshRenderNodeData& data = *static_cast<const MeshRenderNodeData*>(node.customData);
    EXPECT_EQ(data.deformedBuffer, current);
    // The previous positions travel in the extraNormals slot of the node's data.
    EXPECT_EQ(data.extraNormals, lastFrame);
    EXPECT_EQ(node.draw, &MeshRenderNodeDraw);
    EXPECT_EQ(node.drawPass, &MeshRenderNodeDrawWithExtraNormals);
    EXPECT_NE(node.rendererFlags & kRendererHasLastPositionData, 0u);
    MeshBuffers plain, withPrevious;
    const uint32_t channels = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal);
    ASSERT_TRUE(data.GetDrawBuffers(plain, channels, false));
    ASSERT_TRUE(data.GetDrawBuffers(withPrevious, channels, false, true));
    // Asking for the previous vertices adds them as one more stream and leaves the others in
    // place.
    EXPECT_EQ(withPrevious.streamCount, plain.streamCount + 1);
    // The nodes refer to both buffers, so they are cleared before the next swap; otherwise the
    // older buffer could not be taken again.
    queue.Clear();

    // The next frame writes the older buffer again once nothing else holds it.
    m_Renderer->SwapSkinnedBuffersForMotion();
    ASSERT_TRUE(SkinImmediately(*m_Renderer));
    // Two buffers alternate: frame three writes the one from frame one, while that of frame two
    // becomes the previous.
    EXPECT_EQ(m_Renderer->GetSkinnedBuffer(), lastFrame);
    EXPECT_EQ(m_Renderer->GetPreviousSkinnedBuffer(), current);

    // Without skinned motion vectors nothing is swapped and the node says so.
    m_Renderer->SetSkinnedMotionVectors(false);
    m_Renderer->SwapSkinnedBuffersForMotion();
    EXPECT_EQ(m_Renderer->GetSkinnedBuffer(), lastFrame);
    RenderNodeQueue again(kMemTempJobAlloc);
    PrepareRenderNodeQueue(visible.results, 0, again);
    ASSERT_EQ(again.GetNodeCount(), 1);
    EXPECT_EQ(again.GetNode(0).rendererFlags & kRendererHasLastPositionData, 0u);
    again.Clear();
}

TEST_F(RendererSkinningTest, TheSkinningPhaseSkinsVisibleAndOffscreenUpdatingRenderersEachFrame)
{
    // The cast picks the overload without parameters, the form the player loop table stores.
    EXPECT_EQ(GetPlayerLoopSlots().slots[83], static_cast<void (*)()>(&UpdateSkinnedMeshes));
    GetRendererScene().ApplyPendingAddRemove();
    SkinnedMeshRendererManager& manager = GetSkinnedMeshRendererManager();
    ASSERT_GE(m_Renderer->GetManagerIndex(), 0);
    // The manager is shared by the whole process and may hold other renderers, so the end of the
    // test compares with this count and not with zero.
    const size_t count = manager.GetRendererCount();

    UpdateSkinnedMeshes();
    EXPECT_EQ(m_Renderer->GetSkinnedBuffer(), nullptr) << "neither visible nor updating off screen";
    // Visibility is set by hand, as no culling runs in this test.
    m_Renderer->BecameVisible();
    EXPECT_TRUE(manager.IsVisible(*m_Renderer));
    UpdateSkinnedMeshes();
    ASSERT_NE(m_Renderer->GetSkinnedBuffer(), nullptr);
    EXPECT_EQ(Skinned()[1], Vector3f(1, 0, 20));

    // The next frame follows the bone.
    m_Bones[1]->QueryTransform()->SetPosition(Vector3f(0, 0, 30));
    // The renderer is invisible from here on, so the new position can only come from the
    // off-screen setting.
    m_Renderer->BecameInvisible();
    m_Renderer->SetUpdateWhenOffscreen(true);
    UpdateSkinnedMeshes();
    EXPECT_EQ(Skinned()[1], Vector3f(1, 0, 30));

    DestroyObjectImmediate(m_Body);
    m_Body = nullptr;
    // Leaving the scene is pending too; the manager's count is read after it has been applied.
    GetRendererScene().ApplyPendingAddRemove();
    EXPECT_EQ(manager.GetRendererCount(), count - 1);
}

// [SECTION] Animator poses
namespace
{
    // The renderer's body under Avatar/Child, its mesh's bones named 11 and 12 (skeleton nodes
    // 3 and 5), no bones listed; the fake module registered while the test runs.
    class AnimatorSkinningTest : public RendererSkinningTest
    {
    protected:
        void SetUp() override
        {
            RendererSkinningTest::SetUp();
            m_Avatar = CreateGameObjectWithComponents("Avatar", "Transform", nullptr);
            m_Child = CreateGameObjectWithComponents("Child", "Transform", nullptr);
            m_Child->QueryTransform()->SetParent(m_Avatar->QueryTransform());
            m_Body->QueryTransform()->SetParent(m_Child->QueryTransform());
            // Position in this list is the bone index: bone 0 has hash 11 and node 3, bone 1 has
            // hash 12 and node 5.
            m_Mesh->m_BoneNameHashes.push_back(11);
            m_Mesh->m_BoneNameHashes.push_back(12);
            m_Animation.skeleton = {{11, 3}, {12, 5}};
            SetIAnimation(&m_Animation);
            // Listed bones take precedence over an animator, so the list from the base SetUp is
            // emptied.
            m_Renderer->SetBones(nullptr, 0);
        }
        void TearDown() override
        {
            // Pose jobs may still be running on the animator's fence. They are waited for before
            // the objects they work on go away.
            SyncFence(m_Animation.evaluationFence);
            RendererSkinningTest::TearDown();
            // The body was destroyed by the base TearDown, so the hierarchy is taken down from the
            // bottom up.
            for (GameObject* go : {m_Child, m_Avatar})
                DestroyObjectImmediate(go);
            SetIAnimation(nullptr);
        }
        void GiveAnimator(GameObject& go) { m_Animation.GiveAnimator(go, *go.QueryTransform()); }

        spritetest::JobSystemScope m_Jobs;
        meshtest::FakeAnimationModule m_Animation;
        GameObject* m_Avatar = nullptr;
        GameObject* m_Child = nullptr;
    };

    // Hashes the characters without the terminating zero. The skeleton map is keyed by such hashes
    // of transform paths.
    uint32_t Crc(const char* text)
    {
        return CRC32End(CRC32Update(CRC32Begin(), text, strlen(text)));
    }

    std::atomic<bool> g_Evaluated{false};
    void SlowEvaluation(void*)
    {
        // The delay makes it likely that a pose job not waiting for the evaluation would finish
        // first and be noticed.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        g_Evaluated = true;
    }
}

TEST_F(AnimatorSkinningTest, TheAnimatorsPoseIsTheOneSkinnedAfterItsEvaluation)
{
    GiveAnimator(*m_Avatar);
    // From the avatar the body is reached as "Child/Body", and that path leads to root node 7.
    m_Animation.skeleton[Crc("Child/Body")] = 7;
    g_Evaluated = false;
    ScheduleJob(m_Animation.evaluationFence, &SlowEvaluation, nullptr);
    ASSERT_TRUE(SkinImmediately(*m_Renderer));
    ASSERT_TRUE(m_Renderer->HasAnimatorBinding());
    EXPECT_TRUE(g_Evaluated);
    // The fake pose raises node n by n + 1. Vertex 2 starts at y = 1 and follows bone 0, so it
    // ends at 1 + 4 = 5.
    EXPECT_EQ(m_Animation.poseJobs.load(), 1);
    // Vertex v follows bone v % 2, posed at node 3 or 5: up by 4 or 6.
    EXPECT_EQ(Skinned(), (std::vector<Vector3f>{Vector3f(0, 4, 0), Vector3f(1, 6, 0), Vector3f(0, 5, 0)}));
    const SkinPoseRequest& request = m_Animation.lastRequest;
    EXPECT_EQ(request.animator, meshtest::FakeAnimationModule::AsAnimator(*m_Avatar->QueryTransform()));
    EXPECT_EQ(request.rootIndex, 7);
    EXPECT_EQ(request.boneCount, 2);
    EXPECT_NE(request.meshData, nullptr);
    EXPECT_FALSE(request.worldMatrices);

    // The pose job's fence became the animator's: waiting for the animator waits for it.
    SkinMeshInfo* info = PrepareSkin(*m_Renderer, kSkinNoOutputBuffer);
    ASSERT_NE(info, nullptr);
    ASSERT_TRUE(m_Animation.evaluationFence.HoldsJob());
    // Waiting on the animator's own fence is enough to finish the second pose job, which the count
    // of 2 then shows.
    SyncFence(m_Animation.evaluationFence);
    EXPECT_EQ(m_Animation.poseJobs.load(), 2);
    ReleaseSkinMeshInfo(info);
}

TEST_F(AnimatorSkinningTest, TheRootNodeComesFromTheAnimatorsPlaceTheRootHashOrThePathBelowIt)
{
    struct Case
    {
        const char* where;
        uint32_t rootHash;  // the mesh's
        int root;           // -1: no binding
    };
    const Case cases[] = {
        {"Body", 0, 0},            // the animator's own object: its node, nothing looked up
        {"Avatar", 99, 9},         // the mesh's root-bone hash
        {"Avatar", 0, 7},          // "Child/Body"
        {"Child", 0, 8},           // "Body"
        {"Avatar", 1234, -1},      // a root the skeleton does not have
    };
    m_Animation.skeleton[99] = 9;
    m_Animation.skeleton[Crc("Child/Body")] = 7;
    m_Animation.skeleton[Crc("Body")] = 8;
    for (const Case& c : cases)
    {
        // One object at a time carries the animator, so each case finds the one it names.
        m_Animation.animators.clear();
        GiveAnimator(std::string(c.where) == "Body" ? *m_Body : std::string(c.where) == "Child" ? *m_Child : *m_Avatar);
        m_Mesh->m_RootBoneNameHash = c.rootHash;
        m_Renderer->CreateAnimatorBinding();
        EXPECT_EQ(m_Renderer->HasAnimatorBinding(), c.root != -1) << c.where << " " << c.rootHash;
        if (c.root != -1)
        {
            EXPECT_EQ(m_Renderer->GetRootSkeletonIndex(), c.root) << c.where << " " << c.rootHash;
        }
    }
    // An unmapped bone leaves no binding: the mesh is drawn as it is.
    m_Mesh->m_RootBoneNameHash = 99;
    // The root hash 99 resolves, so the lost second bone is the sole reason for the binding to
    // fail.
    m_Animation.skeleton.erase(12);
    // Skinning still succeeds: with neither bones nor binding the vertices are copied as they are,
    // and no pose job runs.
    ASSERT_TRUE(SkinImmediately(*m_Renderer));
    EXPECT_FALSE(m_Renderer->HasAnimatorBinding());
    EXPECT_EQ(m_Animation.poseJobs.load(), 0);
    EXPECT_EQ(Skinned(), (std::vector<Vector3f>{Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)}));
}

TEST_F(AnimatorSkinningTest, ListedBonesWinAndWithoutTheModuleTheBindingGoesUnused)
{
    GiveAnimator(*m_Avatar);
    m_Animation.skeleton[Crc("Child/Body")] = 7;
    SetBones(m_Bones[0]->QueryTransform()->GetInstanceID(), m_Bones[1]->QueryTransform()->GetInstanceID());
    // An animator and a matching path are present, yet the listed transforms decide and no pose is
    // asked for.
    ASSERT_TRUE(SkinImmediately(*m_Renderer));
    EXPECT_EQ(m_Animation.poseJobs.load(), 0);
    EXPECT_EQ(Skinned(), (std::vector<Vector3f>{Vector3f(0, 0, 10), Vector3f(1, 0, 20), Vector3f(0, 1, 10)}));

    m_Renderer->SetBones(nullptr, 0);
    ASSERT_TRUE(SkinImmediately(*m_Renderer));
    ASSERT_TRUE(m_Renderer->HasAnimatorBinding());
    SetIAnimation(nullptr);
    ASSERT_TRUE(SkinImmediately(*m_Renderer));
    // The one pose job is from the call before. Without the module the binding is left unused and
    // the mesh's own vertices are written.
    EXPECT_EQ(m_Animation.poseJobs.load(), 1);
    EXPECT_EQ(Skinned(), (std::vector<Vector3f>{Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)}));
}

TEST_F(AnimatorSkinningTest, TheAnimatorsClearEventAndItsDestructionDropTheBinding)
{
    for (int kind : {(int)kObjectEventAnimatorClearEvaluation, (int)kObjectEventWillDestroy})
    {
        GiveAnimator(*m_Child);
        m_Animation.skeleton[Crc("Body")] = 8;
        m_Renderer->CreateAnimatorBinding();
        ASSERT_TRUE(m_Renderer->HasAnimatorBinding());
        // The event is sent on the transform of the object that carries the animator, which is
        // where the binding listens.
        m_Child->QueryTransform()->InvokeEvent(kind);
        EXPECT_FALSE(m_Renderer->HasAnimatorBinding()) << kind;
        EXPECT_EQ(m_Renderer->GetBoundAnimator(), nullptr);
    }
    // A renderer destroyed while bound leaves no event behind on the animator.
    m_Renderer->CreateAnimatorBinding();
    ASSERT_TRUE(m_Renderer->HasAnimatorBinding());
    DestroyObjectImmediate(m_Body);
    m_Body = nullptr;
    // If the destroyed renderer were still registered, this event would reach freed memory.
    m_Child->QueryTransform()->InvokeEvent(kObjectEventAnimatorClearEvaluation);
}

// [SECTION] Cloth
namespace
{
    // Keeps what the renderers hand over; a cloth is the address of one of its tokens.
    class FakeCloth : public ICloth
    {
    public:
        struct Handed
        {
            std::vector<Vector3f> positions;
            // Records whether a normal pointer came with the vertices, not the normals themselves.
            bool normals;
            uint32_t stride;
            bool writeBackNow;
        };
        // The address serves as an identity. It is compared but not dereferenced, as no cloth
        // object lies behind it.
        Morva::Cloth* Token() { return reinterpret_cast<Morva::Cloth*>(&m_Token); }

        physicskit::ClothScene* GetClothScene() override { return nullptr; }
        void SetGravity(const Vector3f&) override {}
        void SkinnedVerticesReady(Morva::Cloth& cloth, uint8_t* positions, uint8_t* normals, uint8_t*, uint32_t stride,
                                  bool writeBackNow) override
        {
            EXPECT_EQ(&cloth, Token());
            // The positions are copied at once, because the memory belongs to the renderer and
            // changes with the next skinning. The loop's three vertices match the fixture's mesh.
            Handed h{{}, normals != nullptr, stride, writeBackNow};
            for (uint32_t v = 0; v < 3; ++v)
            {
                Vector3f p;
                memcpy(&p, positions + (size_t)stride * v, sizeof(p));
                h.positions.push_back(p);
            }
            handed.push_back(h);
        }
        bool CheckMeshChanged(Morva::Cloth&, SkinnedMeshRenderer& renderer) override
        {
            notified.push_back(&renderer);
            return false;
        }
        // Counts the calls; the deactivation test reads the number to see whether the cloth was
        // told.
        void WaitForSimulation() override { ++cleanups; }
        void UpdateCollisionSpheres(Morva::Cloth&) override {}
        void Initialize() override {}
        void SceneCreated() override {}
        void SceneReleased() override {}
        AABB GetClothBounds(Morva::Cloth&) override { return worldBounds; }

        std::vector<Handed> handed;
        std::vector<SkinnedMeshRenderer*> notified;
        int cleanups = 0;
        // Centre and extents, in world space.
        AABB worldBounds{Vector3f(1, 2, 3), Vector3f(1, 1, 1)};

    private:
        int m_Token = 0;
    };

    class ClothSkinningTest : public RendererSkinningTest
    {
    protected:
        void SetUp() override
        {
            RendererSkinningTest::SetUp();
            SetICloth(&m_Cloth);
            GetRendererScene().ApplyPendingAddRemove();
            // Visible from the start, so when the rendering pass skips the renderer it is because
            // of the cloth.
            m_Renderer->BecameVisible();
        }
        void TearDown() override
        {
            // The module stays registered until the renderer is gone, since destroying a renderer
            // with a cloth still calls into it.
            RendererSkinningTest::TearDown();
            SetICloth(nullptr);
        }
        spritetest::JobSystemScope m_Jobs;
        FakeCloth m_Cloth;
    };
}

TEST_F(ClothSkinningTest, TheClothPassHandsTheSkinnedVerticesToTheClothAndTheRenderingPassLeavesItsRenderer)
{
    m_Renderer->SetCloth(m_Cloth.Token());
    UpdateSkinnedMeshes();
    EXPECT_EQ(m_Renderer->GetSkinnedBuffer(), nullptr);
    EXPECT_TRUE(m_Cloth.handed.empty());

    dynamic_array<SkinnedMeshRenderer*> skinned(kMemTempAlloc);
    // The first argument selects the cloth pass, and the list receives the renderers skinned by
    // it.
    UpdateSkinnedMeshes(true, &skinned);
    ASSERT_EQ(skinned.size(), 1u);
    EXPECT_EQ(skinned[0], m_Renderer);
    ASSERT_EQ(m_Cloth.handed.size(), 1u);
    const FakeCloth::Handed& h = m_Cloth.handed[0];
    EXPECT_EQ(h.positions, (std::vector<Vector3f>{Vector3f(0, 0, 10), Vector3f(1, 0, 20), Vector3f(0, 1, 10)}));
    // The mesh has positions alone, so there is no normal pointer and the stride is twelve bytes.
    EXPECT_FALSE(h.normals);
    EXPECT_EQ(h.stride, 12u);
    EXPECT_FALSE(h.writeBackNow);

    // Detached, it is the rendering pass's again.
    m_Renderer->SetCloth(nullptr);
    UpdateSkinnedMeshes(true, &skinned);
    // The list held one renderer before the call, so an empty list shows that the pass starts it
    // afresh.
    EXPECT_TRUE(skinned.empty());
    UpdateSkinnedMeshes();
    EXPECT_NE(m_Renderer->GetSkinnedBuffer(), nullptr);
}

TEST_F(ClothSkinningTest, ThePreStepsMatricesAreTheOnesTheNextClothPassSkins)
{
    m_Renderer->SetCloth(m_Cloth.Token());
    m_Body->QueryTransform()->SetPosition(Vector3f(0, 0, 1));
    m_Body->QueryTransform()->SetLocalScale(Vector3f(2, 2, 2));
    // The pre-step tells the cloth about the renderer, fixes the bone matrices and records the
    // root's pose for the coming pass.
    PrepareClothSkinning(*m_Renderer);
    ASSERT_EQ(m_Cloth.notified.size(), 1u);
    EXPECT_EQ(m_Cloth.notified[0], m_Renderer);
    ASSERT_NE(m_Renderer->GetRootPoseSnapshot(), nullptr);
    EXPECT_EQ(m_Renderer->GetRootPoseSnapshot()->worldPosition, Vector3f(0, 0, 1));
    EXPECT_EQ(m_Renderer->GetRootPoseSnapshot()->lossyScale, Vector3f(2, 2, 2));
    EXPECT_EQ(m_Renderer->GetRootPoseSnapshot()->worldScaleMatrix.Get(1, 1), 2.0f);

    // The bone moves after the pre-step: this pass still skins the prepared pose.
    m_Bones[1]->QueryTransform()->SetPosition(Vector3f(0, 0, 30));
    UpdateSkinnedMeshes(true, nullptr);
    ASSERT_EQ(m_Cloth.handed.size(), 1u);
    // Cloth vertices are relative to the root's position but keep its scale: the prepared bone at
    // 20 less the root at 1 gives 19. Removing the scale as well would have given 9.5.
    EXPECT_EQ(m_Cloth.handed[0].positions[1], Vector3f(1, 0, 19));
    // The pass uses the prepared record up, so the next one computes the matrices anew.
    EXPECT_EQ(m_Renderer->GetRootPoseSnapshot(), nullptr);
    UpdateSkinnedMeshes(true, nullptr);
    ASSERT_EQ(m_Cloth.handed.size(), 2u);
    // The moved bone counts now: 30 less 1.
    EXPECT_EQ(m_Cloth.handed[1].positions[1], Vector3f(1, 0, 29));
}

TEST_F(ClothSkinningTest, WithoutBonesTheClothTurnsPositionsByTheRootsRotationAndScale)
{
    // Named bones but no animator: no binding either.
    m_Mesh->m_BoneNameHashes.push_back(11);
    m_Mesh->m_BoneNameHashes.push_back(12);
    m_Renderer->SetBones(nullptr, 0);
    m_Renderer->SetCloth(m_Cloth.Token());
    // The root scale of 2 turns (1, 0, 0) into (2, 0, 0) and (0, 1, 0) into (0, 2, 0).
    m_Body->QueryTransform()->SetLocalScale(Vector3f(2, 2, 2));
    UpdateSkinnedMeshes(true, nullptr);
    ASSERT_EQ(m_Cloth.handed.size(), 1u);
    EXPECT_EQ(m_Cloth.handed[0].positions,
              (std::vector<Vector3f>{Vector3f(0, 0, 0), Vector3f(2, 0, 0), Vector3f(0, 2, 0)}));
}

TEST_F(ClothSkinningTest, AnotherMeshStartsTheClothFromFreshlySkinnedVertices)
{
    m_Renderer->SetCloth(m_Cloth.Token());
    // With no mesh there is nothing to skin, so the cloth hears nothing.
    m_Renderer->SetMesh(0);
    EXPECT_TRUE(m_Cloth.handed.empty());
    m_Renderer->SetMesh(m_Mesh->GetInstanceID());
    ASSERT_EQ(m_Cloth.handed.size(), 1u);
    // SetMesh skins at once, outside any pass, and asks for the result to be written back
    // immediately; in the regular pass this flag is false.
    EXPECT_TRUE(m_Cloth.handed[0].writeBackNow);
    EXPECT_EQ(m_Cloth.handed[0].positions[1], Vector3f(1, 0, 20));
    // Without the module nothing is skinned for it.
    SetICloth(nullptr);
    EXPECT_FALSE(SkinForClothNow(*m_Renderer));
}

TEST_F(ClothSkinningTest, SimulatedVerticesAreUploadedAndTheClothsBoundsBecomeTheRenderers)
{
    m_Renderer->SetCloth(m_Cloth.Token());
    EXPECT_FALSE(UploadClothVertices(*m_Renderer)) << "nothing skinned for the cloth yet";
    UpdateSkinnedMeshes(true, nullptr);
    // The simulation moves the vertices in place.
    dynamic_array<uint8_t>& vertices = m_Renderer->GetCPUVertices();
    // Three vertices of twelve bytes.
    ASSERT_EQ(vertices.size(), 36u);
    const Vector3f moved(7, 8, 9);
    // Byte 12 is the start of vertex 1.
    memcpy(vertices.data() + 12, &moved, sizeof(moved));
    m_Body->QueryTransform()->SetPosition(Vector3f(1, 0, 0));
    ASSERT_TRUE(UploadClothVertices(*m_Renderer));
    ASSERT_NE(m_Renderer->GetSkinnedBuffer(), nullptr);
    EXPECT_EQ(m_Renderer->GetSkinnedBuffer()->GetBuffer()->GetDesc().usage, (uint32_t)kSkinnedBufferCPU);
    EXPECT_EQ(Skinned()[1], moved);
    // The cloth reports a world-space centre of (1, 2, 3). With the body at (1, 0, 0) this is (0,
    // 2, 3) in the renderer's space.
    EXPECT_EQ(m_Renderer->GetLocalAABB(), AABB(Vector3f(0, 2, 3), Vector3f(1, 1, 1)));
    EXPECT_FALSE(m_Renderer->IsAABBDirty());
}

TEST_F(ClothSkinningTest, DeactivationAndCleanUpTellTheClothOnlyWhenOneIsAttached)
{
    m_Renderer->Deactivate(kDeactivateNormal);
    // No cloth is attached yet, so the module must not be called although it is registered.
    EXPECT_EQ(m_Cloth.cleanups, 0);
    m_Renderer->SetCloth(m_Cloth.Token());
    m_Renderer->Deactivate(kDeactivateNormal);
    EXPECT_EQ(m_Cloth.cleanups, 1);
    // A record prepared and never used goes with the renderer.
    PrepareClothSkinning(*m_Renderer);
    // The pre-step may itself have called the cloth, so the final check compares with the count
    // taken here.
    const int before = m_Cloth.cleanups;
    DestroyObjectImmediate(m_Body);
    m_Body = nullptr;
    EXPECT_GT(m_Cloth.cleanups, before);
}

}  // namespace skinning_tests

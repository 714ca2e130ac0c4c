// Skinning on Mesa's OpenGL ES device (transform feedback forced on, as the device's own tests
// do): one skinned mesh renderer over a posed skeleton is skinned on the CPU and then on the
// GPU, and both skinned buffers, read back from GL, hold the same vertices.
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Math/VectorOps.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/SharedGfxBuffer.h"
#include "Runtime/GfxDevice/Tests/GfxDeviceTestSupport.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesTestSupport.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/MeshRecords.h"
#include "Runtime/Mesh/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Mesh/Renderers/Skinning.h"
#include "Runtime/Mesh/SharedMeshData.h"
#include "Runtime/Mesh/VertexData.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace skinning_gles_tests
{

namespace
{
    const uint32_t kVertices = 23;
    // One fewer than the four influences a vertex can hold, so the fourth influence of each vertex
    // repeats its first bone.
    const int kBones = 3;

    // One combination of bone count and vertex layout. Positions are always present, while the two
    // flags decide what else is skinned and so how many bytes a vertex takes.
    struct GLESSkinCase
    {
        int quality;  // bones per vertex
        bool normals;
        bool tangents;
    };

    // Builds a device, a mesh and a posed skeleton for each case. The order matters: the device
    // must be current before the mesh is uploaded, and the mesh must exist before the renderer
    // refers to it.
    class SkinningOnMesa : public ::testing::TestWithParam<GLESSkinCase>
    {
    protected:
        void SetUp() override
        {
            // Asks Mesa for its software renderer. The variable has to be set before the context
            // is created, since it is read when the driver loads.
            setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
            if (!m_Holder.Start(kGLContextLevelES30, true))
                GTEST_SKIP() << "no OpenGL ES context on this machine";
            m_Device = m_Holder.device;
            SetGfxDevice(m_Device);
            m_Framebuffer.Attach(*m_Device);
            // The setting stays on for both halves of the test, which leaves the capability flag
            // as the one thing that selects the CPU or the GPU path.
            m_Settings.Get().gpuSkinning = true;
            BuildMesh();
            BuildRenderer();
        }
        void TearDown() override
        {
            // TearDown also runs after a skipped SetUp. The device is then still null and nothing
            // was built, so there is nothing to release.
            if (m_Device == nullptr)
                return;
            // Only objects without a parent are listed. The bones and the renderer's object hang
            // below the root and go with it, before the mesh they use is deleted.
            for (GameObject*& object : m_Objects)
                DestroyObjectImmediate(object);
            DeleteObjectInternal(m_Mesh);
            m_Framebuffer.Release(*m_Device);
            m_Device->InvalidateState();
            // The global device pointer is cleared before the holder stops the device, so it does
            // not outlive what it points to.
            SetGfxDevice(nullptr);
            m_Holder.Stop();
        }

        // Vertices spread over a box, each moved by up to four of the three bones with
        // uneven weights; bind poses that are not identity.
        void BuildMesh()
        {
            const GLESSkinCase c = GetParam();
            m_Mesh = NewMesh();
            std::vector<Vector3f> positions, normals;
            std::vector<Vector4f> tangents;
            for (uint32_t v = 0; v < kVertices; ++v)
            {
                const float t = (float)v;
                positions.push_back(Vector3f(sinf(t) * 2.0f, 0.25f * t - 2.0f, cosf(1.3f * t)));
                // The squared length is 1 + 0.25 = 1.25 for every t, so the division below cannot
                // be by zero.
                Vector3f n(cosf(t), 0.5f, sinf(t));
                normals.push_back(n / Magnitude(n));
                // The tangent has unit length and is perpendicular to the normal. Its fourth
                // component alternates between 1 and -1, so a path that lost or blended that sign
                // would differ from the other.
                tangents.push_back(Vector4f(-sinf(t), 0.0f, cosf(t), v % 2 == 0 ? 1.0f : -1.0f));
            }
            m_Mesh->SetVertices(positions.data(), kVertices);
            if (c.normals)
                m_Mesh->SetNormals(normals.data(), kVertices);
            if (c.tangents)
                m_Mesh->SetTangents(tangents.data(), kVertices);
            std::vector<int32_t> triangles;
            // Overlapping triangles over consecutive vertices: 23 vertices give 21 triangles, or
            // 63 indices, and every vertex is used.
            for (uint32_t v = 0; v + 2 < kVertices; ++v)
                triangles.insert(triangles.end(), {(int32_t)v, (int32_t)v + 1, (int32_t)v + 2});
            ASSERT_TRUE(m_Mesh->SetTriangles(triangles.data(), (uint32_t)triangles.size(), 0, true));
            SharedMeshData& data = m_Mesh->GetWritableSharedMeshData();
            data.m_Skin.resize(kVertices, BoneInfluence());
            for (uint32_t v = 0; v < kVertices; ++v)
            {
                // The four weights sum to 1 and fall from first to last. For v = 0 they are 0.4,
                // 0.36, 0.18 and 0.06; for v = 4 they are 0.6, 0.24, 0.12 and 0.04.
                const float w0 = 0.4f + 0.05f * (float)(v % 5), w1 = (1.0f - w0) * 0.6f, w2 = (1.0f - w0) * 0.3f;
                // For v = 4 the bones are 1, 2, 0 and again 1, so with four influences bone 1 acts
                // with 0.6 + 0.04 = 0.64 in total.
                data.m_Skin[v] = BoneInfluence{{w0, w1, w2, 1.0f - w0 - w1 - w2},
                                               {(int)v % kBones, ((int)v + 1) % kBones, ((int)v + 2) % kBones,
                                                (int)v % kBones}};
            }
            data.m_BindPose.resize(kBones, Matrix4x4f::identity);
            // Bone 2, for example, gets the translation (0, -1, 0.25). A path that left out the
            // bind poses would put the vertices elsewhere.
            for (int b = 0; b < kBones; ++b)
                data.m_BindPose[(size_t)b].SetTranslate(Vector3f(0.0f, -0.5f * (float)b, 0.25f));
            // The skin and bind poses were written straight into the shared data, so anything
            // cached from them earlier has to be dropped before the mesh is used.
            m_Mesh->ClearSkinCaches();
            m_Mesh->UploadToDevice();
        }

        // A chain of turned, moved and scaled bones under a root, the renderer beside them.
        void BuildRenderer()
        {
            GameObject* root = Make("Root", nullptr);
            root->QueryTransform()->SetPosition(Vector3f(3, 1, -2));
            GameObject* parent = root;
            std::vector<InstanceID> bones;
            for (int b = 0; b < kBones; ++b)
            {
                GameObject* bone = Make("Bone", parent);
                Transform& t = *bone->QueryTransform();
                // Positions are relative to the previous bone, because each bone becomes the
                // parent of the next. Errors in the chain therefore add up towards the last bone.
                t.SetLocalPosition(Vector3f(0.5f, 1.0f + (float)b, 0.0f));
                // Half of the turning angle in radians, as a quaternion needs it: 0.3, 0.6 and 0.9
                // for turns of 0.6, 1.2 and 1.8. The axis is normalized, so the quaternion has
                // unit length.
                const float half = 0.3f * (float)(b + 1);
                const Vector3f axis = Vector3f(0.2f, 1.0f, 0.4f * (float)b) / Magnitude(Vector3f(0.2f, 1.0f, 0.4f * (float)b));
                t.SetLocalRotation(Quaternionf(axis.x * sinf(half), axis.y * sinf(half), axis.z * sinf(half), cosf(half)));
                // The scale differs between axes, so the bone matrices are not plain rotations,
                // and normals and tangents are compared under that condition too.
                t.SetLocalScale(Vector3f(1.0f + 0.1f * (float)b, 1.0f, 0.9f));
                bones.push_back(t.GetInstanceID());
                parent = bone;
            }
            GameObject* body = Make("Body", root);
            m_Renderer = static_cast<SkinnedMeshRenderer*>(AddComponentUnchecked(*body, ::TypeOf<SkinnedMeshRenderer>()));
            m_Renderer->SetMesh(m_Mesh->GetInstanceID());
            // The position in this list is the bone index used by the mesh's influences and bind
            // poses, so the three IDs must be in the order the bones were made.
            m_Renderer->SetBones(bones.data(), bones.size());
            m_Renderer->SetQuality(GetParam().quality);
        }
        // Objects made with a parent are not recorded, since destroying the root removes them as
        // well. Recording them would make TearDown destroy them twice.
        GameObject* Make(const char* name, GameObject* parent)
        {
            GameObject* object = CreateGameObjectWithComponents(name, "Transform", nullptr);
            if (parent != nullptr)
                object->QueryTransform()->SetParent(parent->QueryTransform(), false);
            else
                m_Objects.push_back(object);
            return object;
        }

        // The floats of the renderer's skinned buffer, as GL holds them.
        std::vector<float> ReadSkinned()
        {
            GfxBuffer* buffer = m_Renderer->GetSkinnedBuffer()->GetBuffer();
            const size_t bytes = (size_t)buffer->GetDesc().size;
            auto& gl = m_Device->GetGL().gl;
            // The native pointer holds the GL buffer name itself, not an address, so it is cast
            // back to an integer. The copy-read target is used because drawing does not depend on
            // it.
            gl.glBindBuffer(GL_COPY_READ_BUFFER, (GLuint)(uintptr_t)m_Device->GetNativeVertexBufferPointer(buffer));
            const void* mapped = gl.glMapBufferRange(GL_COPY_READ_BUFFER, 0, (GLsizeiptr)bytes, GL_MAP_READ_BIT);
            std::vector<float> floats(bytes / sizeof(float));
            if (mapped != nullptr)
                memcpy(floats.data(), mapped, floats.size() * sizeof(float));
            gl.glUnmapBuffer(GL_COPY_READ_BUFFER);
            gl.glBindBuffer(GL_COPY_READ_BUFFER, 0);
            // The device forgets the bindings changed behind it; its framebuffer is this one.
            m_Device->InvalidateState();
            m_Framebuffer.Bind(*m_Device);
            // A failed mapping gives an empty vector, which the size checks in the test then
            // report, instead of a buffer of zeros that could be compared by mistake.
            return mapped != nullptr ? floats : std::vector<float>();
        }

        // Declared before the device holder, so it is constructed first and destroyed last, and it
        // exists for the device's whole life.
        gles_test::LogCapture m_Log;
        gles_test::DeviceHolder m_Holder;
        gfxtest::PlayerSettingsScope m_Settings;
        GfxDeviceGLES* m_Device = nullptr;
        gles_test::CaptureFramebuffer m_Framebuffer;
        Mesh* m_Mesh = nullptr;
        std::vector<GameObject*> m_Objects;
        SkinnedMeshRenderer* m_Renderer = nullptr;
    };
}

TEST_P(SkinningOnMesa, TheGPUPathGivesTheVerticesOfTheCPUPath)
{
    const GLESSkinCase c = GetParam();
    const uint32_t stride = m_Mesh->GetVertexData().GetStream(0).stride;
    // Positions take 12 bytes, normals 12 and tangents 16, so the layouts are 12, 24 or 40 bytes.
    // The comparison below treats the buffers as tightly packed floats and relies on this.
    ASSERT_EQ(stride, 12u + (c.normals ? 12u : 0u) + (c.tangents ? 16u : 0u)) << "the packed skinned layout";
    GraphicsCaps& caps = GetGraphicsCaps();

    // Without the capability there is no pose buffer: the CPU skins.
    caps.gl.hasTransformFeedbackSkinning = false;
    // The pose buffer is decided when the renderer awakes, so this call is repeated after each
    // change of the capability flag.
    m_Renderer->AwakeAfterLoad(0);
    ASSERT_EQ(m_Renderer->GetPoseBuffer(), nullptr);
    ASSERT_TRUE(SkinImmediately(*m_Renderer));
    ASSERT_NE(m_Renderer->GetSkinnedBuffer(), nullptr);
    EXPECT_NE(m_Renderer->GetSkinnedBuffer()->GetBuffer()->GetDesc().usage, (uint32_t)kSkinnedBufferGPU);
    // Copied out before the GPU pass, which skins the same renderer again. With a stride of 40
    // this is 23 * 40 / 4 = 230 floats.
    const std::vector<float> cpu = ReadSkinned();
    ASSERT_EQ(cpu.size(), (size_t)kVertices * stride / 4);

    caps.gl.hasTransformFeedbackSkinning = true;
    m_Renderer->AwakeAfterLoad(0);
    ASSERT_NE(m_Renderer->GetPoseBuffer(), nullptr);
    ASSERT_TRUE(SkinImmediately(*m_Renderer));
    // Shows that the second pass really ran on the GPU. Had it fallen back to the CPU, the
    // comparison would set the CPU result against itself and pass.
    EXPECT_EQ(m_Renderer->GetSkinnedBuffer()->GetBuffer()->GetDesc().usage, (uint32_t)kSkinnedBufferGPU);
    EXPECT_EQ(m_Device->GetGL().gl.glGetError(), (GLenum)GL_NO_ERROR);
    EXPECT_TRUE(m_Log.console.find("ERROR") == std::string::npos) << m_Log.console;
    const std::vector<float> gpu = ReadSkinned();
    ASSERT_EQ(gpu.size(), cpu.size());

    // The skinned vertices moved, and both paths agree to within the float rounding of
    // their different summation orders.
    const std::vector<float> source(reinterpret_cast<const float*>(m_Mesh->GetVertexData().GetDataPtr()),
                                    reinterpret_cast<const float*>(m_Mesh->GetVertexData().GetDataPtr()) + cpu.size());
    // Sums how far the first vertex moved along the three axes. Without this check, two paths that
    // both merely copied the source would agree and pass.
    EXPECT_GT(fabsf(cpu[0] - source[0]) + fabsf(cpu[1] - source[1]) + fabsf(cpu[2] - source[2]), 0.1f);
    const uint32_t floatsPerVertex = stride / 4;
    for (uint32_t v = 0; v < kVertices; ++v)
    {
        // The tolerance grows with the vertex's largest position coordinate but never drops below
        // that for 1. It is 0.00004 for small coordinates and 0.0002 for a coordinate of 5, and it
        // also serves the normals and tangents.
        float magnitude = 1.0f;
        for (uint32_t f = 0; f < 3; ++f)
            magnitude = fmaxf(magnitude, fabsf(cpu[v * floatsPerVertex + f]));
        for (uint32_t f = 0; f < floatsPerVertex; ++f)
            EXPECT_NEAR(gpu[v * floatsPerVertex + f], cpu[v * floatsPerVertex + f], 1e-5f * magnitude * 4.0f)
                << "vertex " << v << " float " << f;
    }
}

// The full layout runs with one, two and four bones, and the two smaller layouts cover positions
// alone and positions with normals.
INSTANTIATE_TEST_SUITE_P(Layouts, SkinningOnMesa,
                         ::testing::Values(GLESSkinCase{1, true, true}, GLESSkinCase{2, true, true},
                                           GLESSkinCase{4, true, true}, GLESSkinCase{4, false, false},
                                           GLESSkinCase{2, true, false}),
                         [](const ::testing::TestParamInfo<GLESSkinCase>& info) {
                             // Builds names such as "1BonesNormalsTangents" and "4Bones". They
                             // must be unique and contain only characters that a test name allows,
                             // so two cases with equal fields would clash.
                             return std::to_string(info.param.quality) + "Bones" +
                                    (info.param.normals ? "Normals" : "") + (info.param.tangents ? "Tangents" : "");
                         });

}  // namespace skinning_gles_tests

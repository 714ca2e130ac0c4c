// A skinned quad with bind poses but no bone transforms, drawn on Mesa through the OpenGL ES
// back end while an Animator without a transform hierarchy poses its bones: the left edge
// follows "Bone0", which stays, the right edge "Bone1", which the clip moves 0.5 along x
// over a second. The read-back pixels show the quad's right edge where the clip puts it.
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "Runtime/Animation/Avatar/Avatar.h"
#include "Runtime/Animation/Components/Animator.h"
#include "Runtime/Animation/Kinetra/AvatarConstant.h"
#include "Runtime/Animation/Kinetra/SkeletonPose.h"
#include "Runtime/Animation/Tests/ClipTestBuilder.h"
#include "Runtime/Animation/Tests/KinetraTestSupport.h"
#include "Runtime/Camera/Tests/CameraTestSupportGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/Support/PixelTestGLES.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/MeshRecords.h"
#include "Runtime/Mesh/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Mesh/Renderers/Skinning.h"
#include "Runtime/Mesh/SharedMeshData.h"
#include "Runtime/Shaders/Material.h"

namespace skinnedquadglestests
{
using pixel_test::PixelIs;

// One source holds both stages, split by the VERTEX and FRAGMENT macros. The vertex stage reads
// only a position and two matrices, with no bone weights or bone matrices, so a deformed quad in
// the picture can only come from vertices that were skinned before the draw.
const char kRedProgram[] =
    "#version 300 es\n#ifdef VERTEX\n"
    "uniform highp mat4 morva_ObjectToWorld;\nuniform highp mat4 morva_MatrixVP;\n"
    "in highp vec4 in_POSITION0;\n"
    "void main()\n{\n    gl_Position = morva_MatrixVP * (morva_ObjectToWorld * in_POSITION0);\n}\n#endif\n"
    "#ifdef FRAGMENT\nprecision mediump float;\nout mediump vec4 morva_FragColor;\n"
    "void main()\n{\n    morva_FragColor = vec4(1.0, 0.0, 0.0, 1.0);\n}\n#endif\n";
const uint8_t kRed[3] = {255, 0, 0};
// The camera's background of 0.2 in each channel: 0.2 * 255 = 51.
const uint8_t kGrey[3] = {51, 51, 51};

class SkinnedQuadGLES : public cameratest::GLESCameraFixture
{
protected:
    void SetUp() override
    {
        GLESCameraFixture::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be tested here before anything is built on the device.
        if (IsSkipped() || HasFatalFailure())
            return;
        Shader* shader = cameratest::MakeProgramShader("Test/Red", kRedProgram, strlen(kRedProgram));
        ASSERT_NE(shader, nullptr);
        objects.push_back(shader->GetInstanceID());
        Material* material = Material::CreateMaterial(shader, 0);
        objects.push_back(material->GetInstanceID());

        mesh = NewMesh();
        objects.push_back(mesh->GetInstanceID());
        // Corners 0 and 1 form the left edge, 2 and 3 the right one. The bone choice below (v < 2)
        // relies on this order.
        const Vector3f points[4] = {Vector3f(-0.5f, -0.5f, 0), Vector3f(-0.5f, 0.5f, 0), Vector3f(0.5f, 0.5f, 0),
                                    Vector3f(0.5f, -0.5f, 0)};
        mesh->SetVertices(points, 4);
        const int32_t indices[6] = {0, 1, 2, 2, 3, 0};
        ASSERT_TRUE(mesh->SetTriangles(indices, 6, 0, true));
        SharedMeshData& data = mesh->GetWritableSharedMeshData();
        data.m_Skin.resize(4, BoneInfluence());
        // Each vertex follows a single bone at full weight: vertices 0 and 1 use bone index 0,
        // vertices 2 and 3 bone index 1. The index selects an entry of the bind poses and of the
        // name hashes, so the three must agree.
        for (int v = 0; v < 4; ++v)
            data.m_Skin[(size_t)v] = BoneInfluence{{1.0f, 0.0f, 0.0f, 0.0f}, {v < 2 ? 0 : 1, 0, 0, 0}};
        // With identity bind poses a bone's pose acts on its vertices unchanged: a bone moved by
        // 0.25 moves its edge by 0.25.
        data.m_BindPose.resize(2, Matrix4x4f::identity);
        // Pushed in bone index order. The same path hashes are given to the avatar's nodes below,
        // which is what ties a mesh bone to a skeleton node.
        mesh->m_BoneNameHashes.push_back(animtest::PathHash("Bone0"));
        mesh->m_BoneNameHashes.push_back(animtest::PathHash("Bone1"));
        // The skin, bind poses and hashes were written directly into the mesh's data, so anything
        // cached from them has to go before the upload.
        mesh->ClearSkinCaches();
        mesh->UploadToDevice();

        // Avatar nodes: the root, "Body" (the renderer's), "Bone0" and "Bone1".
        avatar = CreateTestObject<Avatar>();
        objects.push_back(avatar->GetInstanceID());
        kinetra::memory::Allocator& allocator = avatar->GetAllocator();
        kinetra::AvatarConstantParts parts;
        // The numbers are parent indices: -1 marks the root, and the other three nodes hang
        // directly from it. Bone0 and Bone1 are siblings, so moving one leaves the other where it
        // is.
        parts.skeleton = kinetratest::MakeSkeleton({-1, 0, 0, 0}, allocator);
        const uint32_t ids[4] = {0, animtest::PathHash("Body"), animtest::PathHash("Bone0"), animtest::PathHash("Bone1")};
        for (uint32_t i = 0; i < 4; ++i)
            parts.skeleton->m_ID[i] = ids[i];
        parts.skeletonPose = kinetra::CreateSkeletonPose(*parts.skeleton, allocator);
        parts.defaultPose = kinetra::CreateSkeletonPose(*parts.skeleton, allocator);
        kinetra::AvatarConstant* constant = kinetra::CreateAvatarConstant(parts, allocator);
        ASSERT_NE(constant, nullptr);
        // The constant keeps a pointer to the names, and ids is a local array that ends with
        // SetUp, so the names are copied into memory from the avatar's own allocator.
        uint32_t* names = static_cast<uint32_t*>(allocator.Allocate(sizeof(ids), alignof(uint32_t)));
        memcpy(names, ids, sizeof(ids));
        constant->m_SkeletonNameIDCount = 4;
        constant->m_SkeletonNameIDArray.Set(names);
        avatar->SetAvatarConstant(constant, 0);

        const float to[3] = {0.5f, 0.0f, 0.0f};
        clip = animtest::MakeLinearPositionClip("Bone1", to);
        objects.push_back(clip->GetInstanceID());
        controller = animtest::MakeSingleStateController("Base.Stretch", clip);
        objects.push_back(controller->GetInstanceID());

        GameObject* rig = CreateGameObjectWithComponents("Rig", "Transform", "Animator", nullptr);
        m_GameObjects.push_back(rig->GetInstanceID());
        GameObject* body = CreateGameObjectWithComponents("Body", "Transform", nullptr);
        body->QueryTransform()->SetParent(rig->QueryTransform(), false);
        renderer = static_cast<SkinnedMeshRenderer*>(AddComponentUnchecked(*body, ::TypeOf<SkinnedMeshRenderer>()));
        renderer->SetMesh(mesh->GetInstanceID());
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(material->GetInstanceID(), 0);
        renderer->SetUpdateWhenOffscreen(true);
        animator = rig->QueryComponent<Animator>();
        // Only "Rig" and "Body" exist as game objects; the bones are nodes of the avatar alone.
        // The flag is cleared before the avatar and the controller are assigned.
        animator->m_HasTransformHierarchy = false;
        animator->SetAvatar(avatar);
        animator->SetRuntimeAnimatorController(controller);

        camera = MakeCamera("Camera");
        camera->SetOrthographic(true);
        // An orthographic size of 1 is half the view height. With the square 64 pixel picture one
        // world unit covers 32 pixels, the scale the test's pixel numbers are based on.
        camera->SetOrthographicSize(1.0f);
        camera->SetClearFlags(2);
        camera->SetBackgroundColor(ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f));
        camera->SetHDR(false);
        camera->SetAllowMSAA(false);
        camera->GetGameObjectPtr()->QueryComponent<Transform>()->SetPosition(Vector3f(0, 0, -10));
    }

    // Advances the animator, skins the mesh, then draws, in that order: drawing before skinning
    // would show the previous pose. The animator keeps its time between calls, so deltaTime adds
    // up over a test.
    pixel_test::Image PoseAndDraw(float deltaTime)
    {
        kinetratest::LogCapture quiet;  // the camera asks the managed canvas for a method it lacks here
        animator->Update(deltaTime);
        EXPECT_TRUE(SkinImmediately(*renderer));
        return Frame({camera});
    }

    Mesh* mesh = nullptr;
    Avatar* avatar = nullptr;
    AnimationClip* clip = nullptr;
    AnimatorController* controller = nullptr;
    SkinnedMeshRenderer* renderer = nullptr;
    Animator* animator = nullptr;
    Camera* camera = nullptr;
};

TEST_F(SkinnedQuadGLES, TheRightEdgeFollowsTheClip)
{
    // x in [-1, 1] over 64 pixels: the quad spans pixels 16 to 47 at rest.
    const pixel_test::Image rest = PoseAndDraw(0.0f);
    // Pixel 40 lies inside the resting quad and pixel 52 to the right of it. The second is the one
    // that must change colour when the edge moves.
    EXPECT_TRUE(PixelIs(rest, 40, 32, kRed));
    EXPECT_TRUE(PixelIs(rest, 52, 32, kGrey));
    EXPECT_TRUE(renderer->HasAnimatorBinding());

    // Half a second: the right edge at x = 0.75, pixel 56.
    const pixel_test::Image moved = PoseAndDraw(0.5f);
    // Bone1 has covered half of its 0.5, so the edge is at 0.5 + 0.25 = 0.75 and (0.75 + 1) * 32 =
    // 56. Pixel 52, grey at rest, is now covered, while 59 is still outside.
    EXPECT_TRUE(PixelIs(moved, 52, 32, kRed));
    EXPECT_TRUE(PixelIs(moved, 59, 32, kGrey));
    // Pixels 14 and 18 enclose the left edge at 16. Had the whole quad moved by 0.25 instead of
    // stretching, that edge would be at 24 and pixel 18 would be grey.
    EXPECT_TRUE(PixelIs(moved, 14, 32, kGrey)) << "the left edge stays";
    EXPECT_TRUE(PixelIs(moved, 18, 32, kRed));
}
}

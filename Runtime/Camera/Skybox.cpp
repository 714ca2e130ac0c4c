/*
 * Picks a camera's sky material and draws it on a cube or a sphere centred on the camera.
 * RenderSkybox is the entry point: it swaps in its own world matrix and usually its own
 * projection, sets the sun and ambient values, draws, and puts the saved matrices back. A shader
 * with exactly six active passes gets one cube face per pass; others get the sphere. Both meshes
 * are built on first use, held in file-level records shared by every camera, and dropped by
 * CleanupSkyboxMeshes. Each draw holds a reference on the material's shared data while its passes
 * are applied.
 */
#include "Runtime/Camera/Skybox.h"

#include <math.h>
#include <string.h>

#include "Runtime/Camera/BuiltinValuesSetter.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Lighting.h"
#include "Runtime/Camera/VRDevice.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/SphericalHarmonicsL2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Math/VectorOps.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/Mesh/Base/VertexChannels.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PictrixPass.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderRuntimeAccess.h"

MORVA_ATTACH_CLASS(Skybox, 45);

// [SECTION] The component
Skybox::Skybox(MemLabelIdentifier label, CreationMode mode) : Behaviour(label, mode) {}

Skybox::~Skybox() = default;

template<class TransferFunction>
void Skybox::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_CustomSkybox, "m_CustomSkybox");
}

MORVA_IMPLEMENT_TRANSFERS(Skybox)

Material* Skybox::GetMaterial() const
{
    return m_CustomSkybox.Get();
}

void Skybox::SetMaterial(Material* material)
{
    m_CustomSkybox = PPtr<Material>(material);
}

Material* GetCameraSkyboxMaterial(const Camera& camera)
{
    // The camera's own component wins only if it is enabled and has a material. A disabled or
    // empty one falls through to the lighting's material, and the result is null when there is
    // none either.
    const GameObject* gameObject = camera.GetGameObjectPtr();
    const Skybox* skybox = gameObject != nullptr ? gameObject->QueryComponent<Skybox>() : nullptr;
    if (skybox != nullptr && skybox->GetEnabled())
        if (Material* material = skybox->GetMaterial())
            return material;
    const ILighting* lighting = GetILighting();
    return lighting != nullptr ? lighting->GetSkyboxMaterial() : nullptr;
}

// [SECTION] Meshes
namespace
{
    enum { kChannelMask = 13 };  // position, colour, first texture coordinate
    const uint32_t kWhite = 0xFFFFFFFFu;

    struct SkyMesh
    {
        // A null buffer marks the mesh as not built; the Ensure functions test only this field.
        GfxBuffer* buffer = nullptr;
        VertexDeclaration* declaration = nullptr;
        uint32_t vertexCount = 0;
        uint32_t stride = 0;
    };
    SkyMesh s_Cube;
    SkyMesh s_Sphere;

    struct CubeVertex
    {
        float position[3];
        uint32_t color;
        float uv[2];
    };
    // The sizes are asserted because Declaration writes the offsets by hand: position at 0, colour
    // at 12, texture coordinate at 16. That gives 16 + 8 = 24 bytes here and 16 + 12 = 28 for the
    // sphere. Change a vertex struct and those offsets must follow.
    static_assert(sizeof(CubeVertex) == 24);
    struct SphereVertex
    {
        float position[3];
        uint32_t color;
        float uvw[3];
    };
    static_assert(sizeof(SphereVertex) == 28);

    VertexDeclaration* Declaration(GfxDevice& device, int texCoordDimension)
    {
        VertexChannelLayout layout;
        // The channels not filled in below keep dimension 0, so the layout holds just these three.
        memset(&layout, 0, sizeof(layout));
        layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
        layout.channels[kShaderChannelColor] = ChannelInfo{0, 12, kChannelFormatColor, 4};
        layout.channels[kShaderChannelTexCoord0] = ChannelInfo{0, 16, kChannelFormatFloat, (uint8_t)texCoordDimension};
        return device.GetVertexDeclaration(layout);
    }

    bool MakeMesh(GfxDevice& device, SkyMesh& mesh, const void* vertices, uint32_t count, size_t stride,
                  int texCoordDimension)
    {
        const GfxBufferDesc desc{(uint64_t)stride * count, kGfxBufferTargetVertex, 0, 0, 0};
        // When creation fails the buffer stays null and the function returns false, so the next
        // draw tries again.
        mesh.buffer = device.CreateBuffer(desc, vertices, 0);
        mesh.declaration = Declaration(device, texCoordDimension);
        mesh.vertexCount = count;
        mesh.stride = (uint32_t)stride;
        return mesh.buffer != nullptr;
    }

    bool EnsureCube(GfxDevice& device)
    {
        if (s_Cube.buffer != nullptr)
            return true;
        static const float kFaces[6][4][3] = {
            {{-1, 1, 1}, {1, 1, 1}, {1, -1, 1}, {-1, -1, 1}},
            {{1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}},
            {{1, 1, 1}, {1, 1, -1}, {1, -1, -1}, {1, -1, 1}},
            {{-1, 1, -1}, {-1, 1, 1}, {-1, -1, 1}, {-1, -1, -1}},
            {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}},
            {{-1, -1, 1}, {1, -1, 1}, {1, -1, -1}, {-1, -1, -1}},
        };
        static const float kUVs[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        // Splits each quad into triangles 0-1-2 and 0-2-3, which turn the same way and share the
        // diagonal from corner 0 to corner 2.
        static const int kCorners[6] = {0, 1, 2, 0, 2, 3};
        CubeVertex vertices[36];
        for (int face = 0; face < 6; ++face)
            for (int k = 0; k < 6; ++k)
            {
                // Face f fills vertices 6f to 6f + 5. DrawSkyboxFace counts on this: face 2 starts
                // at vertex 12.
                CubeVertex& v = vertices[face * 6 + k];
                memcpy(v.position, kFaces[face][kCorners[k]], sizeof(v.position));
                v.color = kWhite;
                memcpy(v.uv, kUVs[kCorners[k]], sizeof(v.uv));
            }
        return MakeMesh(device, s_Cube, vertices, 36, sizeof(CubeVertex), 2);
    }

    bool EnsureSphere(GfxDevice& device)
    {
        if (s_Sphere.buffer != nullptr)
            return true;
        dynamic_array<Vector3f> positions(kMemTempAlloc);
        BuildSkyboxSphere(positions);
        dynamic_array<SphereVertex> vertices(kMemTempAlloc);
        vertices.resize_without_fill(positions.size(), true);
        for (size_t i = 0; i < positions.size(); ++i)
        {
            const Vector3f& p = positions[i];
            // The points lie on the unit sphere around the origin, so the position also serves as
            // the three-component texture coordinate, a direction from the centre.
            vertices[i] = SphereVertex{{p.x, p.y, p.z}, kWhite, {p.x, p.y, p.z}};
        }
        return MakeMesh(device, s_Sphere, vertices.data(), (uint32_t)vertices.size(), sizeof(SphereVertex), 3);
    }

    void DrawRange(GfxDevice& device, const SkyMesh& mesh, uint32_t first, uint32_t count, int channels)
    {
        // Value-initialised, so the fields not set here are zero. The draw uses no index buffer,
        // which is why the meshes repeat their shared corners.
        DrawBuffersRange range{};
        range.topology = kGfxTopologyTriangles;
        range.firstVertex = first;
        range.vertexCount = count;
        range.instanceCount = 1;
        const VertexStreamSource streams[1] = {{mesh.buffer, mesh.stride}};
        device.DrawBuffers(nullptr, streams, 1, &range, 1, mesh.declaration, (uint32_t)channels);
    }

    // Normalizing pushes the midpoint back onto the unit sphere: (1,0,0) and (0,1,0) average to
    // (0.5, 0.5, 0) and end at about (0.707, 0.707, 0). Opposite points would average to zero, but
    // the octahedron's edges join points only 90 degrees apart.
    Vector3f Mid(const Vector3f& a, const Vector3f& b) { return Normalize((a + b) * 0.5f); }

    void Emit(dynamic_array<Vector3f>& out, const Vector3f& a, const Vector3f& b, const Vector3f& c)
    {
        out.push_back(a);
        out.push_back(b);
        out.push_back(c);
    }

    // A triangle inside the band |y| <= h split into a cap at its apex and a quadrilateral.
    void SplitBand(const dynamic_array<Vector3f>& in, float h, dynamic_array<Vector3f>& out)
    {
        // The input and output must be different arrays: the references below point into the
        // input, and growing the output may move its storage.
        for (size_t t = 0; t + 2 < in.size(); t += 3)
        {
            const Vector3f& v0 = in[t];
            const Vector3f& v1 = in[t + 1];
            const Vector3f& v2 = in[t + 2];
            // One corner outside the band is enough to keep the triangle whole.
            if (fabsf(v0.y) > h || fabsf(v1.y) > h || fabsf(v2.y) > h)
            {
                Emit(out, v0, v1, v2);
                continue;
            }
            const float d01 = fabsf(v0.y - v1.y), d12 = fabsf(v1.y - v2.y), d02 = fabsf(v0.y - v2.y);
            Vector3f a, r, s;
            // The apex a is the corner opposite the edge with the smallest height difference.
            // Heights 0.1, 0.1, 0.4 give d01 = 0, so a is v2 and the base is v0-v1. A tie for the
            // smallest ends in the last branch. Each branch takes a, r, s in the triangle's own
            // cyclic order, which keeps its winding.
            if (d01 < d12 && d01 < d02)
                a = v2, r = v0, s = v1;
            else if (d12 < d01 && d12 < d02)
                a = v0, r = v1, s = v2;
            else
                a = v1, r = v2, s = v0;
            const Vector3f ma = Mid(a, r);
            const Vector3f mb = Mid(a, s);
            Emit(out, a, ma, mb);
            // The quadrilateral ma, r, s, mb is cut along its shorter diagonal, which avoids thin
            // slivers. Both branches keep the winding, so one input triangle becomes three facing
            // the same way.
            if (SqrMagnitude(mb - r) > SqrMagnitude(ma - s))
            {
                Emit(out, ma, r, s);
                Emit(out, mb, ma, s);
            }
            else
            {
                Emit(out, mb, ma, r);
                Emit(out, mb, r, s);
            }
        }
    }

    // The shader's active sub-shader and the material's data for drawing; false without them.
    struct SkyPasses
    {
        SharedMaterialData* data = nullptr;
        Shader* shader = nullptr;
        int subShader = 0;

        explicit SkyPasses(Material& material)
        {
            // Takes a reference that the destructor gives back. Copying is deleted so that it is
            // released exactly once.
            data = material.AcquireSharedData();
            // Material data without a shader falls back to the error shader, so the sky still
            // draws something. The shader is null if there is no data, or no error shader to fall
            // back on.
            shader = data == nullptr ? nullptr : data->shader != nullptr ? data->shader : GetErrorShader();
            subShader = shader != nullptr ? shader->GetActiveSubShaderIndex() : 0;
        }
        ~SkyPasses()
        {
            if (data != nullptr)
                data->Release();
        }
        SkyPasses(const SkyPasses&) = delete;
        SkyPasses& operator=(const SkyPasses&) = delete;

        // The pass's channels, -1 when it is missing, disabled or does not draw.
        int Apply(int pass, ShaderPassContext& context) const
        {
            // A non-null shader implies non-null data, so this one test also covers the uses of
            // data below.
            if (shader == nullptr)
                return -1;
            const Pictrix::Pass* passObject = GetShaderPass(*shader, subShader, pass);
            if (passObject == nullptr || data->IsPassTypeDisabled(passObject->GetPassType()))
                return -1;
            return SharedMaterialData::ApplyPass(*data, context, *shader, subShader, pass, 0);
        }
    };
}

void BuildSkyboxSphere(dynamic_array<Vector3f>& out)
{
    const Vector3f up(0, 1, 0), down(0, -1, 0), px(1, 0, 0), nx(-1, 0, 0), pz(0, 0, 1), nz(0, 0, -1);
    dynamic_array<Vector3f> current(kMemTempAlloc);
    // Eight octahedron faces, four around each pole, all wound the same way. Everything after this
    // keeps the winding.
    Emit(current, up, nz, px);
    Emit(current, up, px, pz);
    Emit(current, up, pz, nx);
    Emit(current, up, nx, nz);
    Emit(current, down, px, nz);
    Emit(current, down, pz, px);
    Emit(current, down, nx, pz);
    Emit(current, down, nz, nx);
    dynamic_array<Vector3f> next(kMemTempAlloc);
    // Each round cuts a triangle into four at its edge midpoints: 8 become 32, 128 and then 512,
    // which is 1536 vertices before the bands are split.
    for (int round = 0; round < 3; ++round)
    {
        next.clear();
        for (size_t t = 0; t + 2 < current.size(); t += 3)
        {
            const Vector3f& v0 = current[t];
            const Vector3f& v1 = current[t + 1];
            const Vector3f& v2 = current[t + 2];
            const Vector3f m01 = Mid(v0, v1), m12 = Mid(v1, v2), m02 = Mid(v0, v2);
            Emit(next, v0, m01, m02);
            Emit(next, m01, v1, m12);
            Emit(next, m12, m02, m01);
            Emit(next, v2, m02, m12);
        }
        current.swap(next);
    }
    // Adds detail towards the horizon. The second pass works on the first one's output, so pieces
    // lying within 0.25 of the horizon are cut again. The wider band must therefore come first.
    for (const float h : {0.5f, 0.25f})
    {
        next.clear();
        SplitBand(current, h, next);
        current.swap(next);
    }
    // The caller's array takes over the result, and whatever it held before is freed with the
    // local one.
    out.swap(current);
}

void CleanupSkyboxMeshes()
{
    GfxDevice* device = GetUncheckedGraphicsDevice();
    for (SkyMesh* mesh : {&s_Cube, &s_Sphere})
    {
        if (device != nullptr && mesh->buffer != nullptr)
            device->DeleteBuffer(mesh->buffer);
        *mesh = SkyMesh();
    }
}

// [SECTION] Drawing
void DrawSkyboxFace(Material& material, int face, ShaderPassContext& context)
{
    GfxDevice* device = GetUncheckedGraphicsDevice();
    // The face is checked before EnsureCube, so an invalid index never builds the mesh.
    if (device == nullptr || face < 0 || face > 5 || !EnsureCube(*device))
        return;
    const SkyPasses passes(material);
    // The face index is also the pass index. The pass has to be applied before the draw, because
    // it sets the shader state and returns the channels the draw needs.
    const int channels = passes.Apply(face, context);
    if (channels != -1)
        DrawRange(*device, s_Cube, (uint32_t)face * 6, 6, channels);
}

void DrawSkyboxSphere(Material& material, ShaderPassContext& context)
{
    GfxDevice* device = GetUncheckedGraphicsDevice();
    if (device == nullptr || !EnsureSphere(*device))
        return;
    const SkyPasses passes(material);
    // Without a shader the count is 0, so the loop that dereferences it does not run.
    const int count = passes.shader != nullptr ? GetActivePassCount(passes.shader) : 0;
    for (int pass = 0; pass < count; ++pass)
    {
        const Pictrix::Pass* passObject = GetShaderPass(*passes.shader, passes.subShader, pass);
        const int type = passObject != nullptr ? passObject->GetPassType() : -1;
        // Passes of other types are skipped before being applied, so they leave the device state
        // alone. A missing pass counts as type -1 and is skipped too.
        if (type != 0 && type != 1 && type != 4)
            continue;
        const int channels = passes.Apply(pass, context);
        if (channels != -1)
            DrawRange(*device, s_Sphere, 0, s_Sphere.vertexCount, channels);
    }
}

void SetupSkyboxLighting(ShaderPassContext& context)
{
    GfxDevice* device = GetUncheckedGraphicsDevice();
    if (device == nullptr)
        return;
    const ILighting* lighting = GetILighting();
    Vector4f direction(0.0f, 0.0f, -1.0f, 0.0f);
    ColorRGBAf color(0.0f, 0.0f, 0.0f, 0.0f);
    // Both values are set again on failure, so nothing a failed GetSun may have written reaches
    // the shaders. The fallback is a black light along -z; w = 0 marks it as a direction, not a
    // position.
    if (lighting == nullptr || !lighting->GetSun(direction, color))
    {
        direction = Vector4f(0.0f, 0.0f, -1.0f, 0.0f);
        color = ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
    }
    context.properties.SetVector(PropertyNameToIndex("_WorldSpaceLightPos0"), direction, 0);
    context.properties.SetVector(PropertyNameToIndex("_LightColor0"), Vector4f(color.r, color.g, color.b, color.a), 0);
    // The sky is lit by the sun alone: no vertex lights left over from the last lit draw.
    ClearVertexLights(context);

    SphericalHarmonicsL2 sh;
    // Zeroed first, so without lighting the ambient term is black and not uninitialised memory.
    memset(sh.sh, 0, sizeof(sh.sh));
    if (lighting != nullptr)
        lighting->GetAmbientProbe(sh.sh);
    Vector4f vectors[SphericalHarmonicsL2::kShaderConstantCount];
    sh.GetShaderConstants(vectors);
    BuiltinValuesSetter setter(*device);
    // Relies on the ambient parameters being consecutive from kShaderVecSHAr, in the order
    // GetShaderConstants fills the array.
    for (int i = 0; i < SphericalHarmonicsL2::kShaderConstantCount; ++i)
        setter.SetVector((BuiltinVectorParam)(kShaderVecSHAr + i), vectors[i]);
    if (setter.HasValues())
        setter.Apply();
}

void MakeSkyboxProjectionInfinite(Matrix4x4f& projection, float nearPlane)
{
    // The device's depth epsilon is 1: e keeps the far plane at infinity inside the range.
    const float e = 1.0f * 0.000001f;
    // With these entries a perspective matrix gives clip z = (e - 1) * z + near * (e - 2) and w =
    // -z. At z = -near that is -near over near, so -1. As z goes to minus infinity the ratio tends
    // to 1 - e, or 0.999999, just short of the far limit. The x and y rows are left alone, so the
    // field of view stays.
    projection.Get(2, 2) = e - 1.0f;
    projection.Get(2, 3) = nearPlane * (e - 2.0f);
    projection.Get(3, 2) = -1.0f;
}

void RenderSkybox(Material* material, const Camera& camera, ShaderPassContext& context)
{
    GfxDevice* device = GetUncheckedGraphicsDevice();
    if (material == nullptr || device == nullptr)
        return;
    // Saved after the early return and restored at the end, because later draws on this device
    // expect the camera's own matrices.
    const Matrix4x4f savedWorld = device->GetWorldMatrix();
    const Matrix4x4f savedView = device->GetViewMatrix();
    const Matrix4x4f savedProjection = device->GetProjectionMatrix();

    const Transform* transform = camera.GetGameObjectPtr() != nullptr
                                     ? camera.GetGameObjectPtr()->QueryComponent<Transform>()
                                     : nullptr;
    const Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
    const float far = camera.GetFar();
    Matrix4x4f world;
    const IVRDevice* vr = GetIVRDevice();
    if (camera.GetStereoEnabled() && vr != nullptr && !vr->GetActiveCombined())
    {
        // The eye's projection stays: the cube's corners inside 99 % of the far plane.
        const float scale = far * 0.99f * 0.57735026f;
        world.SetTranslate(position);
        world.Get(0, 0) = world.Get(1, 1) = world.Get(2, 2) = scale;
    }
    else
    {
        world.SetTranslate(position);
        // The sky may reach far beyond the camera's far plane here, because the projection set
        // below has none.
        world.Get(0, 0) = world.Get(1, 1) = world.Get(2, 2) = far * 10.0f;
        // The near plane moves in to 1 % of the camera's, 0.3 becoming 0.003. The same value must
        // go to both projection calls below, since the second rewrites the depth terms for it.
        const float nearPlane = camera.GetNear() * 0.01f;
        Matrix4x4f projection = Matrix4x4f::identity;
        if (!camera.GetOrthographic())
            camera.GetNonJitteredProjectionMatrixWithNear(nearPlane, projection);
        MakeSkyboxProjectionInfinite(projection, nearPlane);
        device->SetProjectionMatrix(projection);
        device->UpdateViewProjectionMatrix();  // the shaders read the product, not the projection
    }
    device->SetWorldMatrix(world);
    // Must run before the draws: the passes applied there read the sun and ambient values it sets.
    SetupSkyboxLighting(context);

    const Shader* shader = material->GetShader();
    // A null shader also takes the sphere path, where SkyPasses can supply the error shader.
    if (shader != nullptr && GetActivePassCount(shader) == 6)
    {
        for (int face = 0; face < 6; ++face)
            DrawSkyboxFace(*material, face, context);
    }
    else
    {
        DrawSkyboxSphere(*material, context);
    }

    device->SetProjectionMatrix(savedProjection);
    device->SetViewMatrix(savedView);
    device->SetWorldMatrix(savedWorld);
}

// The legacy particle components' stored forms: bytes through the binary, byte-swapped and
// converting readers (the converting one by the class's own tree stamped with version 1, so
// the old-data conversions run) into a live emitter, animator, collider or renderer of one
// legacy effect, then a few frames of the effect over a small mesh made from the input and
// the renderer's quads into a guarded buffer: whatever the data, no fault, no read past the
// mesh, no particle array past its cap and no vertex written past the quads.
//
// Input: byte class (0 ellipsoid emitter, 1 mesh emitter, 2 animator, 3 collider, 4 renderer), byte
// reader (binary, swapped, converting), byte mesh vertex count (1 + byte % 8), byte index
// count (byte % 13), byte topology (byte % 4), the vertices (three floats each) and the
// 16-bit indices, then the object's data (the game object reference is not read).
#include <string.h>

#include <vector>

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Objects/Serialize/MemoryCacherRead.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Serialize/TypeTree.h"
#include "Runtime/ParticleSystem/Legacy/MeshParticleEmitter.h"
#include "Runtime/ParticleSystem/Legacy/ParticleAnimator.h"
#include "Runtime/ParticleSystem/Legacy/ParticleEmitter.h"
#include "Runtime/ParticleSystem/Legacy/ParticleRenderer.h"
#include "Runtime/ParticleSystem/Legacy/WorldParticleCollider.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
    enum { kFrames = 3, kGuardVertices = 4 };

    // The quads of every mode from the renderer's settings, with guard vertices after them.
    void DrawIntoGuardedBuffer(ParticleRenderer& renderer, ParticleEmitter& emitter)
    {
        renderer.UpdateUVFrames();
        const int count = (int)emitter.GetParticles().size();
        std::vector<LegacyParticleVertex> out((size_t)count * 4 + kGuardVertices);
        memset(out.data(), 0xA5, out.size() * sizeof(LegacyParticleVertex));
        ParticleRenderData data{};
        data.emitterMatrix = Matrix4x4f::identity;
        data.cameraMatrix = Matrix4x4f::identity;
        data.cameraMatrix.Get(2, 3) = -10.0f;
        data.cameraRotation = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
        data.depthSizeScale = -renderer.m_MaxParticleSize;
        data.cameraVelocityScale = renderer.m_CameraVelocityScale;
        data.velocityScale = renderer.m_VelocityScale;
        data.lengthScale = renderer.m_LengthScale;
        data.totalFrames = (int32_t)renderer.GetUVFrames().size() * 3;
        data.worldSpace = emitter.GetFrameInfo().worldSpace;
        for (int mode = 0; mode <= ParticleRenderer::kRenderModeCount; ++mode)
        {
            data.mode = mode == ParticleRenderer::kRenderModeCount ? renderer.m_StretchParticles : mode;
            ParticleRenderer::GenerateParticleQuads(out.data(), data, emitter.GetParticles().data(), count,
                                                    renderer.GetUVFrames().data(),
                                                    (int)renderer.GetUVFrames().size());
        }
        const uint8_t* guard = reinterpret_cast<const uint8_t*>(out.data() + (size_t)count * 4);
        for (size_t i = 0; i < kGuardVertices * sizeof(LegacyParticleVertex); ++i)
            if (guard[i] != 0xA5)
                __builtin_trap();
    }

    void ConvertingReadAsVersionOne(Object& object, const dynamic_array<uint8_t>& bytes)
    {
        TypeTree tree;
        GenerateTypeTree(object, tree, kSkipGameObjectReference);
        for (TypeTreeNode& node : tree.Nodes())
            node.version = 1;
        MemoryCacheReader cacher(bytes);
        ConvertingReadTransfer transfer(tree.Root(), cacher, 0, bytes.size(), kSkipGameObjectReference, kMemTempAlloc);
        object.TransferConvertingRead(transfer);
        transfer.End();
    }

    Mesh* MakeMesh(fuzz::Input& input)
    {
        const uint32_t vertexCount = 1 + input.Byte() % 8;
        const uint32_t indexCount = input.Byte() % 13;
        const int32_t topology = input.Byte() % 4;
        std::vector<Vector3f> vertices(vertexCount);
        for (Vector3f& v : vertices)
            for (int axis = 0; axis < 3; ++axis)
            {
                const uint32_t bits = input.U32();
                float value;
                memcpy(&value, &bits, sizeof(value));
                v[axis] = value;
            }
        std::vector<uint16_t> indices(indexCount);
        for (uint16_t& index : indices)
            index = (uint16_t)(input.Byte() | input.Byte() << 8);
        Mesh* mesh = static_cast<Mesh*>(
            Object::CreateInstanceOfType(TypeOf<Mesh>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        mesh->SetVertices(vertices.data(), vertexCount);
        mesh->SetNormals(vertices.data(), vertexCount);
        mesh->SetIndices(indices.data(), indexCount, 0, topology, kSetIndices16Bit);
        return mesh;
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    fuzz::StartEngine(fuzz::kStartObjectModel, (*argv)[0]);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input(data, size);
    const uint8_t kind = input.Byte() % 5;
    const uint8_t reader = input.Byte() % 3;
    Mesh* mesh = MakeMesh(input);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.resize_without_fill(input.Left(), true);
    if (input.Left() != 0)
        memcpy(bytes.data(), input.Rest(), input.Left());

    GameObject* go = CreateGameObjectWithComponents("Legacy", "Transform", nullptr);
    ParticleEmitter* emitter = static_cast<ParticleEmitter*>(
        AddComponent(*go, kind == 1 ? TypeOf<MeshParticleEmitter>() : TypeOf<EllipsoidParticleEmitter>()));
    ParticleAnimator* animator = static_cast<ParticleAnimator*>(AddComponent(*go, TypeOf<ParticleAnimator>()));
    WorldParticleCollider* collider = static_cast<WorldParticleCollider*>(AddComponent(*go, TypeOf<WorldParticleCollider>()));
    ParticleRenderer* renderer = static_cast<ParticleRenderer*>(AddComponent(*go, TypeOf<ParticleRenderer>()));
    Object* const targets[] = {emitter, emitter, animator, collider, renderer};
    Object* target = targets[kind];
    if (emitter != nullptr && target != nullptr)
    {
        switch (reader)
        {
        case 0: ReadObjectFromMemory(*target, bytes, kSkipGameObjectReference); break;
        case 1: ReadObjectFromMemory(*target, bytes, kSkipGameObjectReference, nullptr, true); break;
        default: ConvertingReadAsVersionOne(*target, bytes); break;
        }
        target->CheckConsistency();
        if (kind == 1)
            static_cast<MeshParticleEmitter*>(emitter)->SetMesh(mesh);
        // The animator's autodestruct needs the world playing, which the fuzzer never is.
        for (int frame = 0; frame < kFrames && Object::IDToPointer(go->GetInstanceID()) != nullptr; ++frame)
        {
            emitter->UpdateParticleSystem(1.0f / 60.0f);
            if (emitter->GetParticles().size() > kMaxLegacyParticles)
                __builtin_trap();
        }
        if (renderer != nullptr && Object::IDToPointer(go->GetInstanceID()) != nullptr)
            DrawIntoGuardedBuffer(*renderer, *emitter);
    }
    DestroyObjectImmediate(go);
    DestroyObjectImmediate(mesh);
    fuzz::ReleaseFreedShadow();
    return 0;
}

// The particle system's and its renderer's stored forms: bytes through the binary,
// byte-swapped and converting readers into a live component, the converting read by the
// class's own tree stamped with an older stored version (so the conversions of older data
// run on what they find), then the consistency checks and every curve, gradient and stream
// consumer that reads what was loaded: whatever the data, no fault and no read past a curve,
// a gradient or the stream list.
//
// Input: byte class (system, renderer), byte reader (binary, swapped, converting), byte
// stored version (converting only: 1 + byte % the class's version; bit 7 also stamps the
// curves and gradients inside as version 1), then the object's data (the game object
// reference is not read).
#include <string.h>

#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Objects/Serialize/MemoryCacherRead.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Serialize/TypeTree.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemModules.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
    enum { kSystemVersion = 5, kRendererVersion = 3 };

    volatile float s_Sink;

    // Everything a curve's consumers ask of it.
    void Exercise(const MinMaxCurve& curve)
    {
        const float times[4] = {0.0f, 0.3f, 0.7f, 1.0f};
        const float randoms[4] = {1.0f, 0.5f, 0.25f, 0.0f};
        float out[4];
        curve.Evaluate4(times, randoms, out);
        const MinMaxCurveRange value = curve.FindValueRange();
        s_Sink = out[0] + out[3] + value.min + value.max;
        if (curve.SupportsPolynomialForm())
        {
            const MinMaxCurveRange integral = curve.FindIntegralRange();
            const MinMaxCurveRange twice = curve.FindDoubleIntegralRange();
            s_Sink = integral.max + twice.min;
        }
    }

    void Exercise(const MinMaxGradient& gradient)
    {
        const float times[4] = {0.0f, 0.3f, 0.7f, 1.0f};
        ColorRGBA32 out[4];
        gradient.Evaluate4(times, times, out);
        GradientSampleTable tables[2];
        gradient.BuildOptimized(tables);
        s_Sink = out[1].r;
    }

    // The converting read by the class's own tree, stamped with the stored version asked for.
    void ConvertingRead(Object& object, const dynamic_array<uint8_t>& bytes, int version, bool innerVersionOne)
    {
        TypeTree tree;
        GenerateTypeTree(object, tree, kSkipGameObjectReference);
        dynamic_array<TypeTreeNode>& nodes = tree.Nodes();
        nodes[0].version = (int16_t)version;
        if (innerVersionOne)
            for (TypeTreeNode& node : nodes)
            {
                const char* type = tree.GetName(node.typeNameOffset);
                if (strcmp(type, "MinMaxCurve") == 0 || strcmp(type, "MinMaxGradient") == 0)
                    node.version = 1;
            }
        MemoryCacheReader cacher(bytes);
        ConvertingReadTransfer transfer(tree.Root(), cacher, 0, bytes.size(), kSkipGameObjectReference, kMemTempAlloc);
        object.TransferConvertingRead(transfer);
        transfer.End();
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
    const bool renderer = (input.Byte() & 1) != 0;
    const uint8_t reader = input.Byte();
    const uint8_t version = input.Byte();
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.resize_without_fill(input.Left(), true);
    if (input.Left() != 0)
        memcpy(bytes.data(), input.Rest(), input.Left());

    GameObject* go = CreateGameObjectWithComponents("Particles", "Transform", nullptr);
    Object* object = AddComponent(*go, renderer ? TypeOf<ParticleSystemRenderer>() : TypeOf<ParticleSystem>());
    if (object != nullptr)
    {
        switch (reader % 3)
        {
        case 0: ReadObjectFromMemory(*object, bytes, kSkipGameObjectReference); break;
        case 1: ReadObjectFromMemory(*object, bytes, kSkipGameObjectReference, nullptr, true); break;
        default:
            ConvertingRead(*object, bytes, 1 + version % (renderer ? kRendererVersion : kSystemVersion), (version & 0x80) != 0);
            break;
        }
        object->CheckConsistency();
        if (renderer)
        {
            ParticleSystemRenderer& r = *static_cast<ParticleSystemRenderer*>(object);
            int sum = 0;
            for (int i = 0, n = r.GetVertexStreamCount(); i < n; ++i)
                sum += r.GetVertexStreams()[i];
            s_Sink = (float)sum + (r.IsVertexLayoutStale() ? 1.0f : 0.0f);
        }
        else
        {
            ParticleSystem& system = *static_cast<ParticleSystem*>(object);
            const ParticleSystemModules& m = system.GetModules();
            Exercise(system.GetReadOnlyState().startDelay);
            const MinMaxCurve* curves[] = {&m.initial.startLifetime, &m.initial.startSpeed, &m.initial.startSize,
                                           &m.initial.startRotation, &m.initial.gravityModifier,
                                           &m.emission.rateOverTime, &m.emission.rateOverDistance};
            for (const MinMaxCurve* curve : curves)
                Exercise(*curve);
            Exercise(m.initial.startColor);
            s_Sink = system.SupportsProcedural() ? 1.0f : 0.0f;
        }
    }
    DestroyObjectImmediate(go);
    fuzz::ReleaseFreedShadow();
    return 0;
}

// Post-load processing of packed data as stored files bring it: the first byte picks a
// compressed mesh (decompressed into a mesh's data, with and without blend shapes) or a
// compressed rotation curve (its bit vectors in the curve's field order); the rest is the
// stored bytes. A mesh that decompresses is within the drawable caps; a curve that
// decompresses has no more keys than times.
#include <string.h>

#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Mesh/CompressedAnimationCurve.h"
#include "Runtime/Mesh/CompressedMesh.h"
#include "Runtime/Mesh/SharedMeshData.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
    struct StoredCurve
    {
        CompressedAnimationCurve curve;
        static const char* GetTypeString() { return "CompressedAnimationCurve"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(curve.m_Path, "m_Path");
            transfer.Transfer(curve.m_Times, "m_Times");
            transfer.Transfer(curve.m_Values, "m_Values");
            transfer.Transfer(curve.m_Slopes, "m_Slopes");
            transfer.Transfer(curve.m_PreInfinity, "m_PreInfinity");
            transfer.Transfer(curve.m_PostInfinity, "m_PostInfinity");
        }
    };
}

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    fuzz::StartEngine(fuzz::kStartObjectModel, (*argv)[0]);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    dynamic_array<uint8_t> stored(kMemTempAlloc);
    stored.resize_without_fill(size - 1, true);
    if (size > 1)
        memcpy(stored.data(), data + 1, size - 1);
    if (data[0] % 2 == 0)
    {
        CompressedMesh compressed;
        if (!ReadValueFromMemory(compressed, stored))
            return 0;
        for (const bool blendShapes : { false, true })
        {
            SharedMeshData* mesh = MORVA_NEW(SharedMeshData, kMemVertexData)(kMemVertexData);
            if (compressed.Decompress(*mesh, blendShapes) &&
                (mesh->GetVertexData().GetVertexCount() > kMaxCompressedMeshVertices || mesh->GetIndexCount() > kMaxCompressedMeshIndices))
                fuzz::Fail("a mesh past the drawable caps");
            mesh->Release();
        }
        return 0;
    }
    StoredCurve storedCurve;
    if (!ReadValueFromMemory(storedCurve, stored))
        return 0;
    const CompressedAnimationCurve& compressed = storedCurve.curve;
    AnimationCurve<Quaternionf> curve;
    core::string path;
    if (compressed.DecompressQuatCurve(curve, path) && (uint32_t)curve.GetKeyCount() > compressed.m_Times.GetNumItems())
        fuzz::Fail("a curve with more keys than times");
    return 0;
}

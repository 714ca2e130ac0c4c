// The light probe asset's stored form: bytes through its binary, byte-swapped and converting
// reads, then seeded searches and lookups over what loaded. No read past the data; what
// was read writes bytes that read back to the same bytes; every walk ends on a cell of the
// data or on -1; a probe set found by its hash is one of that hash, and one without
// tetrahedra answers with a stored set's range or none.
//
// Input: byte 0 reader (0 binary, 1 swapped, 2 converting, 3 converting swapped), a 32-bit
// seed for the search positions, then the data.
#include <math.h>
#include <string.h>

#include <algorithm>
#include <random>

#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/Objects/BaseObjects/Object.h"
#include "Runtime/Objects/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Objects/Serialize/MemoryCacherRead.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Serialize/TypeTree.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
    // The order is part of the input format, as byte 0 modulo kReaderCount picks the reader: 6
    // gives kConverting. Moving or adding an entry before kReaderCount gives saved inputs another
    // reader.
    enum Reader { kBinary, kSwapped, kConverting, kConvertingSwapped, kReaderCount };
    constexpr int kSearchCount = 32;

    LightProbes* MakeProbes()
    {
        return static_cast<LightProbes*>(
            Object::CreateInstanceOfType(TypeOf<LightProbes>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    }

    void DestroyProbes(LightProbes* probes)
    {
        probes->SetIsPersistent(false);
        DeleteObjectInternal(probes);
    }

    // Kind is named by the caller and Entry deduced from the member pointer, so the two must
    // agree: the entry is called on a transfer of exactly that class.
    template<class Kind, class Entry>
    void ReadBinary(LightProbes& probes, const dynamic_array<uint8_t>& bytes, Entry entry)
    {
        MemoryCacheReader cacher(const_cast<dynamic_array<uint8_t>&>(bytes));
        Kind transfer(kNoTransferFlags, nullptr, kMemTempAlloc);
        transfer.GetCachedReader().InitRead(cacher, 0, bytes.size());
        (probes.*entry)(transfer);
        transfer.GetCachedReader().End();
    }

    void Read(LightProbes& probes, int reader, const dynamic_array<uint8_t>& bytes)
    {
        if (reader == kBinary)
            ReadBinary<BinaryReadTransfer>(probes, bytes, &Object::TransferBinaryRead);
        else if (reader == kSwapped)
            ReadBinary<SwappedBinaryReadTransfer>(probes, bytes, &Object::TransferSwappedBinaryRead);
        else
        {
            TypeTree tree;
            // The tree comes from the object about to be read, so the layout it describes is the
            // current one and only the byte order differs between the two converting readers. The
            // tree is declared first because the transfer works from its root.
            GenerateTypeTree(probes, tree);
            MemoryCacheReader cacher(const_cast<dynamic_array<uint8_t>&>(bytes));
            ConvertingReadTransfer transfer(tree.Root(), cacher, 0, bytes.size(),
                                            reader == kConvertingSwapped ? kSwapEndianess : kNoTransferFlags, kMemTempAlloc);
            probes.TransferConvertingRead(transfer);
            if (transfer.End() > bytes.size())
                fuzz::Fail("the converting read ended past its data");
        }
    }

    // Positions around the probes' bounds (the unit cube when they have none that are finite).
    void Search(const LightProbeData& data, uint32_t seed)
    {
        Vector3f low(0, 0, 0), high(1, 1, 1);
        bool first = true;
        for (const Vector3f& p : data.m_Positions)
        {
            // One NaN or infinite coordinate would spoil the box and with it every search
            // position, so the whole probe is left out.
            if (!isfinite(p.x) || !isfinite(p.y) || !isfinite(p.z))
                continue;
            // The first finite probe replaces the unit cube instead of widening it; otherwise the
            // box would always take in 0 to 1, however far away the probes are.
            low = first ? p : Vector3f(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
            high = first ? p : Vector3f(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
            first = false;
        }
        std::mt19937 random(seed);
        // A quarter of the box's extent is added on each side, so about a third of the draws on
        // each axis fall outside. For an axis from 2 to 6 the positions run from 1 to 7.
        std::uniform_real_distribution<float> unit(-0.25f, 1.25f);
        // With n = 5 the random starts below run from -1 to 6, so 5 and 6 are past the last
        // tetrahedron: the walk has to cope with a stale index. With n = 0 they run from -1 to 1.
        const int n = data.GetTetrahedronCount();
        int carried = 0;
        for (int i = 0; i < kSearchCount; ++i)
        {
            const Vector3f p(low.x + unit(random) * (high.x - low.x), low.y + unit(random) * (high.y - low.y),
                             low.z + unit(random) * (high.z - low.z));
            // Half the walks start where the last ended, as a renderer's do.
            int index = (random() & 1) != 0 ? carried : (int)(random() % (uint32_t)(n + 3)) - 1;
            float weights[4] = {0, 0, 0, 0};
            float t = 0.0f;
            // The index goes in as the start and comes back as the cell reached. The weights and t
            // are filled but not judged, since damaged data can give any number there.
            FindTetrahedronAndWeights(data, p, index, weights, t);
            // Without tetrahedra 0 is accepted beside -1; with n = 5 the accepted results are -1
            // to 4.
            if (index < -1 || index >= std::max(n, 1))
                fuzz::Fail("the walk ended outside the tetrahedra");
            carried = index;
        }
    }

    void LookUp(const LightProbes& probes)
    {
        const LightProbeData& data = probes.GetData();
        ProbeSetIndexMap map(kMemTempAlloc);
        BuildProbeSetIndexMap(data, map);
        // The sizes must match even when two sets share a hash, so the map has to keep duplicates
        // as separate entries.
        if (map.size() != data.m_ProbeSets.size())
            fuzz::Fail("the probe-set map lost sets");
        for (const ProbeSetIndex& set : data.m_ProbeSets)
        {
            const int offset = FindProbeSetOffset(map, set.m_Hash);
            bool known = false;
            // Sets with equal hashes make more than one answer right: with one hash stored at
            // offsets 0 and 40, either offset passes for both sets.
            for (const ProbeSetIndex& other : data.m_ProbeSets)
                known = known || (other.m_Hash == set.m_Hash && other.m_Offset == offset);
            if (!known)
                fuzz::Fail("a probe set was found at an offset of another hash");
        }
        for (const ProbeSetHashPair<int32_t>& entry : data.m_NonTetrahedralizedProbeSetIndexMap)
        {
            // None is the pair -1 and 0 together; an offset of -1 with another size passes only if
            // a stored set has that very range.
            int offset = 0, size = 0;
            probes.FindNonTetrahedralizedProbeSet(entry.first, offset, size);
            bool listed = offset == -1 && size == 0;
            for (const ProbeSetIndex& set : data.m_ProbeSets)
                listed = listed || (set.m_Offset == offset && set.m_Size == size);
            if (!listed)
                fuzz::Fail("a set without tetrahedra answered with no stored set's range");
        }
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
    const int reader = input.Byte() % kReaderCount;
    const uint32_t seed = input.U32();
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    // The resize leaves the bytes unset, and the copy then fills all of them. An empty input skips
    // the copy, where the pointers may be null.
    bytes.resize_without_fill(input.Left(), true);
    if (input.Left() != 0)
        memcpy(bytes.data(), input.Rest(), input.Left());

    LightProbes* probes = MakeProbes();
    Read(*probes, reader, bytes);
    Search(probes->GetData(), seed);
    LookUp(*probes);

    dynamic_array<uint8_t> written(kMemTempAlloc);
    // The reference is this first writing and not the input, which may be byte-swapped, cut short
    // or followed by unused bytes. It is read back with the plain binary reader whichever reader
    // took the input.
    WriteObjectToMemory(*probes, written);
    LightProbes* again = MakeProbes();
    Read(*again, kBinary, written);
    dynamic_array<uint8_t> rewritten(kMemTempAlloc);
    WriteObjectToMemory(*again, rewritten);
    // Sizes are compared first because memcmp reads written.size() bytes from both arrays.
    if (rewritten.size() != written.size() ||
        (written.size() != 0 && memcmp(rewritten.data(), written.data(), written.size()) != 0))
        fuzz::Fail("what was read does not write the same bytes twice");
    DestroyProbes(again);
    DestroyProbes(probes);
    fuzz::ReleaseFreedShadow();
    return 0;
}

/*
 * Picks at most two probes for a renderer's bounds and turns them into shader entries with a
 * weight between them. BlendReflectionProbes gathers the boxes that overlap the renderer, sorts
 * them by CompareProbeCandidates, copies the first two into the output and asks
 * ComputeProbeBlendWeight for the first one's share. An anchor slot from GetReflectionProbeAnchor
 * replaces that search with a single probe. PackReflectionProbeData and
 * BlendPackedReflectionProbes do the same work over one byte buffer, so the two must agree on its
 * layout.
 */
#include "Runtime/Lighting/ReflectionProbeData.h"

#include <math.h>
#include <string.h>

#include <algorithm>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Lighting/ReflectionProbe.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace
{
    // Floor for overlap and renderer volumes. It keeps a merely touching probe above the weight >
    // 0 test and keeps the divisions by the renderer's volume away from zero for flat renderers.
    constexpr float kMinProbeVolume = 0.00001f;
    // Squared weight difference below which two candidates count as equal.
    constexpr float kEqualWeightTolerance = 0.00001f;

    // Shared faces count as contained, so two equal boxes contain each other and the order of the
    // caller's tests decides between them.
    bool Contains(const AABB& outer, const AABB& inner)
    {
        const Vector3f oMin = outer.GetMin(), oMax = outer.GetMax(), iMin = inner.GetMin(), iMax = inner.GetMax();
        for (int i = 0; i < 3; ++i)
            if (iMin[i] < oMin[i] || iMax[i] > oMax[i])
                return false;
        return true;
    }

    void FillEntry(const ReflectionProbeData& data, int slot, ReflectionProbeBlendEntry& out)
    {
        const AABB& box = data.boxes[(size_t)slot];
        const ReflectionProbeRecord& record = data.records[(size_t)slot];
        for (int i = 0; i < 3; ++i)
        {
            out.center[i] = box.m_Center[i];
            out.extents[i] = box.m_Extent[i];
            // Column 3 of the matrix is its translation, the probe's own position, which differs
            // from the box centre when the probe has a box offset.
            out.position[i] = record.localToWorld.Get(i, 3);
        }
        out.textureID = record.textureID;
        memcpy(out.hdrDecode, record.hdrDecode, sizeof(out.hdrDecode));
        // Stored as a float flag; BlendReflectionProbes later tests it against zero to decide
        // whether to grow the box.
        out.boxProjection = record.boxProjection ? 1.0f : 0.0f;
    }

    // The entry's box grown to hold the renderer's minimum corner, then its maximum one.
    void EncloseRenderer(ReflectionProbeBlendEntry& entry, const AABB& renderer)
    {
        // Growing is done on corners and converted back. On one axis, centre 0 with extent 1 and a
        // renderer from 0 to 3 gives lo -1 and hi 3, hence centre 1 and extent 2.
        Vector3f lo, hi;
        for (int i = 0; i < 3; ++i)
        {
            lo[i] = entry.center[i] - entry.extents[i];
            hi[i] = entry.center[i] + entry.extents[i];
        }
        for (const Vector3f& corner : {renderer.GetMin(), renderer.GetMax()})
            for (int i = 0; i < 3; ++i)
            {
                lo[i] = fminf(lo[i], corner[i]);
                hi[i] = fmaxf(hi[i], corner[i]);
            }
        for (int i = 0; i < 3; ++i)
        {
            entry.center[i] = (lo[i] + hi[i]) * 0.5f;
            entry.extents[i] = (hi[i] - lo[i]) * 0.5f;
        }
    }
}

ReflectionProbeData::ReflectionProbeData() : boxes(kMemRenderer), records(kMemRenderer), defaultData{}
{
}

void CopyReflectionProbeData(ReflectionProbeData& destination, const ReflectionProbeData& source)
{
    destination.boxes = source.boxes;
    destination.records = source.records;
    destination.defaultData = source.defaultData;
}

namespace
{
    // Start of the packed buffer. One count serves both arrays because boxes and records are
    // parallel; the boxes follow the header directly and the records follow the boxes.
    struct PackedHeader
    {
        uint32_t count;
        ReflectionProbeBlendData defaultData;
    };
}

void PackReflectionProbeData(const ReflectionProbeData& data, dynamic_array<uint8_t>& out)
{
    const size_t count = data.boxes.size();
    // The bytes need no fill, since the copies below cover the whole buffer; with a count of 0 it
    // is the header alone.
    out.resize_without_fill(sizeof(PackedHeader) + count * (sizeof(AABB) + sizeof(ReflectionProbeRecord)));
    PackedHeader header{(uint32_t)count, data.defaultData};
    memcpy(out.data(), &header, sizeof(header));
    if (count == 0)
        return;  // empty arrays may have no storage at all
    memcpy(out.data() + sizeof(header), data.boxes.data(), count * sizeof(AABB));
    memcpy(out.data() + sizeof(header) + count * sizeof(AABB), data.records.data(), count * sizeof(ReflectionProbeRecord));
}

void BlendPackedReflectionProbes(const dynamic_array<uint8_t>& packed, const AABB& renderer, int anchorSlot,
                                 int anchorImportance, int usage, ReflectionProbeBlendData& out)
{
    // Without a full header there is not even a default to fall back on, so the result is cleared.
    if (packed.size() < sizeof(PackedHeader))
    {
        out.Clear();
        return;
    }
    PackedHeader header;
    memcpy(&header, packed.data(), sizeof(header));
    const size_t count = header.count;
    // The header is readable but the arrays are shorter than its count claims, so only the default
    // reflection is used.
    if (packed.size() < sizeof(PackedHeader) + count * (sizeof(AABB) + sizeof(ReflectionProbeRecord)))
    {
        out = header.defaultData;
        return;
    }
    // Views over the camera's bytes; blending only reads them.
    ReflectionProbeData view;
    uint8_t* bytes = const_cast<uint8_t*>(packed.data());
    AABB* boxes = reinterpret_cast<AABB*>(bytes + sizeof(PackedHeader));
    ReflectionProbeRecord* records = reinterpret_cast<ReflectionProbeRecord*>(bytes + sizeof(PackedHeader) + count * sizeof(AABB));
    view.boxes.assign_external(boxes, boxes + count);
    view.records.assign_external(records, records + count);
    view.defaultData = header.defaultData;
    // The slot may come from newer data than this packed copy. With 3 boxes, slot 5 becomes -1 and
    // the overlap search runs instead of an out-of-range read.
    if (anchorSlot >= (int)count)
        anchorSlot = -1;
    BlendReflectionProbes(view, renderer, anchorSlot, anchorImportance, usage, out);
}

// Multiplies the overlap lengths of the three axes. A renderer from 0 to 2 on each axis and a
// probe from 1 to 3 on x and 0 to 2 on the others give 1 * 2 * 2 = 4.
float ComputeProbeOverlapVolume(const AABB& renderer, const AABB& probe)
{
    const Vector3f aMin = renderer.GetMin(), aMax = renderer.GetMax(), bMin = probe.GetMin(), bMax = probe.GetMax();
    float volume = 1.0f;
    for (int i = 0; i < 3; ++i)
    {
        const float lo = fmaxf(aMin[i], bMin[i]), hi = fminf(aMax[i], bMax[i]);
        if (lo > hi)
            return -1.0f;
        volume *= hi - lo;
    }
    return fmaxf(volume, kMinProbeVolume);
}

bool CompareProbeCandidates(const ReflectionProbeCandidate& a, const ReflectionProbeCandidate& b,
                            const dynamic_array<AABB>& boxes, const Vector3f& rendererCenter)
{
    if (a.importance != b.importance)
        return a.importance > b.importance;
    const float difference = a.weight - b.weight;
    // The tolerance applies to the square, so weights closer than about 0.003 tie: 4.0 and 4.002
    // differ by 0.000004 squared and go on to the distance test, while 4.0 and 4.01 do not.
    if (difference * difference > kEqualWeightTolerance)
        return a.weight > b.weight;
    return SqrMagnitude(boxes[(size_t)a.slot].m_Center - rendererCenter) <
           SqrMagnitude(boxes[(size_t)b.slot].m_Center - rendererCenter);
}

// Returns the share of probe A; the second entry gets the rest. A weightB of 0 means there is no
// second probe, and then importanceB and boxB are not read.
float ComputeProbeBlendWeight(int importanceA, const AABB& boxA, int importanceB, const AABB& boxB,
                              const AABB& renderer, int usage, float weightA, float weightB)
{
    const Vector3f e = renderer.GetExtent();
    // Extents are half sizes, hence the factor 8: extents of 1 on each axis give a volume of 8.
    const float volume = fmaxf(8.0f * e.x * e.y * e.z, kMinProbeVolume);
    if (weightB > 0.0f)
    {
        // The more important probe gets the fraction of the renderer it covers: an overlap of 2 in
        // a volume of 8 gives A 0.25 and leaves 0.75 to B.
        if (importanceA > importanceB)
            return weightA / volume;
        if (importanceB > importanceA)
            return 1.0f - weightB / volume;
        // With equal importance the inner box takes the covered fraction and the outer box fills
        // the remainder, whichever of the two is A.
        if (Contains(boxB, boxA))
            return weightA / volume;
        if (Contains(boxA, boxB))
            return 1.0f - weightB / volume;
        // Neither box holds the other, so the overlaps share the weight: 3 and 1 give A 0.75.
        return weightA / (weightA + weightB);
    }
    // A lone probe fades into the default by the fraction it covers; in other modes it takes the
    // full weight below, however small its overlap.
    if (usage == kReflectionProbeUsageBlendWithDefault)
        return fminf(fmaxf(weightA / volume, 0.0f), 1.0f);
    return 1.0f;
}

void BlendReflectionProbes(const ReflectionProbeData& data, const AABB& renderer, int anchorSlot,
                           int anchorImportance, int usage, ReflectionProbeBlendData& out)
{
    if (data.boxes.empty())
    {
        out = data.defaultData;
        return;
    }
    dynamic_array<ReflectionProbeCandidate> candidates(kMemTempAlloc);
    if (anchorSlot != -1)
    {
        // The weight is only a placeholder, as single usage skips the weight computation. The slot
        // must be below the box count, which is not checked here.
        candidates.push_back(ReflectionProbeCandidate{anchorSlot, 1.0f, anchorImportance});
        usage = kReflectionProbeUsageSingle;
    }
    else
    {
        for (size_t slot = 0; slot < data.boxes.size(); ++slot)
        {
            const float weight = ComputeProbeOverlapVolume(renderer, data.boxes[slot]);
            if (weight > 0.0f)
                candidates.push_back(ReflectionProbeCandidate{(int)slot, weight, data.records[slot].importance});
        }
        const Vector3f center = renderer.GetCenter();
        std::sort(candidates.begin(), candidates.end(),
                  [&](const ReflectionProbeCandidate& a, const ReflectionProbeCandidate& b) {
                      return CompareProbeCandidates(a, b, data.boxes, center);
                  });
    }
    if (candidates.empty())
    {
        out = data.defaultData;
        return;
    }
    const ReflectionProbeCandidate& first = candidates[0];
    FillEntry(data, first.slot, out.entries[0]);
    if (candidates.size() > 1)
        FillEntry(data, candidates[1].slot, out.entries[1]);
    else
        out.entries[1] = data.defaultData.entries[1];
    if (usage == kReflectionProbeUsageSingle)
        out.blendWeight = 1.0f;
    else
    {
        const bool second = candidates.size() > 1;
        const AABB none(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
        out.blendWeight = ComputeProbeBlendWeight(
            first.importance, data.boxes[(size_t)first.slot], second ? candidates[1].importance : -1,
            second ? data.boxes[(size_t)candidates[1].slot] : none, renderer, usage, first.weight,
            second ? candidates[1].weight : 0.0f);
    }
    // Entries without box projection keep their box. That includes the default entry from
    // RebuildProbeData, whose infinite extents would turn the centre into NaN.
    for (ReflectionProbeBlendEntry& entry : out.entries)
        if (entry.boxProjection != 0.0f)
            EncloseRenderer(entry, renderer);
}

bool CompareReflectionProbes(const ReflectionProbe* a, const ReflectionProbe* b)
{
    const int importanceA = a != nullptr ? a->GetImportance() : 1;
    const int importanceB = b != nullptr ? b->GetImportance() : 1;
    if (importanceA != importanceB)
        return importanceA < importanceB;
    const float lengthA = a != nullptr ? SqrMagnitude(a->GetExtents()) : 0.0f;
    const float lengthB = b != nullptr ? SqrMagnitude(b->GetExtents()) : 0.0f;
    // The longer extents come first, so among equal importances a missing probe, with length 0,
    // sorts behind one that has a size.
    return lengthA > lengthB;
}

ReflectionProbe* GetReflectionProbeAnchor(Transform* anchor, const AABB& renderer, AABB& outBounds, int16_t& outSlot,
                                          int16_t& outImportance)
{
    // The outputs are set before any return; slot -1 is the value that makes BlendReflectionProbes
    // search by overlap.
    outSlot = -1;
    outImportance = -1;
    outBounds = renderer;
    if (anchor == nullptr)
        return nullptr;
    const GameObject* go = anchor->GetGameObjectPtr();
    ReflectionProbe* probe = go != nullptr ? go->QueryComponent<ReflectionProbe>() : nullptr;
    // The type test matters because RebuildProbeData gives planar probes slot 0, which is not
    // theirs in the box array. Slot -1 marks a probe that is not in the data.
    if (probe != nullptr && probe->GetType() == ReflectionProbe::kTypeCube && probe->GetDataSlot() != -1)
    {
        outSlot = (int16_t)probe->GetDataSlot();
        outImportance = (int16_t)probe->GetImportance();
        return probe;
    }
    // Only the centre moves; the renderer keeps its size, so the overlap search runs around the
    // anchor instead.
    outBounds = AABB(anchor->GetPosition(), renderer.GetExtent());
    return nullptr;
}

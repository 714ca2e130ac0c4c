/*
 * Holds the outline, atlas rectangles and sizes of a billboard in a reference-counted block that
 * draws can keep while the asset changes. Each setter asks for a unique block first, changes it,
 * and then tells the linked users, who refresh what they derived from it. Changes to the outline
 * also recompute whether it can be drawn. On clean-up the users are unlinked and told before the
 * block is released.
 */
#include "Runtime/Renderers/Billboards/BillboardAsset.h"

#include <string.h>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Shaders/Material.h"

MORVA_ATTACH_CLASS(BillboardAsset, 226);

namespace
{
    template<class T>
    void CopyInto(dynamic_array<T>& array, const T* values, int count)
    {
        // A negative count or a null pointer empties the array instead of failing.
        const size_t n = count > 0 && values != nullptr ? (size_t)count : 0;
        array.resize_without_fill(n);
        if (n != 0)
            memcpy(array.data(), values, n * sizeof(T));
    }
}

// [SECTION] SharedBillboardData
SharedBillboardData::SharedBillboardData(MemLabelIdentifier label)
    : ThreadSharedObject(label), width(0), height(0), bottom(0), imageTexCoords(label), vertices(label),
      indices(label), m_Drawable(false)
{
}

SharedBillboardData& SharedBillboardData::MakeUnique(SharedBillboardData*& shared)
{
    // With a single reference nobody else can be reading the block, so it is changed in place.
    // Otherwise the other holders keep the old block unchanged and the caller's pointer moves to a
    // copy.
    if (shared->GetReferenceCount() != 1)
    {
        const MemLabelIdentifier label = shared->GetMemoryLabel();
        SharedBillboardData* copy = MORVA_NEW(SharedBillboardData, label)(label);
        copy->width = shared->width;
        copy->height = shared->height;
        copy->bottom = shared->bottom;
        copy->imageTexCoords = shared->imageTexCoords;
        copy->vertices = shared->vertices;
        copy->indices = shared->indices;
        copy->m_Drawable = shared->m_Drawable;
        // Released only after the copy is complete: the other holders may have let go meanwhile,
        // which would make this the last reference.
        shared->Release();
        shared = copy;
    }
    return *shared;
}

void SharedBillboardData::UpdateDrawable()
{
    // With 4 vertices, indices 0 to 3 pass and a single 4 makes the outline undrawable; the loop
    // stops at the first bad index. An empty index array passes.
    const size_t count = vertices.size();
    m_Drawable = count != 0 && count <= 65535;
    for (size_t i = 0; m_Drawable && i < indices.size(); ++i)
        m_Drawable = indices[i] < count;
}

// [SECTION] User list
void AssetUserEntry::Unlink()
{
    // previous is the address of whichever pointer leads to this entry, the list head or another
    // entry's next, so the first entry needs no special case. An unlinked entry is left alone,
    // which makes repeated calls harmless. The user field is kept for linking again.
    if (previous == nullptr)
        return;
    *previous = next;
    if (next != nullptr)
        next->previous = previous;
    next = nullptr;
    previous = nullptr;
}

// [SECTION] BillboardAsset
BillboardAsset::BillboardAsset(MemLabelIdentifier label, CreationMode mode)
    : NamedObject(label, mode), m_Data(MORVA_NEW(SharedBillboardData, label)(label)), m_Users(nullptr)
{
}

BillboardAsset::~BillboardAsset()
{
    // The users were unlinked at clean-up; an asset never cleaned up leaves them alone.
    m_Users = nullptr;
    // Null after CleanupBeforeDestroy, which has already given up the reference.
    if (m_Data != nullptr)
        m_Data->Release();
}

void BillboardAsset::Reset()
{
    Super::Reset();
    SharedBillboardData& data = Edit();
    data.width = data.height = data.bottom = 0;
    // Swapping with an empty array of the same label hands the old storage to the temporary, which
    // frees it.
    dynamic_array<Vector4f>(data.imageTexCoords.get_memory_label()).swap(data.imageTexCoords);
    dynamic_array<Vector2f>(data.vertices.get_memory_label()).swap(data.vertices);
    dynamic_array<uint16_t>(data.indices.get_memory_label()).swap(data.indices);
    data.UpdateDrawable();
}

template<class TransferFunction>
void BillboardAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    // Writing leaves the block shared. Reading goes through Edit, so draws that hold the present
    // block don't see it change under them.
    SharedBillboardData* data = m_Data;
    if constexpr (TransferFunction::IsReading())
        data = &Edit();
    transfer.Transfer(data->width, "width");
    transfer.Transfer(data->bottom, "bottom");
    transfer.Transfer(data->height, "height");
    transfer.Transfer(data->imageTexCoords, "imageTexCoords");
    if constexpr (TransferFunction::IsConvertingRead())
    {
        if (transfer.IsStoredVersionAtMost(1))
        {
            // The first version kept a flag per image for rectangles stored turned.
            dynamic_array<uint8_t> rotated(kMemTempAlloc);
            // The flags can be applied only now that the rectangles have been read. A flagged
            // rectangle (0.5, 0, 0.25, 0.5) becomes (0.5, 0, -0.25, -0.5), the negative sizes
            // marking it as rotated. Surplus flags or rectangles are ignored.
            transfer.Transfer(rotated, "rotated");
            for (size_t i = 0; i < rotated.size() && i < data->imageTexCoords.size(); ++i)
                if (rotated[i] != 0)
                {
                    data->imageTexCoords[i].z = -data->imageTexCoords[i].z;
                    data->imageTexCoords[i].w = -data->imageTexCoords[i].w;
                }
        }
    }
    transfer.Transfer(data->vertices, "vertices");
    transfer.Transfer(data->indices, "indices");
    transfer.Align();
    transfer.Transfer(m_Material, "material");
    if constexpr (TransferFunction::IsReading())
        data->UpdateDrawable();
}

MORVA_IMPLEMENT_TRANSFERS(BillboardAsset)

void BillboardAsset::AwakeAfterLoad(int mode)
{
    // The users may have computed their bounds before the data was loaded, so they are told once
    // it is in place.
    Super::AwakeAfterLoad(mode);
    NotifyChanged();
}

void BillboardAsset::CleanupBeforeDestroy()
{
    // Each user forgets the asset; its entry is taken out first.
    while (m_Users != nullptr)
    {
        // Unlinking moves the list head on to the next entry, which is what ends the loop. It
        // comes before the callback so that the user finds its entry free and can link it
        // elsewhere.
        AssetUserEntry* entry = m_Users;
        entry->Unlink();
        if (entry->user != nullptr)
            entry->user->OnAssetDestroyed();
    }
    if (m_Data != nullptr)
    {
        // Draws that took their own reference keep the block alive beyond this point.
        m_Data->Release();
        m_Data = nullptr;
    }
    Super::CleanupBeforeDestroy();
}

SharedBillboardData* BillboardAsset::AcquireSharedData() const
{
    // While this reference is held, the next change to the asset works on a copy.
    if (m_Data != nullptr)
        m_Data->Retain();
    return m_Data;
}

AABB BillboardAsset::GetBounds() const
{
    if (m_Data == nullptr)
        return AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    const SharedBillboardData& d = *m_Data;
    // The depth uses the width because the billboard turns around its vertical axis. Width 4,
    // height 10 and bottom -1 give the centre (0, 4, 0) and the extent (2, 5, 2), so y runs from
    // -1 to 9.
    return AABB(Vector3f(0, d.height * 0.5f + d.bottom, 0), Vector3f(d.width * 0.5f, d.height * 0.5f, d.width * 0.5f));
}

SharedBillboardData& BillboardAsset::Edit()
{
    // The block is missing after clean-up; a fresh one keeps the setters working.
    if (m_Data == nullptr)
        m_Data = MORVA_NEW(SharedBillboardData, GetMemoryLabel())(GetMemoryLabel());
    return SharedBillboardData::MakeUnique(m_Data);
}

void BillboardAsset::SetSize(float width, float height, float bottom)
{
    SharedBillboardData& data = Edit();
    data.width = width;
    data.height = height;
    data.bottom = bottom;
    NotifyChanged();
}

void BillboardAsset::SetImageTexCoords(const Vector4f* rectangles, int count)
{
    SharedBillboardData& data = Edit();
    CopyInto(data.imageTexCoords, rectangles, count);
    NotifyChanged();
}

void BillboardAsset::SetVertices(const Vector2f* vertices, int count)
{
    SharedBillboardData& data = Edit();
    CopyInto(data.vertices, vertices, count);
    // Replacing 8 vertices by 4 while an index 7 remains makes the outline undrawable until
    // SetIndices supplies matching indices.
    data.UpdateDrawable();
    NotifyChanged();
}

void BillboardAsset::SetIndices(const uint16_t* indices, int count)
{
    SharedBillboardData& data = Edit();
    CopyInto(data.indices, indices, count);
    data.UpdateDrawable();
    NotifyChanged();
}

void BillboardAsset::SetMaterial(Material* material)
{
    // The material lies outside the shared block, so no unique copy is needed.
    m_Material = PPtr<Material>(material);
    NotifyChanged();
}

void BillboardAsset::AddUser(AssetUserEntry& entry)
{
    // An entry belongs to one list at a time; taking it out first lets a user move from one asset
    // to another, or add itself twice, without damaging either list.
    entry.Unlink();
    entry.next = m_Users;
    entry.previous = &m_Users;
    // The former first entry is now reached through the new entry's next field, so its back link
    // must point there.
    if (m_Users != nullptr)
        m_Users->previous = &entry.next;
    m_Users = &entry;
}

int BillboardAsset::GetUserCount() const
{
    int count = 0;
    for (const AssetUserEntry* entry = m_Users; entry != nullptr; entry = entry->next)
        ++count;
    return count;
}

void BillboardAsset::NotifyChanged()
{
    for (AssetUserEntry* entry = m_Users; entry != nullptr;)
    {
        // Read before the callback, so a user may unlink its own entry while being told.
        AssetUserEntry* next = entry->next;
        if (entry->user != nullptr)
            entry->user->OnAssetChanged();
        entry = next;
    }
}

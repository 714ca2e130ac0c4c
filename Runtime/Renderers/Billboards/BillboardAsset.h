#pragma once
// [SECTION] BillboardAsset (class 226): a flat cut-out of an object seen from several
// directions around its vertical axis: one atlas rectangle per view image and an outline
// mesh in the unit square that trims the transparent parts, with the material the
// billboards draw with. The data (SharedBillboardData) is shared copy-on-write with the
// draws and the terrain's tree billboards.
//
// Renderers that use an asset link an AssetUser entry into its user list; they are told
// when it was loaded or changed and when it is destroyed.
//
//   asset->SetVertices(outline, 8);   // every change goes through a unique copy
//   renderer->SetBillboard(asset);

#include <stdint.h>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Objects/BaseObjects/NamedObject.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"

class Material;

class SharedBillboardData : public ThreadSharedObject
{
public:
    explicit SharedBillboardData(MemLabelIdentifier label);
    // As LineParameters::MakeUnique.
    static SharedBillboardData& MakeUnique(SharedBillboardData*& shared);

    // 1 to 65535 outline vertices and every index below the vertex count: otherwise no
    // draw could address the outline (65535 / 0 instances a group, indices past the
    // vertices). Refreshed by every change.
    bool IsDrawable() const { return m_Drawable; }
    void UpdateDrawable();

    float width;
    float height;
    float bottom;  // of the lower edge, above the pivot
    dynamic_array<Vector4f> imageTexCoords;  // x, y, width, height; negative sizes: stored rotated
    dynamic_array<Vector2f> vertices;
    dynamic_array<uint16_t> indices;

private:
    bool m_Drawable;
};

// Told about the asset it uses (BillboardRenderer).
class AssetUser
{
public:
    virtual void OnAssetDestroyed() = 0;
    virtual void OnAssetChanged() = 0;

protected:
    ~AssetUser() = default;
};

// A link of an asset's user list: next, the previous link's next field, the user.
struct AssetUserEntry
{
    AssetUserEntry* next = nullptr;
    AssetUserEntry** previous = nullptr;
    AssetUser* user = nullptr;

    bool IsLinked() const { return previous != nullptr; }
    void Unlink();
};

class BillboardAsset : public NamedObject
{
    MORVA_OBJECT_CLASS(BillboardAsset, NamedObject)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 226 };

    BillboardAsset(MemLabelIdentifier label, CreationMode mode);

    // Sizes 0, every array freed.
    void Reset() override;
    // Every user is told it changed.
    void AwakeAfterLoad(int mode) override;
    // Every user is told it is gone and unlinked; the data is released.
    void CleanupBeforeDestroy() override;

    // [SECTION] Data
    // Null after CleanupBeforeDestroy.
    const SharedBillboardData* GetData() const { return m_Data; }
    // The data with one more reference taken (the caller releases it); null once destroyed.
    SharedBillboardData* AcquireSharedData() const;
    // Centre (0, height / 2 + bottom, 0), extent (width / 2, height / 2, width / 2).
    AABB GetBounds() const;
    void SetSize(float width, float height, float bottom);
    void SetImageTexCoords(const Vector4f* rectangles, int count);
    void SetVertices(const Vector2f* vertices, int count);
    void SetIndices(const uint16_t* indices, int count);
    InstanceID GetMaterialID() const { return m_Material.GetInstanceID(); }
    void SetMaterial(Material* material);

    // [SECTION] Users (linked at the front)
    void AddUser(AssetUserEntry& entry);
    int GetUserCount() const;

protected:
    ~BillboardAsset() override;

private:
    // The unique data, for a change.
    SharedBillboardData& Edit();
    void NotifyChanged();

    SharedBillboardData* m_Data;
    PPtr<Material> m_Material;
    AssetUserEntry* m_Users;
};

#include "Runtime/Terrain/Data/TerrainData.h"

#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/Objects/Serialize/TransferFlags.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Textures/Texture2D.h"

MORVA_ATTACH_CLASS_WITH_HOOKS(TerrainData, 156, &TerrainData::InitializeClass, nullptr, &TerrainData::CleanupClass);

TerrainData::TerrainData(MemLabelIdentifier label, CreationMode mode)
    : NamedObject(label, mode), m_SplatDatabase(this), m_TreeDatabase(this), m_DetailDatabase(this, &m_TreeDatabase),
      m_Heightmap(this), m_Users(kMemTerrain)
{
}

TerrainData::~TerrainData()
{
    m_Users.free_memory();
}

template<class TransferFunction>
void TerrainData::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(1);
    transfer.Transfer(m_SplatDatabase, "m_SplatDatabase", kHideInEditorMask);
    transfer.Transfer(m_DetailDatabase, "m_DetailDatabase", kHideInEditorMask);
    transfer.Transfer(m_Heightmap, "m_Heightmap", kHideInEditorMask);
}

MORVA_IMPLEMENT_TRANSFERS(TerrainData)

void TerrainData::CleanupBeforeDestroy()
{
    UpdateUsers(kTerrainChangedWillBeDestroyed);
    DeleteObjectInternal(static_cast<Object*>(m_SplatDatabase.BaseMap()));
    m_SplatDatabase.BaseMap() = nullptr;
    DeleteObjectInternal(static_cast<Object*>(m_SplatDatabase.BaseMapCompanion()));
    m_SplatDatabase.BaseMapCompanion() = nullptr;
    DeleteObjectInternal(static_cast<Object*>(m_DetailDatabase.AtlasTexture()));
    m_DetailDatabase.AtlasTexture() = nullptr;
    Super::CleanupBeforeDestroy();
}

void TerrainData::AwakeAfterLoadThreaded()
{
    m_DetailDatabase.SetDirty(true);
}

void TerrainData::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    UpdateUsers(kTerrainChangedFlushEverythingImmediately);
    m_Heightmap.AwakeAfterLoad();
}

void TerrainData::CheckConsistency()
{
    Super::CheckConsistency();
    m_Heightmap.CheckConsistency();
}

// [SECTION] Users
void TerrainData::UpdateUsers(int flags)
{
    // By index: a handler may add users, which reallocates the list.
    for (size_t i = 0; i < m_Users.size(); ++i)
    {
        GameObject* user = m_Users[i].Get();
        if (user == nullptr)
            continue;
        MessageData data;
        data.SetData<int>(flags, ::TypeOf<int>());
        user->SendMessageToComponents(EngineMessages::OnTerrainChanged, data);
    }
}

void TerrainData::AddUser(GameObject* user)
{
    m_Users.push_back(PPtr<GameObject>(user));
}

void TerrainData::RemoveUser(GameObject* user)
{
    const PPtr<GameObject> reference(user);
    for (size_t i = 0; i < m_Users.size(); ++i)
        if (m_Users[i] == reference)
        {
            m_Users.erase(m_Users.begin() + i);
            return;
        }
}

// [SECTION] Class hooks
void TerrainData::InitializeClass()
{
    GetEngineCallbacks().cleanupAllObjectsMiddle.Register(&TerrainData::DestroyAllOnShutdown);
}

void TerrainData::CleanupClass()
{
    GetEngineCallbacks().cleanupAllObjectsMiddle.Unregister(&TerrainData::DestroyAllOnShutdown);
}

void TerrainData::DestroyAllOnShutdown()
{
    dynamic_array<Object*> objects(kMemTempAlloc);
    Object::FindObjectsOfType(::TypeOf<TerrainData>(), objects);
    for (Object* object : objects)
        DeleteObjectInternal(object);
}

#pragma once
// [SECTION] BuildSettings: what the running build is.
// Global game manager, class ID 141, serialization version 2, slot 10 of the game-manager
// table: the scenes in build order (and each scene's data file name, "level0", ...), the
// plug-ins to preload, the enabled VR devices, build tags and identity, the rendering
// features the build was made with, the engine version that made it, the class and script
// hashes that asset bundles are checked against, and the allowed graphics APIs.
//
// Sections: records, the class, free functions.
//
// Data older than engine "5.0.0a1" (or without a version) cannot be read: the read logs
// "Incompatible build settings." and ends the process with status 1. m_AuthToken is
// carried through reads and writes and never shown.

#include <stdint.h>

#include <vector>

#include "Runtime/Core/Managers/GUID.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Core/Utilities/Hash128.h"
#include "Runtime/Objects/GameManagers/GameManager.h"

// [SECTION] Records
// A class's serialized-layout hash; stored as the class's persistent ID ("Type*", 4 bytes).
struct BuildClassHash
{
    const TypeRecord* type = nullptr;  // null: the stored ID names no class
    Hash128 hash;

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "pair"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct BuildScriptHash
{
    Hash128 key;
    Hash128 value;

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "pair"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(key, "first");
        transfer.Transfer(value, "second");
    }
};

// [SECTION] The class
class BuildSettings : public GlobalGameManager
{
    MORVA_OBJECT_CLASS(BuildSettings, GlobalGameManager)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 141 };
    BuildSettings(MemLabelIdentifier label, CreationMode mode);

    // Derives the level names, one per scene.
    void AwakeAfterLoad(int mode) override;

    // "level" and the index; "" for a negative or out-of-range index.
    core::string GetLevelName(int index) const;
    // The build index of a scene named by its name ("Menu"), a path below "Assets/" without
    // extension ("Scenes/Menu") or its full path; ASCII case is ignored. -1 when none.
    int GetSceneIndex(const core::string& nameOrPath) const;
    // Zero when the class (or key) has no entry.
    Hash128 GetRuntimeClassHash(const TypeRecord* type) const;
    Hash128 GetScriptHash(const Hash128& key) const;

    // Fields, read by field name. runtimeClassHashes is sorted by class once read.
    std::vector<core::string> scenes;
    std::vector<core::string> levelNames;  // not serialized
    std::vector<core::string> preloadedPlugins;
    std::vector<core::string> enabledVRDevices;
    std::vector<core::string> buildTags;
    GUID buildGUID;
    bool hasShadows = true;
    bool hasSoftShadows = true;
    bool hasLocalLightShadows = true;
    bool enableDynamicBatching = true;
    bool isDebugBuild = true;
    bool usesOnMouseEvents = true;
    bool hasClusterRendering = false;
    core::string m_AuthToken;
    core::string m_Version;
    dynamic_array<BuildClassHash> runtimeClassHashes;
    dynamic_array<BuildScriptHash> scriptHashes;  // in stored order, which the build sorts by key
    dynamic_array<int32_t> m_GraphicsAPIs;

protected:
    ~BuildSettings() override {}

private:
    // Called by every read once the version text is in.
    void CheckVersionOrExit() const;
    void SortRuntimeClassHashes();
};

// [SECTION] Free functions
// Slot 10 of the game-manager table; the caller relies on it being loaded.
BuildSettings& GetBuildSettings();
// Null while the manager is not loaded.
BuildSettings* GetBuildSettingsPtr();

// The path without its extension and without a leading "Assets/" folder (ASCII case
// ignored): "Assets/Scenes/Menu.morva" -> "Scenes/Menu".
core::string GetSceneNameFromPath(const core::string& path);
// "Assets/" in front unless it starts with it, ".morva" behind unless it ends with it (both
// ignoring ASCII case): "Menu" -> "Assets/Menu.morva".
core::string GetScenePathFromName(const core::string& name);

/*
 * Loads and stores the facts of a build and answers lookups on them. A read goes through Transfer,
 * which stops the process on too old a version, then resolves and sorts the class hashes;
 * AwakeAfterLoad afterwards derives the level names from the scene list. The lookups depend on
 * those steps: level names are empty before the awake call, and both hash lookups are binary
 * searches that need sorted arrays. Scene searches are linear and reuse the path helpers at the
 * end.
 */
#include "Runtime/Core/Managers/BuildSettings.h"

#include <stdio.h>
#include <unistd.h>

#include <algorithm>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Startup/EngineVersion.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Objects/BaseObjects/TypeRegistry.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"

MORVA_ATTACH_CLASS(BuildSettings, 141);

namespace
{
// The oldest engine whose build settings this player reads.
const char kOldestCompatibleVersion[] = "5.0.0a1";

// Persistent class ID of a stored hash entry: registered types, then types registered
// later; -1 names none.
const TypeRecord* FindClassByPersistentID(int32_t classID)
{
    if (classID == -1)
        return nullptr;
    TypeRegistry* registry = GetTypeRegistryIfExists();
    return registry != nullptr ? registry->FindTypeByClassID(classID) : nullptr;
}

// Compares the two 64-bit words as integers, the first one deciding: {1, 9} comes before {2, 0}.
// GetScriptHash searches with this order, so stored script keys must follow it too.
bool HashLess(const Hash128& a, const Hash128& b)
{
    if (a.u64[0] != b.u64[0])
        return a.u64[0] < b.u64[0];
    return a.u64[1] < b.u64[1];
}

// Entries without a class sort first.
int32_t SortKeyOf(const TypeRecord* type)
{
    return type != nullptr ? type->classID : INT32_MIN;
}

// The hash breaks ties, so entries of one class have a fixed order although std::sort is not
// stable.
bool ClassHashLess(const BuildClassHash& a, const BuildClassHash& b)
{
    const int32_t ka = SortKeyOf(a.type);
    const int32_t kb = SortKeyOf(b.type);
    // Compared rather than subtracted: INT32_MIN minus a positive class ID would overflow.
    if (ka != kb)
        return ka < kb;
    return HashLess(a.hash, b.hash);
}

bool EqualsIgnoringCase(const core::string& a, const core::string& b)
{
    return a.size() == b.size() && StrNICmp(a.c_str(), b.c_str(), a.size()) == 0;
}

bool StartsWithIgnoringCase(const core::string& text, const char* prefix, size_t prefixLength)
{
    return text.size() >= prefixLength && StrNICmp(text.c_str(), prefix, prefixLength) == 0;
}

bool EndsWithIgnoringCase(const core::string& text, const char* suffix, size_t suffixLength)
{
    // The size test must come first; for a shorter text the unsigned subtraction would wrap and
    // the pointer would leave the string.
    return text.size() >= suffixLength &&
           StrNICmp(text.c_str() + text.size() - suffixLength, suffix, suffixLength) == 0;
}

const char kAssetsFolder[] = "Assets/";
// sizeof counts the terminating zero, so one is taken off: 7 characters for "Assets/".
const size_t kAssetsFolderLength = sizeof(kAssetsFolder) - 1;
const char kSceneExtension[] = ".morva";
const size_t kSceneExtensionLength = sizeof(kSceneExtension) - 1;
}  // namespace

// The class pointer travels as its ID. An ID that names no class here is read as null, and writing
// that entry again stores -1, so the former ID is not kept.
template<class TransferFunction>
void BuildClassHash::Transfer(TransferFunction& transfer)
{
    int32_t classID = type != nullptr ? type->classID : -1;
    transfer.TransferWithTypeString(classID, "first", "Type*");
    if constexpr (TransferFunction::IsReading())
    {
        // Without the field in the data, type keeps the value it had before the read.
        if (transfer.DidReadLastField())
            type = FindClassByPersistentID(classID);
    }
    transfer.Transfer(hash, "second");
}

// The initial version is older than the oldest accepted one, so a read that finds no version text
// fails the check instead of passing as current.
BuildSettings::BuildSettings(MemLabelIdentifier label, CreationMode mode)
    : GlobalGameManager(label, mode), m_Version("1.6.0"), runtimeClassHashes(kMemDynamicArray),
      scriptHashes(kMemDynamicArray), m_GraphicsAPIs(kMemDynamicArray)
{
}

template<class TransferFunction>
void BuildSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);

    transfer.Transfer(scenes, "scenes");
    transfer.Transfer(preloadedPlugins, "preloadedPlugins");
    transfer.Transfer(enabledVRDevices, "enabledVRDevices");
    transfer.Transfer(buildTags, "buildTags");
    transfer.Transfer(buildGUID, "buildGUID");

    transfer.Transfer(hasShadows, "hasShadows");
    transfer.Transfer(hasSoftShadows, "hasSoftShadows");
    transfer.Transfer(hasLocalLightShadows, "hasLocalLightShadows");
    transfer.Transfer(enableDynamicBatching, "enableDynamicBatching");
    transfer.Transfer(isDebugBuild, "isDebugBuild");
    transfer.Transfer(usesOnMouseEvents, "usesOnMouseEvents");
    transfer.Transfer(hasClusterRendering, "hasClusterRendering");
    transfer.Align();

    transfer.Transfer(m_Version, "m_Version");
    transfer.Align();
    transfer.Transfer(m_AuthToken, "m_AuthToken");
    transfer.Align();
    // Checked before the hash tables are read, so their layout is known by then. Writes skip the
    // check; settings still holding the initial version can be written without ending the process.
    if constexpr (TransferFunction::IsReading())
        CheckVersionOrExit();

    transfer.TransferWithTypeString(runtimeClassHashes, "runtimeClassHashes", "map");
    // Sorting has to wait until the IDs are resolved: entries whose class is unknown turn null and
    // move to the front, whatever their stored place.
    if constexpr (TransferFunction::IsReading())
        SortRuntimeClassHashes();
    transfer.TransferWithTypeString(scriptHashes, "scriptHashes", "map");
    transfer.Transfer(m_GraphicsAPIs, "m_GraphicsAPIs");
}

MORVA_IMPLEMENT_TRANSFERS(BuildSettings)

void BuildSettings::CheckVersionOrExit() const
{
    const EngineVersion stored = ParseVersion(m_Version.c_str());
    const EngineVersion oldest = ParseVersion(kOldestCompatibleVersion);
    if (!VersionLess(stored, oldest))
        return;
    // Data of older engines is laid out differently; nothing sensible can be read from it.
    ErrorString("Incompatible build settings.");
    // _exit runs no exit handlers and flushes no streams, so buffered output, such as a log line,
    // has to be pushed out first.
    fflush(nullptr);
    _exit(1);
}

void BuildSettings::SortRuntimeClassHashes()
{
    std::sort(runtimeClassHashes.begin(), runtimeClassHashes.end(), ClassHashLess);
}

void BuildSettings::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    // The resize also drops names left from a longer scene list; three scenes give "level0" to
    // "level2".
    levelNames.resize(scenes.size());
    for (size_t i = 0; i < scenes.size(); ++i)
        levelNames[i] = Format("level%d", (int)i);
}

core::string BuildSettings::GetLevelName(int index) const
{
    // The sign is tested before the cast, which would turn -1 into a huge index.
    if (index < 0 || (size_t)index >= levelNames.size())
        return core::string();
    return levelNames[(size_t)index];
}

// A slash in the argument decides the kind of search. Among scenes of the same name the lowest
// index wins: with "Assets/A/Menu.morva" before "Assets/B/Menu.morva", "Menu" finds the first and
// "B/Menu" the second.
int BuildSettings::GetSceneIndex(const core::string& nameOrPath) const
{
    if (nameOrPath.find('/') == core::string::npos)
    {
        for (size_t i = 0; i < scenes.size(); ++i)
        {
            if (EqualsIgnoringCase(DeletePathNameExtension(GetLastPathNameComponent(scenes[i])), nameOrPath))
                return (int)i;
        }
        return -1;
    }
    // Full paths are tried over the whole list before short ones, so an exact path wins over an
    // earlier scene whose short name happens to match.
    for (size_t i = 0; i < scenes.size(); ++i)
    {
        if (EqualsIgnoringCase(scenes[i], nameOrPath))
            return (int)i;
    }
    for (size_t i = 0; i < scenes.size(); ++i)
    {
        if (EqualsIgnoringCase(GetSceneNameFromPath(scenes[i]), nameOrPath))
            return (int)i;
    }
    return -1;
}

Hash128 BuildSettings::GetRuntimeClassHash(const TypeRecord* type) const
{
    if (type == nullptr)
        return Hash128();
    BuildClassHash key;
    key.type = type;
    const int32_t wanted = type->classID;
    // Comparing by class alone is valid because the array is sorted by class first. With several
    // entries for a class, this lands on the one with the smallest hash.
    const BuildClassHash* found =
        std::lower_bound(runtimeClassHashes.begin(), runtimeClassHashes.end(), key,
                         [](const BuildClassHash& a, const BuildClassHash& b) { return SortKeyOf(a.type) < SortKeyOf(b.type); });
    // lower_bound may stop at a higher class: with IDs 1, 4 and 28, a search for 5 stops at 28, so
    // the ID must be compared.
    if (found == runtimeClassHashes.end() || found->type == nullptr || found->type->classID != wanted)
        return Hash128();
    return found->hash;
}

Hash128 BuildSettings::GetScriptHash(const Hash128& key) const
{
    const BuildScriptHash* found =
        std::lower_bound(scriptHashes.begin(), scriptHashes.end(), key,
                         [](const BuildScriptHash& entry, const Hash128& k) { return HashLess(entry.key, k); });
    if (found == scriptHashes.end() || found->key != key)
        return Hash128();
    return found->value;
}

BuildSettings& GetBuildSettings()
{
    return *GetBuildSettingsPtr();
}

BuildSettings* GetBuildSettingsPtr()
{
    GameManager* manager = GetGameManagerIfExists(kBuildSettingsSlot);
    // The class is checked before the cast, so a slot holding some other manager gives null.
    return manager != nullptr && manager->Is<BuildSettings>() ? static_cast<BuildSettings*>(manager) : nullptr;
}

core::string GetSceneNameFromPath(const core::string& path)
{
    // "Assets/Menu.morva" becomes "Assets/Menu", then "Menu". One leading folder is removed at
    // most, so a second "Assets" below it stays.
    core::string name = DeletePathNameExtension(path);
    if (StartsWithIgnoringCase(name, kAssetsFolder, kAssetsFolderLength))
        return DeleteFirstPathNameComponent(name);
    return name;
}

core::string GetScenePathFromName(const core::string& name)
{
    core::string path(kMemString);
    if (!StartsWithIgnoringCase(name, kAssetsFolder, kAssetsFolderLength))
        path.append(kAssetsFolder);
    path.append(name);
    // An existing prefix or extension keeps its spelling: "assets/Menu.MORVA" comes back
    // unchanged, while an empty name gives "Assets/.morva".
    if (!EndsWithIgnoringCase(path, kSceneExtension, kSceneExtensionLength))
        path.append(kSceneExtension);
    return path;
}

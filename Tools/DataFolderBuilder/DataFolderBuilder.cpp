#include "Tools/DataFolderBuilder/DataFolderBuilder.h"

#include <string.h>

#include "Platform/Quorax/QuoraxApi.h"
#include "Runtime/Core/Managers/BuildSettings.h"
#include "Runtime/Core/Managers/PlayerSettings.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Core/Startup/EngineVersion.h"
#include "Runtime/Core/Utilities/Compression.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Files/Archive/ArchiveStorageWriter.h"
#include "Runtime/Files/FileOperations.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/TypeRegistry.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Objects/GameManagers/RenderSettings.h"
#include "Runtime/Objects/Persistence/PreloadData.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Scripting/ManagedManager.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
const char kGlobalGameManagersFile[] = "globalgamemanagers";
const char kGlobalAssetsFile[] = "globalgamemanagers.assets";
const char kSharedAssetsFile[] = "sharedassets0.assets";
const char kLevelFile[] = "level0";
const char kManagedFolder[] = "Managed";
const char kDataArchiveFile[] = "data.morva3d";

// The managers the player cannot start without: the first loading stage's six, then the
// tag, time and delayed-call managers. The other global slots are written when the build
// makes their class and left out when it is stripped.
const int kRequiredManagerSlots[] = {
    kPlayerSettingsSlot, kInputManagerSlot, kTagManagerSlot, kGraphicsSettingsSlot, kTimeManagerSlot,
    kDelayedCallManagerSlot, kBuildSettingsSlot, kQualitySettingsSlot, kRuntimeInitializeOnLoadManagerSlot,
};

bool IsRequiredSlot(int slot)
{
    for (int required : kRequiredManagerSlots)
    {
        if (required == slot)
            return true;
    }
    return false;
}

// A new object of the class (run-time ID, main thread) with its Reset values.
Object* MakeObject(const TypeRecord* type)
{
    Object* object = Object::CreateInstanceOfType(type, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault);
    if (object != nullptr)
        object->Reset();
    return object;
}

template<class T>
T* MakeObject()
{
    return static_cast<T*>(MakeObject(TypeOf<T>()));
}

// Everything one build made; destroyed whatever the outcome. Game objects go with their
// whole hierarchy, so only roots and plain objects are listed.
class MadeObjects
{
public:
    MadeObjects() : m_Objects(kMemTempAlloc) {}
    ~MadeObjects()
    {
        for (size_t i = m_Objects.size(); i-- > 0;)
            DestroyObjectImmediate(Object::IDToPointer(m_Objects[i]), true);
    }
    MadeObjects(const MadeObjects&) = delete;
    MadeObjects& operator=(const MadeObjects&) = delete;

    // Ids, not pointers: destroying a root takes its children with it.
    void Keep(Object* object)
    {
        if (object != nullptr)
            m_Objects.push_back(object->GetInstanceID());
    }

private:
    dynamic_array<InstanceID> m_Objects;
};

// One folder entry: written, or removed when left out so no earlier build's file remains.
class DataFolder
{
public:
    explicit DataFolder(const char* bundle) : m_Path(AppendPathName(core::string(bundle), core::string("Data"))) {}

    const core::string& GetPath() const { return m_Path; }
    core::string PathOf(const char* name) const { return AppendPathName(m_Path, core::string(name)); }

    bool Create(core::string& error) const
    {
        if (CreateDirectoryRecursive(m_Path.c_str()))
            return true;
        error = Format("could not create the data folder '%s'", m_Path.c_str());
        return false;
    }

    // Removes what a previous build may have left under name.
    bool Remove(const char* name, core::string& error) const
    {
        const core::string path = PathOf(name);
        if (!IsFileOrDirectoryCreated(path.c_str()) || DeletePath(path.c_str(), true))
            return true;
        error = Format("could not remove '%s'", path.c_str());
        return false;
    }

    bool Write(SerializedFileWriter& writer, int file, const char* name, core::string& error) const
    {
        const core::string path = PathOf(name);
        if (writer.WriteToDisk(file, path.c_str()))
            return true;
        error = Format("could not write '%s'", path.c_str());
        return false;
    }

private:
    core::string m_Path;
};

// [SECTION] globalgamemanagers
bool WriteGlobalGameManagers(const DataFolder& folder, const DataFolderOptions& options, core::string& error)
{
    MadeObjects made;
    SerializedFileWriter writer;
    const int file = writer.AddFile(kGlobalGameManagersFile);
    TypeRegistry& registry = GetTypeRegistry();
    const TypeRecord* globalManager = TypeOf<GlobalGameManager>();

    for (int slot = 0; slot < kGlobalGameManagerSlotCount; ++slot)
    {
        if (slot == kInputManagerSlot && !options.inputManager)
            continue;
        const char* className = GetGameManagerSlotClassName(slot);
        const TypeRecord* type = registry.FindTypeByName(className);
        // A slot whose class is stripped from the build stays empty in the player too.
        if (type == nullptr || type->factory == nullptr || !type->IsDerivedFrom(globalManager))
        {
            if (!IsRequiredSlot(slot))
                continue;
            error = Format("the build has no %s class to write", className);
            return false;
        }
        Object* manager = MakeObject(type);
        made.Keep(manager);
        if (manager == nullptr)
        {
            error = Format("could not create the %s", className);
            return false;
        }

        if (slot == kPlayerSettingsSlot)
        {
            PlayerSettings& settings = *static_cast<PlayerSettings*>(manager);
            settings.m_SplashScreen.m_ShowMorvaSplashScreen = false;
            settings.m_SplashScreen.m_ShowMorvaSplashLogo = false;
        }
        else if (slot == kManagedManagerSlot)
        {
            static_cast<ManagedManager*>(manager)->GetAssemblyNames() = options.m_AssemblyNames;
        }
        else if (slot == kBuildSettingsSlot)
        {
            BuildSettings& settings = *static_cast<BuildSettings*>(manager);
            settings.scenes.clear();
            if (options.sceneList)
                settings.scenes.push_back(core::string(kSceneMainPath));
            settings.m_Version = options.oldBuildSettings ? kOldBuildSettingsVersion : kEngineReleaseString;
            // The game is built for OpenGL ES 3.
            settings.m_GraphicsAPIs.clear();
            settings.m_GraphicsAPIs.push_back(11);
        }

        if (!writer.AddObject(file, *manager, slot + 1))
        {
            error = Format("could not add the %s to '%s'", className, kGlobalGameManagersFile);
            return false;
        }
    }
    return folder.Write(writer, file, kGlobalGameManagersFile, error);
}

// [SECTION] The asset files
bool WriteAssetFile(const DataFolder& folder, const char* name, const DataFolderOptions& options, core::string& error)
{
    MadeObjects made;
    SerializedFileWriter writer;
    const int file = writer.AddFile(name);
    if (options.preloadData)
    {
        PreloadData* preload = MakeObject<PreloadData>();
        made.Keep(preload);
        if (preload == nullptr || !writer.AddObject(file, *preload, 1))
        {
            error = Format("could not add the PreloadData to '%s'", name);
            return false;
        }
    }
    return folder.Write(writer, file, name, error);
}

// [SECTION] level0
// An active game object named name with a transform of the type first, under parent when
// given.
GameObject* MakeGameObject(const char* name, const TypeRecord* transformType, Transform* parent)
{
    GameObject* gameObject = MakeObject<GameObject>();
    if (gameObject == nullptr)
        return nullptr;
    gameObject->SetName(name);
    Transform* transform = static_cast<Transform*>(MakeObject(transformType));
    if (transform == nullptr)
    {
        DestroyObjectImmediate(gameObject, true);
        return nullptr;
    }
    gameObject->InsertTransformFirst(*transform);
    if (parent != nullptr && !transform->SetParent(parent, false))
    {
        DestroyObjectImmediate(gameObject, true);
        return nullptr;
    }
    // Stored active, so the scene comes up active.
    gameObject->Activate();
    return gameObject;
}

struct LevelObject
{
    const char* name;
    int parent;  // index of an earlier entry; -1 for a root
    bool rect;   // a UI::RectTransform rather than a Transform
};

const LevelObject kLevelObjects[] = {
    {"Main", -1, false},
    {"Arm", 0, false},
    {"Hand", 1, false},
    {"Canvas", -1, true},
    {"Panel", 3, true},
};
enum { kLevelObjectCount = sizeof(kLevelObjects) / sizeof(kLevelObjects[0]) };

bool WriteLevel(const DataFolder& folder, core::string& error)
{
    MadeObjects made;
    SerializedFileWriter writer;
    const int file = writer.AddFile(kLevelFile);
    int64_t localID = 1;

    RenderSettings* renderSettings = MakeObject<RenderSettings>();
    made.Keep(renderSettings);
    if (renderSettings == nullptr || !writer.AddObject(file, *renderSettings, localID++))
    {
        error = Format("could not add the RenderSettings to '%s'", kLevelFile);
        return false;
    }

    GameObject* gameObjects[kLevelObjectCount] = {};
    for (int i = 0; i < kLevelObjectCount; ++i)
    {
        const LevelObject& entry = kLevelObjects[i];
        Transform* parent = entry.parent >= 0 ? gameObjects[entry.parent]->QueryTransform() : nullptr;
        const TypeRecord* transformType = entry.rect ? TypeOf<UI::RectTransform>() : TypeOf<Transform>();
        GameObject* gameObject = MakeGameObject(entry.name, transformType, parent);
        if (gameObject == nullptr)
        {
            error = Format("could not create the game object '%s'", entry.name);
            return false;
        }
        if (parent == nullptr)
            made.Keep(gameObject);
        gameObjects[i] = gameObject;
        if (!writer.AddObject(file, *gameObject, localID++) ||
            !writer.AddObject(file, *gameObject->QueryTransform(), localID++))
        {
            error = Format("could not add the game object '%s' to '%s'", entry.name, kLevelFile);
            return false;
        }
    }
    return folder.Write(writer, file, kLevelFile, error);
}

// [SECTION] Managed
bool WriteManaged(const DataFolder& folder, core::string& error)
{
    const core::string managed = folder.PathOf(kManagedFolder);
    const core::string path = AppendPathName(managed, core::string(kQuoraxMetadataFileName));
    if (!CreateDirectoryRecursive(managed.c_str()) || !QuoraxWriteMetadataFile(path.c_str()))
    {
        error = Format("could not write the managed metadata file '%s'", path.c_str());
        return false;
    }
    return true;
}

// [SECTION] The player data archive
// The serialized files the build wrote, packed in this order and then removed.
bool PackDataArchive(const DataFolder& folder, const DataFolderOptions& options, core::string& error)
{
    const struct
    {
        const char* name;
        bool written;
    } files[] = {
        {kGlobalGameManagersFile, options.globalGameManagers},
        {kGlobalAssetsFile, options.globalAssets},
        {kSharedAssetsFile, options.sharedAssets},
        {kLevelFile, options.level},
    };
    const core::string path = folder.PathOf(kDataArchiveFile);
    ArchiveStorageWriter writer;
    if (!writer.Open(path.c_str(), true) || !writer.BeginBlock(false, kCompressionLz4, 1, 131072))
    {
        error = Format("could not start the archive '%s'", path.c_str());
        return false;
    }
    uint64_t offset = 0;
    for (const auto& file : files)
    {
        if (!file.written)
            continue;
        core::string bytes;
        if (!ReadStringFromFile(bytes, folder.PathOf(file.name).c_str()) || !writer.AddData(bytes.c_str(), bytes.size()) ||
            !writer.AddNode(file.name, kArchiveNodeSerializedFile, offset, bytes.size()))
        {
            error = Format("could not pack '%s' into '%s'", file.name, path.c_str());
            return false;
        }
        offset += bytes.size();
    }
    if (!writer.Finish(nullptr))
    {
        error = Format("could not write the archive '%s'", path.c_str());
        return false;
    }
    for (const auto& file : files)
    {
        if (file.written && !folder.Remove(file.name, error))
            return false;
    }
    return true;
}

// [SECTION] The command line
struct PartOption
{
    const char* name;
    bool DataFolderOptions::*flag;
};

const PartOption kPartOptions[] = {
    {"globalgamemanagers", &DataFolderOptions::globalGameManagers},
    {"globalgamemanagers.assets", &DataFolderOptions::globalAssets},
    {"sharedassets0.assets", &DataFolderOptions::sharedAssets},
    {"level0", &DataFolderOptions::level},
    {"managed", &DataFolderOptions::managed},
    {"input-manager", &DataFolderOptions::inputManager},
    {"scene", &DataFolderOptions::sceneList},
    {"preload-data", &DataFolderOptions::preloadData},
};

const char kWithoutPrefix[] = "--without=";
}  // namespace

bool BuildDataFolder(const char* bundle, const DataFolderOptions& options, core::string& error)
{
    error.clear();
    if (bundle == nullptr || bundle[0] == '\0')
    {
        error = "no bundle folder given";
        return false;
    }
    const DataFolder folder(bundle);
    if (!folder.Create(error))
        return false;

    if (options.globalGameManagers ? !WriteGlobalGameManagers(folder, options, error)
                                   : !folder.Remove(kGlobalGameManagersFile, error))
        return false;
    if (options.globalAssets ? !WriteAssetFile(folder, kGlobalAssetsFile, options, error)
                             : !folder.Remove(kGlobalAssetsFile, error))
        return false;
    if (options.sharedAssets ? !WriteAssetFile(folder, kSharedAssetsFile, options, error)
                             : !folder.Remove(kSharedAssetsFile, error))
        return false;
    if (options.level ? !WriteLevel(folder, error) : !folder.Remove(kLevelFile, error))
        return false;
    if (options.managed ? !WriteManaged(folder, error) : !folder.Remove(kManagedFolder, error))
        return false;
    if (options.archive ? !PackDataArchive(folder, options, error) : !folder.Remove(kDataArchiveFile, error))
        return false;
    return true;
}

bool ParseDataFolderArguments(int argc, const char* const* argv, DataFolderOptions& options, core::string& bundle,
                              core::string& error)
{
    options = DataFolderOptions();
    bundle.clear();
    error.clear();
    bool haveBundle = false;
    for (int i = 1; i < argc; ++i)
    {
        const char* argument = argv[i];
        if (strncmp(argument, kWithoutPrefix, sizeof(kWithoutPrefix) - 1) == 0)
        {
            const char* part = argument + sizeof(kWithoutPrefix) - 1;
            bool known = false;
            for (const PartOption& option : kPartOptions)
            {
                if (strcmp(part, option.name) == 0)
                {
                    options.*option.flag = false;
                    known = true;
                }
            }
            if (!known)
            {
                error = Format("unknown part '%s'", part);
                return false;
            }
        }
        else if (strcmp(argument, "--old-build-settings") == 0)
            options.oldBuildSettings = true;
        else if (strcmp(argument, "--archive") == 0)
            options.archive = true;
        else if (argument[0] == '-')
        {
            error = Format("unknown option '%s'", argument);
            return false;
        }
        else if (haveBundle)
        {
            error = "more than one bundle folder given";
            return false;
        }
        else
        {
            bundle = argument;
            haveBundle = true;
        }
    }
    if (!haveBundle || bundle.empty())
    {
        error = "no bundle folder given";
        return false;
    }
    return true;
}

const char* GetDataFolderUsage()
{
    return "usage: morva_build_data [--without=<part>]... [--old-build-settings] [--archive] <bundle folder>\n"
           "  writes <bundle folder>/Data/ for the player\n"
           "  --without=<part>      leave out one part: globalgamemanagers, globalgamemanagers.assets,\n"
           "                        sharedassets0.assets, level0, managed, input-manager, scene\n"
           "                        (an empty scene list), preload-data (in both asset files)\n"
           "  --old-build-settings  build settings of an engine older than 5.0.0a1\n"
           "  --archive             the serialized files packed into data.morva3d\n";
}

// [SECTION] Options
std::vector<core::string> DataFolderOptions::DefaultAssemblyNames()
{
    std::vector<core::string> names;
    for (int32_t i = 0; i < QuoraxImageCount(); ++i)
    {
        const char* name = QuoraxImageGetName(QuoraxImageAt(i));
        if (strcmp(name, "mscorlib.dll") != 0)
            names.push_back(core::string(name));
    }
    return names;
}

#pragma once
// [SECTION] The scripting manager: the engine's registry of the managed world.
// `ManagedManager` (class 116, game-manager slot 5) is read with the global game managers;
// it names the build's script assets and managed assemblies. Its AwakeAfterLoad starts the
// managed side of the engine, in this order:
//   1. the assemblies are opened (an empty name or one that does not open leaves a null
//      image), then MorvaEngine.UnhandledExceptionHandler.RegisterUECatcher runs (a managed
//      exception there is logged, start-up goes on);
//   2. the after-assemblies-loaded callbacks (EngineCallbacks.h) rebuild the managed class
//      lookups built before;
//   3. the common class-library classes are resolved (the float array last);
//   4. the class table (engine type -> managed class) and the class-to-type map are built;
//   5. the log's stack-trace provider is installed;
//   6. the managed-field serialization tables are built, then the serializationTablesBuilt
//      callbacks run (further kinds build theirs);
//   7. the managed-domain-loaded callbacks run.
// Until then every table is empty and lookups answer null. Main thread.
//
// Sections: common classes, ScriptingManager, ManagedManager, accessors.

#include <stdint.h>

#include <vector>

#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class ManagedScript;  // a script asset
struct ManagedScriptCache;  // ManagedScriptCache.h

// [SECTION] Common classes: frequently used class-library classes and methods.
struct CommonScriptingClasses
{
    ScriptingImagePtr engineImage;  // the image of MorvaEngine.Object
    ScriptingClassPtr systemEnum;
    ScriptingClassPtr iEnumerator;
    ScriptingClassPtr systemObject;
    ScriptingClassPtr valueType;
    ScriptingClassPtr attribute;
    ScriptingClassPtr intPtr;
    ScriptingClassPtr uInt16;
    ScriptingClassPtr uInt32;
    ScriptingClassPtr uInt64;
    ScriptingClassPtr int16;
    ScriptingClassPtr int32;
    ScriptingClassPtr int64;
    ScriptingClassPtr boolean;
    ScriptingClassPtr multicastDelegate;
    ScriptingClassPtr attributeUsageAttribute;
    ScriptingClassPtr hashtable;
    ScriptingClassPtr arrayList;
    ScriptingClassPtr dateTime;
    ScriptingClassPtr iDictionary;
    ScriptingClassPtr iList;
    ScriptingClassPtr sByte;
    ScriptingClassPtr byteClass;
    ScriptingClassPtr charClass;
    ScriptingClassPtr string;
    ScriptingClassPtr single;
    ScriptingClassPtr floatArray;  // System.Single[]
    ScriptingClassPtr doubleClass;
    ScriptingMethod iEnumerator_MoveNext;
    ScriptingMethod iEnumerator_get_Current;
    ScriptingMethod iDisposable_Dispose;
};

// [SECTION] ScriptingManager
class ScriptingManager : public GlobalGameManager
{
public:
    typedef GlobalGameManager Super;
    typedef dynamic_array<PPtr<ManagedScript>> ScriptList;

    // Enters the new manager as game-manager slot 5.
    ScriptingManager(MemLabelIdentifier label, CreationMode mode);

    // The class table: the managed class of an engine type (its own, else that of its
    // nearest base below Object); null for none or a type outside the table.
    ScriptingClassPtr ClassForNativeType(const TypeRecord* type) const;
    // The class-to-type map: the engine type of exactly this managed class, or null.
    const TypeRecord* NativeTypeForClass(ScriptingClassPtr klass) const;

    const CommonScriptingClasses& GetCommonClasses() const { return m_CommonClasses; }
    // Every script asset of the build (label ScriptManager).
    ScriptList& GetScripts() { return m_Scripts; }
    const ScriptList& GetScripts() const { return m_Scripts; }

    // Start-up steps 3 and 4 (ManagedManager::AwakeAfterLoad runs them in order).
    void FillCommonClasses();
    void BuildClassTables();

    // The table of script caches by class (ManagedScriptCache.h). The table's entry is one
    // reference. Any thread: a script asset loaded in the background builds its cache on the
    // loading thread.
    // Enters the cache unless its key is there; false when it was there.
    bool RegisterScriptCache(ManagedScriptCache* cache);
    ManagedScriptCache* FindScriptCache(ScriptingClassPtr klass) const;
    // Removes and releases the cache when only the table still holds it; true when it did.
    bool ReleaseScriptCache(ManagedScriptCache* cache);
    bool HoldsScriptCache(const ManagedScriptCache* cache) const;

protected:
    ~ScriptingManager() override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    struct ClassTypePair
    {
        ScriptingClassPtr klass;
        const TypeRecord* type;
    };

    ScriptList m_Scripts;
    CommonScriptingClasses m_CommonClasses;
    dynamic_array<ScriptingClassPtr> m_ClassTable;  // by runtime type index
    dynamic_array<ClassTypePair> m_ClassToType;     // sorted by class pointer, one pair per class
    std::vector<ManagedScriptCache*> m_ScriptCaches;  // sorted by key
    mutable Mutex m_ScriptCacheMutex;
};

// [SECTION] ManagedManager
class ManagedManager : public ScriptingManager
{
    MORVA_OBJECT_CLASS(ManagedManager, ScriptingManager)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 116 };

    ManagedManager(MemLabelIdentifier label, CreationMode mode);

    // The start-up (steps above); loaded managers run it after the global managers are read.
    void AwakeAfterLoad(int mode) override;

    // Opens one image per name (null where the name is empty or does not open), then runs
    // RegisterUECatcher of "MorvaEngine.dll".
    void LoadAssemblies();

    // "mscorlib.dll" is the class library alone; any other name tries the loaded images in
    // list order whose name matches (AssemblyNameMatches). Null when none holds the class.
    ScriptingClassPtr GetAssemblyClass(const char* assemblyName, const char* nameSpace, const char* className) const;
    // Equal texts, or the requested name is the image name's last path component without
    // its extension ("MorvaEngine" matches "MorvaEngine.dll").
    static bool AssemblyNameMatches(const char* requestedName, const char* imageName);
    int GetAssemblyIndex(ScriptingImagePtr image) const;  // -1 when not listed
    ScriptingImagePtr GetAssemblyImage(int index) const;  // null outside the list

    // The build's assembly file names in load order (serialized).
    std::vector<core::string>& GetAssemblyNames() { return m_AssemblyNames; }
    const std::vector<core::string>& GetAssemblyNames() const { return m_AssemblyNames; }

protected:
    // Removes the log's stack-trace provider.
    ~ManagedManager() override;

private:
    std::vector<core::string> m_AssemblyNames;
    dynamic_array<ScriptingImagePtr> m_AssemblyImages;
};

// [SECTION] Accessors
// Slot 5; the caller relies on the global managers being loaded.
ManagedManager& GetManagedManager();
// Null while slot 5 holds no ManagedManager (cameras and renderers ask before touching scripts).
ManagedManager* GetManagedManagerIfExists();
// The manager's common classes; all null without a manager.
const CommonScriptingClasses& GetCommonScriptingClasses();


#pragma once
// [SECTION] RuntimeInitializeOnLoadManager: static managed methods to run at the first scene.
// Global game manager, class ID 300, serialization version 1, slot 19 of the game-manager
// table. The build step records the marked methods by assembly, namespace, class and
// method name, and four calling orders: the engine's own assemblies' methods and the
// game's, each before and after the first scene wakes. Read with the global managers,
// never changed afterwards. Main thread.
//
// When they run: the scene loader fires the before-awake callbacks after a scene's objects
// are read (OnSceneLoadedBeforeAwake runs the "before" lists for load modes 2, the player's
// first scene, and 4) and calls ExecuteInitializeOnLoad(false) when such a load has
// integrated. Within each moment the engine's own list runs first. Methods are reached
// through the ScriptingHooks table; without hooks nothing runs.
//
// The lists hold indices into the tables below. An entry whose index (or one of its class's
// indices) is out of range is skipped with "Invalid load-time method entry %d skipped.",
// logged once per list.

#include <stdint.h>

#include "Runtime/Core/Managers/LabelledContainers.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Objects/GameManagers/GameManager.h"

class AwakeFromLoadQueue;

struct RuntimeInitializeClassInfo
{
    int32_t m_AssemblyNameIndex = 0;
    int32_t m_NamespaceIndex = 0;
    core::string m_ClassName{kMemManager};
    int32_t m_NumOfMethods = 0;  // as the build step recorded it; not used to run
    int32_t m_MethodIndex = 0;   // as the build step recorded it; not used to run
    bool m_IsMorvaClass = false;

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "ClassInfo"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_AssemblyNameIndex, "m_AssemblyNameIndex");
        transfer.Transfer(m_NamespaceIndex, "m_NamespaceIndex");
        transfer.Align();
        transfer.Transfer(m_ClassName, "m_ClassName");
        transfer.Align();
        transfer.Transfer(m_NumOfMethods, "m_NumOfMethods");
        transfer.Transfer(m_MethodIndex, "m_MethodIndex");
        transfer.Align();
        transfer.Transfer(m_IsMorvaClass, "m_IsMorvaClass");
        transfer.Align();
    }
};

struct RuntimeInitializeMethodInfo
{
    int32_t m_ClassIndex = 0;
    core::string m_MethodName{kMemManager};
    int32_t m_OrderNumber = 0;  // the requested order; the lists already hold the calling order

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "ClassMethodInfo"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ClassIndex, "m_ClassIndex");
        transfer.Transfer(m_MethodName, "m_MethodName");
        transfer.Align();
        transfer.Transfer(m_OrderNumber, "m_OrderNumber");
    }
};

class RuntimeInitializeOnLoadManager : public GlobalGameManager
{
    MORVA_OBJECT_CLASS(RuntimeInitializeOnLoadManager, GlobalGameManager)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 300 };
    typedef LabelledVector<core::string, kMemManager> StringList;
    typedef LabelledVector<RuntimeInitializeClassInfo, kMemManager> ClassInfoList;
    typedef LabelledVector<RuntimeInitializeMethodInfo, kMemManager> MethodInfoList;
    typedef dynamic_array<int32_t> OrderList;

    RuntimeInitializeOnLoadManager(MemLabelIdentifier label, CreationMode mode);

    void AwakeAfterLoad(int) override {}

    // before: the engine's "before" list, then the game's; else the two "after" lists.
    void ExecuteInitializeOnLoad(bool before);
    // Runs the listed methods in list order (a copy of the list is walked).
    void ExecuteMethods(const OrderList& order);

    // The scene loader's before-awake callback: the "before" lists for load modes 2 and 4.
    static void OnSceneLoadedBeforeAwake(int sceneHandle, AwakeFromLoadQueue& awakeQueue, int loadMode);
    // Class hooks: enter and leave the before-awake callback array.
    static void InitializeClass();
    static void CleanupClass();

    // Fields in stored order, read by field name.
    StringList m_AssemblyNames;
    StringList m_NamespaceNames;
    ClassInfoList m_ClassInfos;
    MethodInfoList m_ClassMethodInfos;
    OrderList m_BeforeMorvaMethodExecutionOrders{kMemManager};
    OrderList m_AfterMorvaMethodExecutionOrders{kMemManager};
    OrderList m_BeforeMethodExecutionOrders{kMemManager};
    OrderList m_AfterMethodExecutionOrders{kMemManager};

protected:
    ~RuntimeInitializeOnLoadManager() override {}
};

// Slot 19 of the game-manager table; the caller relies on it being loaded.
RuntimeInitializeOnLoadManager& GetRuntimeInitializeOnLoadManager();
// Null while the manager is not loaded.
RuntimeInitializeOnLoadManager* GetRuntimeInitializeOnLoadManagerIfExists();

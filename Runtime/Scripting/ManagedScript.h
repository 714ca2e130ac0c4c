#pragma once
// [SECTION] ManagedScript (class 115): the script asset naming a managed class by assembly,
// namespace and class name, with the class's execution order. Awake attaches the class's
// shared ManagedScriptCache (a missing class gives a cache of type -7); destruction releases
// it. Assets loaded in the background attach it on the loading thread.
#include "Runtime/Core/Utilities/Hash128.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Scripting/TextAsset.h"

struct ManagedScriptCache;

class ManagedScript : public TextAsset
{
    MORVA_OBJECT_CLASS(ManagedScript, TextAsset)
    MORVA_DECLARE_TRANSFERS()

public:
    ManagedScript(MemLabelIdentifier label, CreationMode mode);

    // Mode bit 2: the cache was already attached on the loading thread.
    void AwakeAfterLoad(int mode) override;
    void AwakeAfterLoadThreaded() override;
    void CleanupBeforeDestroy() override;

    // Finds the class through the scripting manager (null when not loaded), drops the
    // current cache and attaches the class's.
    void RebuildScriptCache();
    void ReleaseScriptCache();
    ManagedScriptCache* GetScriptCache() const { return m_ScriptCache; }
    ScriptingClassPtr GetScriptClass() const;
    int GetScriptType() const;  // -1 without a cache
    // The class name, with "Namespace." before it when there is one.
    core::string GetScriptFullClassName() const;
    core::string GetScriptClassName() const override { return m_ClassName; }

    void SetClassName(const core::string& name) { m_ClassName = name; }
    const core::string& GetClassName() const { return m_ClassName; }
    void SetNamespace(const core::string& nameSpace) { m_Namespace = nameSpace; }
    const core::string& GetNamespace() const { return m_Namespace; }
    void SetAssemblyName(const core::string& name) { m_AssemblyName = name; }
    const core::string& GetAssemblyName() const { return m_AssemblyName; }
    void SetExecutionOrder(int32_t order) { m_ExecutionOrder = order; }
    int32_t GetExecutionOrder() const { return m_ExecutionOrder; }
    void SetPropertiesHash(const Hash128& hash) { m_PropertiesHash = hash; }
    const Hash128& GetPropertiesHash() const { return m_PropertiesHash; }
    void SetIsEditorScript(bool editor) { m_IsEditorScript = editor; }
    bool IsEditorScript() const { return m_IsEditorScript; }

protected:
    ~ManagedScript() override;

private:
    int32_t m_ExecutionOrder = 0;
    Hash128 m_PropertiesHash;
    ManagedScriptCache* m_ScriptCache = nullptr;
    core::string m_ClassName;
    core::string m_Namespace;
    core::string m_AssemblyName;
    bool m_IsEditorScript = false;
};

// The first script asset of the list whose cache class is the class; unresolvable entries
// are skipped.
ManagedScript* FindScriptByClass(ScriptingClassPtr klass);
// "Name" matches the class name; "A.B.C" namespace "A.B" and class "C".
ManagedScript* FindScriptByClassName(const char* name);
// A new asset for a class that has none, entered in the scripting manager's list and awoken
// (mode 4: created from code). Null without a class.
ManagedScript* CreateManagedScriptForClass(ScriptingClassPtr klass);

/*
 * Ties a script asset to its managed class. The stored assembly, namespace and class name are read
 * first, then an awake call turns them into a shared ManagedScriptCache, and the class and type
 * getters answer from that cache. Changing the names afterwards does not touch the cache until
 * RebuildScriptCache runs again. The free functions search the scripting manager's script list by
 * class or by name, or add a new script to it, keeping the list ordered by instance ID.
 */
#include "Runtime/Scripting/ManagedScript.h"

#include <algorithm>

#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Scripting/ManagedClasses.h"
#include "Runtime/Scripting/ManagedManager.h"
#include "Runtime/Scripting/ManagedScriptCache.h"
#include "Runtime/Scripting/ScriptingApi.h"

MORVA_ATTACH_CLASS(ManagedScript, 115);

namespace
{
    constexpr int kAwakeLoadedThreaded = 2;
    constexpr int kAwakeCreatedFromCode = 4;

    // Assembly identifiers of the oldest stored form.
    void TranslateAssemblyIdentifier(const core::string& identifier, core::string& assembly, core::string& nameSpace)
    {
        if (identifier == "Morva Engine Special")
        {
            assembly = "MorvaEngine.dll";
            nameSpace = "MorvaEngine";
        }
        else if (identifier == "Morva Editor Special")
        {
            assembly = "MorvaEditor.dll";
            nameSpace = "MorvaEditor";
        }
        else
        {
            // For example "CSharp" gives "Assembly - CSharp.dll"; the namespace keeps what the
            // caller passed in, here the stored one.
            assembly = "Assembly - " + identifier + ".dll";
        }
    }
}

ManagedScript::ManagedScript(MemLabelIdentifier label, CreationMode mode)
    : TextAsset(label, mode), m_ClassName(label), m_Namespace(label), m_AssemblyName(label)
{
}

ManagedScript::~ManagedScript()
{
    // Destruction normally released it already (CleanupBeforeDestroy).
    ReleaseScriptCache();
}

template<class TransferFunction>
void ManagedScript::Transfer(TransferFunction& transfer)
{
    // The text and path of a text asset stay empty here and are not stored.
    TransferNamedObjectOnly(transfer);
    transfer.SetVersion(4);
    if constexpr (TransferFunction::IsConvertingRead())
    {
        if (transfer.IsStoredVersion(1))
        {
            core::string identifier(transfer.GetMemoryLabel());
            transfer.Transfer(identifier, "m_AssemblyIdentifier");
            transfer.Transfer(m_ExecutionOrder, "m_ExecutionOrder");
            transfer.Transfer(m_PropertiesHash, "m_PropertiesHash");
            transfer.Transfer(m_ClassName, "m_ClassName");
            transfer.Transfer(m_Namespace, "m_Namespace");
            transfer.Transfer(m_IsEditorScript, "m_IsEditorScript");
            // Must follow the read of m_Namespace: for the two special identifiers it replaces the
            // stored namespace, and an earlier call would be undone by that read.
            TranslateAssemblyIdentifier(identifier, m_AssemblyName, m_Namespace);
            return;
        }
    }
    transfer.Transfer(m_ExecutionOrder, "m_ExecutionOrder");
    transfer.Transfer(m_PropertiesHash, "m_PropertiesHash");
    transfer.Transfer(m_ClassName, "m_ClassName");
    // Strings vary in length and the bool is short, so the stream is realigned after them; field
    // order and alignment are part of the stored form.
    transfer.Align();
    transfer.Transfer(m_Namespace, "m_Namespace");
    transfer.Align();
    transfer.Transfer(m_AssemblyName, "m_AssemblyName");
    transfer.Align();
    transfer.Transfer(m_IsEditorScript, "m_IsEditorScript");
    transfer.Align();
}

MORVA_IMPLEMENT_TRANSFERS(ManagedScript)

void ManagedScript::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    // Mode 4 has bit 2 clear (4 & 2 = 0), so an asset made by code attaches its cache here; mode 2
    // or 6 keeps the one attached by AwakeAfterLoadThreaded.
    if ((mode & kAwakeLoadedThreaded) == 0)
        RebuildScriptCache();
}

void ManagedScript::AwakeAfterLoadThreaded()
{
    RebuildScriptCache();
}

void ManagedScript::CleanupBeforeDestroy()
{
    ReleaseScriptCache();
    Super::CleanupBeforeDestroy();
}

void ManagedScript::RebuildScriptCache()
{
    // A null class is passed on as well: the cache then records the class as missing, which
    // GetScriptType can tell from having no cache at all.
    ScriptingClassPtr klass = GetAssemblyClass(m_AssemblyName.c_str(), m_Namespace.c_str(), m_ClassName.c_str());
    ReleaseScriptCache();
    ManagedScriptCache* cache = GetOrCreateManagedScriptCache(klass, this, m_ExecutionOrder);
    ManagedScriptCache::Retain(cache);
    // The creation's reference is the scripting manager table's (or, without a manager, the
    // first release frees it).
    m_ScriptCache = cache;
}

void ManagedScript::ReleaseScriptCache()
{
    ManagedScriptCache* cache = m_ScriptCache;
    // Cleared before the release, so a second call passes null, which Release ignores; cleanup and
    // the destructor can both call this.
    m_ScriptCache = nullptr;
    ManagedScriptCache::Release(cache);
}

ScriptingClassPtr ManagedScript::GetScriptClass() const
{
    return m_ScriptCache != nullptr ? m_ScriptCache->klass : nullptr;
}

int ManagedScript::GetScriptType() const
{
    return m_ScriptCache != nullptr ? m_ScriptCache->scriptType : kScriptTypeNotInitialized;
}

core::string ManagedScript::GetScriptFullClassName() const
{
    if (m_Namespace.empty())
        return m_ClassName;
    return m_Namespace + "." + m_ClassName;
}

// [SECTION] Scripts of the build
ManagedScript* FindScriptByClass(ScriptingClassPtr klass)
{
    ManagedManager* manager = GetManagedManagerIfExists();
    // A null class must stop here: scripts whose class is missing also report null, and the first
    // of them would match.
    if (manager == nullptr || klass == nullptr)
        return nullptr;
    for (const PPtr<ManagedScript>& entry : manager->GetScripts())
    {
        ManagedScript* script = entry.Get();
        if (script != nullptr && script->GetScriptClass() == klass)
            return script;
    }
    return nullptr;
}

ManagedScript* FindScriptByClassName(const char* name)
{
    ManagedManager* manager = GetManagedManagerIfExists();
    if (manager == nullptr || name == nullptr)
        return nullptr;
    // The last dot splits the name. ".Foo" has a dot but an empty namespace, so it matches Foo
    // outside any namespace, while plain "Foo" takes the first Foo in list order whatever its
    // namespace.
    const char* dot = strrchr(name, '.');
    const core::string className(dot != nullptr ? dot + 1 : name);
    const core::string nameSpace = dot != nullptr ? core::string(name, dot - name) : core::string();
    for (const PPtr<ManagedScript>& entry : manager->GetScripts())
    {
        ManagedScript* script = entry.Get();
        if (script == nullptr || script->GetClassName() != className)
            continue;
        if (dot == nullptr || script->GetNamespace() == nameSpace)
            return script;
    }
    return nullptr;
}

ManagedScript* CreateManagedScriptForClass(ScriptingClassPtr klass)
{
    ManagedManager* manager = GetManagedManagerIfExists();
    if (klass == nullptr || manager == nullptr)
        return nullptr;
    ManagedScript* script = static_cast<ManagedScript*>(
        Object::CreateInstanceOfType(::TypeOf<ManagedScript>(), kInstanceIDNone, kMemScriptManager, kCreateObjectDefault));
    if (script == nullptr)
        return nullptr;
    script->Reset();
    script->SetScriptDontDirty(core::string());
    script->SetClassName(ScriptingClassGetName(klass));
    script->SetNamespace(ScriptingClassGetNamespace(klass));
    script->SetAssemblyName(ScriptingClassGetAssemblyName(klass));
    script->SetIsEditorScript(false);
    script->SetPropertiesHash(Hash128());

    // lower_bound needs the list sorted by instance ID: with 10 and 30 present, 20 goes in before
    // 30, and an ID already there is not entered twice.
    ScriptingManager::ScriptList& scripts = manager->GetScripts();
    const InstanceID id = script->GetInstanceID();
    auto at = std::lower_bound(scripts.begin(), scripts.end(), id,
                               [](const PPtr<ManagedScript>& entry, InstanceID value) { return entry.GetInstanceID() < value; });
    if (at == scripts.end() || at->GetInstanceID() != id)
        scripts.insert(at, PPtr<ManagedScript>::FromInstanceID(id));
    // Comes last, because the rebuild it triggers looks the class up by the names set above.
    script->AwakeAfterLoad(kAwakeCreatedFromCode);
    return script;
}

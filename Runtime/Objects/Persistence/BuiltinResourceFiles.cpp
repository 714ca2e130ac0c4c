/*
 * Enters two fixed virtual names as path remaps in the persistent manager, and does nothing when
 * no manager exists yet.
 */
#include "Runtime/Objects/Persistence/BuiltinResourceFiles.h"

#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Objects/Persistence/PersistentManager.h"

void RegisterBuiltinResourceFiles(const core::string& applicationBundlePath)
{
    PersistentManager* manager = GetPersistentManager();
    if (manager == nullptr)
        return;
    manager->SetPathRemap("library/morva default resources",
                          AppendPathName(applicationBundlePath, "Data/morva default resources"));

    const char* const extra = "Resources/morva_builtin_extra";
    core::string key(extra);
    // The key is the same literal in lower case: 'R' becomes 'r', while the target keeps its
    // letters.
    for (char& c : key)
    {
        if (c >= 'A' && c <= 'Z')
            c = (char)(c - 'A' + 'a');
    }
    manager->SetPathRemap(key, extra);
}

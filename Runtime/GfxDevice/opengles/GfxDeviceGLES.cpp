#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include <stdint.h>
#include <string.h>

#include "Runtime/Core/Startup/InitializeAndCleanup.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/GfxDevice/GfxBackEndRecord.h"

namespace
{
    // The reported extension names, zero-terminated back to back.
    struct GlesExtensionSet
    {
        dynamic_array<char> names{kMemGfxDevice};
        int count = 0;
    };

    constinit RegisteredStatic<GlesExtensionSet> s_Extensions(kMemGfxDevice, alignof(GlesExtensionSet),
                                                              "GlesExtensions", "GfxDevice");
    RegisteredStaticRegistrar s_ExtensionsRegistrar(s_Extensions, kRegisteredStaticCreateOnFirstUse, 0);

    constinit void* s_ContextCallback = nullptr;

    unsigned long long PointerBits(const void* pointer)
    {
        return (unsigned long long)(uintptr_t)pointer;
    }
}

bool GlesBackEndHasExtension(const char* name)
{
    GfxBackEndRecordAdd("GlesBackEndHasExtension(%s)", name != nullptr ? name : "");
    const GlesExtensionSet* set = s_Extensions.GetIfExists();
    if (name == nullptr || set == nullptr)
        return false;
    const char* entry = set->names.data();
    for (int i = 0; i < set->count; ++i)
    {
        if (strcmp(entry, name) == 0)
            return true;
        entry += strlen(entry) + 1;
    }
    return false;
}

void GlesBackEndSetExtensions(const char* const* names, int count)
{
    GlesExtensionSet& set = *s_Extensions.Get();
    set.names.clear();
    set.count = 0;
    for (int i = 0; names != nullptr && i < count; ++i)
    {
        if (names[i] == nullptr)
            continue;
        const size_t length = strlen(names[i]);
        const size_t at = set.names.size();
        set.names.resize_without_fill(at + length + 1);
        memcpy(set.names.data() + at, names[i], length + 1);
        ++set.count;
    }
}

void GlesBackEndCreateSurfaceFramebuffers(void* surface, void* secondSurface, int flags)
{
    GfxBackEndRecordAdd("GlesBackEndCreateSurfaceFramebuffers(0x%llx, 0x%llx, %d)", PointerBits(surface),
                        PointerBits(secondSurface), flags);
}

void GlesBackEndInstallSurface(void* surface)
{
    GfxBackEndRecordAdd("GlesBackEndInstallSurface(0x%llx)", PointerBits(surface));
}

void GlesBackEndSurfaceCall(int index, int value)
{
    GfxBackEndRecordAdd("GlesBackEndSurfaceCall(%d, %d)", index, value);
}

void GlesBackEndSetContextCallback(void* function)
{
    GfxBackEndRecordAdd("GlesBackEndSetContextCallback(0x%llx)", PointerBits(function));
    s_ContextCallback = function;
}

void* GlesBackEndGetContextCallback()
{
    return s_ContextCallback;
}

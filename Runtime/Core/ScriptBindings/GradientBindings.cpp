#include "Runtime/Core/ScriptBindings/GradientBindings.h"

#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Scripting/ScriptingApi.h"

namespace GradientBindings
{
    void Init(ScriptingObjectPtr self)
    {
        ScriptingNullCheck(self);
        SetCachedNativePointer(self, MORVA_NEW(Gradient, kMemDefault)());
    }

    void Cleanup(ScriptingObjectPtr self)
    {
        Gradient* gradient = static_cast<Gradient*>(GetCachedNativePointer(self));
        if (gradient == nullptr)
            return;
        SetCachedNativePointer(self, nullptr);
        MORVA_DELETE(gradient, kMemDefault);
    }
}

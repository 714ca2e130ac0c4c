#include "Runtime/UI/ScriptBindings/RectOffsetBindings.h"

#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Memory/MemoryManager.h"

namespace
{
    RectOffsetValues& Self(ScriptingObjectPtr self) { return *ScriptingPointerWrapperToNative<RectOffsetValues>(self); }
}

namespace RectOffsetBindings
{
    void Init(ScriptingObjectPtr self)
    {
        ScriptingNullCheck(self);
        SetCachedNativePointer(self, MORVA_NEW(RectOffsetValues, kMemDefault)());
    }

    void Cleanup(ScriptingObjectPtr self)
    {
        RectOffsetValues* values = static_cast<RectOffsetValues*>(GetCachedNativePointer(self));
        if (values == nullptr)
            return;
        SetCachedNativePointer(self, nullptr);
        MORVA_DELETE(values, kMemDefault);
    }

    int32_t get_left(ScriptingObjectPtr self) { return Self(self).left; }
    void set_left(ScriptingObjectPtr self, int32_t value) { Self(self).left = value; }
    int32_t get_right(ScriptingObjectPtr self) { return Self(self).right; }
    void set_right(ScriptingObjectPtr self, int32_t value) { Self(self).right = value; }
    int32_t get_top(ScriptingObjectPtr self) { return Self(self).top; }
    void set_top(ScriptingObjectPtr self, int32_t value) { Self(self).top = value; }
    int32_t get_bottom(ScriptingObjectPtr self) { return Self(self).bottom; }
    void set_bottom(ScriptingObjectPtr self, int32_t value) { Self(self).bottom = value; }

    // Managed integers wrap on overflow.
    int32_t get_horizontal(ScriptingObjectPtr self)
    {
        const RectOffsetValues& v = Self(self);
        return (int32_t)((uint32_t)v.left + (uint32_t)v.right);
    }

    int32_t get_vertical(ScriptingObjectPtr self)
    {
        const RectOffsetValues& v = Self(self);
        return (int32_t)((uint32_t)v.top + (uint32_t)v.bottom);
    }

    void INTERNAL_CALL_Remove(ScriptingObjectPtr self, const Rectf* rect, Rectf* result)
    {
        const RectOffsetValues& v = Self(self);
        *result = Rectf(rect->x + (float)v.left, rect->y + (float)v.top, rect->width - (float)v.left - (float)v.right,
                        rect->height - (float)v.top - (float)v.bottom);
    }
}

/*
 * Creates, reads, changes and frees the native offsets owned by a managed wrapper. Init stores a
 * new native object in the wrapper, the accessors work on it directly, and Cleanup detaches and
 * deletes it, after which Init would be needed again.
 */
#include "Runtime/UI/ScriptBindings/RectOffsetBindings.h"

#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Text/RectOffset.h"

namespace
{
    RectOffset& RectOffsetOf(ScriptingObjectPtr self) { return *ScriptingPointerWrapperToNative<RectOffset>(self); }
}

namespace RectOffsetBindings
{
    void Init(ScriptingObjectPtr self)
    {
        // Checked before allocating, so a null self cannot leave an offsets object without an
        // owner.
        ScriptingNullCheck(self);
        SetCachedNativePointer(self, MORVA_NEW(RectOffset, kMemDefault)());
    }

    void Cleanup(ScriptingObjectPtr self)
    {
        RectOffset* offset = static_cast<RectOffset*>(GetCachedNativePointer(self));
        if (offset == nullptr)
            return;
        // The wrapper lets go before the memory is freed, so it does not hold a dangling pointer,
        // and a second Cleanup returns early.
        SetCachedNativePointer(self, nullptr);
        MORVA_DELETE(offset, kMemDefault);
    }

    int32_t get_left(ScriptingObjectPtr self) { return RectOffsetOf(self).m_Left; }
    void set_left(ScriptingObjectPtr self, int32_t value) { RectOffsetOf(self).m_Left = value; }
    int32_t get_right(ScriptingObjectPtr self) { return RectOffsetOf(self).m_Right; }
    void set_right(ScriptingObjectPtr self, int32_t value) { RectOffsetOf(self).m_Right = value; }
    int32_t get_top(ScriptingObjectPtr self) { return RectOffsetOf(self).m_Top; }
    void set_top(ScriptingObjectPtr self, int32_t value) { RectOffsetOf(self).m_Top = value; }
    int32_t get_bottom(ScriptingObjectPtr self) { return RectOffsetOf(self).m_Bottom; }
    void set_bottom(ScriptingObjectPtr self, int32_t value) { RectOffsetOf(self).m_Bottom = value; }

    // Managed integers wrap on overflow.
    int32_t get_horizontal(ScriptingObjectPtr self)
    {
        const RectOffset& v = RectOffsetOf(self);
        // Signed overflow is undefined in C++, so the sum is taken unsigned: 2147483647 + 1 gives
        // -2147483648.
        return (int32_t)((uint32_t)v.m_Left + (uint32_t)v.m_Right);
    }

    int32_t get_vertical(ScriptingObjectPtr self)
    {
        const RectOffset& v = RectOffsetOf(self);
        return (int32_t)((uint32_t)v.m_Top + (uint32_t)v.m_Bottom);
    }

    void INTERNAL_CALL_Remove(ScriptingObjectPtr self, const Rectf* rect, Rectf* result)
    {
        // Left 2 and right 3 turn x 0, width 10 into x 2, width 5. Nothing is clamped, so width 4
        // becomes -1.
        const RectOffset& v = RectOffsetOf(self);
        *result = Rectf(rect->x + (float)v.m_Left, rect->y + (float)v.m_Top, rect->width - (float)v.m_Left - (float)v.m_Right,
                        rect->height - (float)v.m_Top - (float)v.m_Bottom);
    }
}

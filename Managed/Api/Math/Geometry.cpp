#include "Managed/Api/Math/Geometry.h"

#include <stddef.h>

namespace MorvaEngine
{
    bool Rect::Contains(Vector2 point) const
    {
        return point.x >= m_XMin && point.x < m_Width + m_XMin && point.y >= m_YMin && point.y < m_Height + m_YMin;
    }

    // [SECTION] RectOffset
    namespace
    {
        using Getter = int32_t (*)(QuoraxObject*);
        using Setter = void (*)(QuoraxObject*, int32_t);
    }

    RectOffset::RectOffset()
    {
        Init();
    }

    RectOffset::RectOffset(Ref<System::Object> sourceStyle, System::IntPtr source)
    {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
        static_assert(offsetof(RectOffset, m_Ptr) == 16, "the engine reads the block pointer at 16");
#pragma GCC diagnostic pop
        m_SourceStyle = sourceStyle;
        m_Ptr = source.m_value;
    }

    void RectOffset::Init() { QUORAX_ICALL("MorvaEngine.RectOffset::Init()", void (*)(QuoraxObject*))(this); }
    void RectOffset::Cleanup() { QUORAX_ICALL("MorvaEngine.RectOffset::Cleanup()", void (*)(QuoraxObject*))(this); }

    int32_t RectOffset::get_left() { return QUORAX_ICALL("MorvaEngine.RectOffset::get_left()", Getter)(this); }
    void RectOffset::set_left(int32_t value) { QUORAX_ICALL("MorvaEngine.RectOffset::set_left(System.Int32)", Setter)(this, value); }
    int32_t RectOffset::get_right() { return QUORAX_ICALL("MorvaEngine.RectOffset::get_right()", Getter)(this); }
    void RectOffset::set_right(int32_t value) { QUORAX_ICALL("MorvaEngine.RectOffset::set_right(System.Int32)", Setter)(this, value); }
    int32_t RectOffset::get_top() { return QUORAX_ICALL("MorvaEngine.RectOffset::get_top()", Getter)(this); }
    void RectOffset::set_top(int32_t value) { QUORAX_ICALL("MorvaEngine.RectOffset::set_top(System.Int32)", Setter)(this, value); }
    int32_t RectOffset::get_bottom() { return QUORAX_ICALL("MorvaEngine.RectOffset::get_bottom()", Getter)(this); }
    void RectOffset::set_bottom(int32_t value) { QUORAX_ICALL("MorvaEngine.RectOffset::set_bottom(System.Int32)", Setter)(this, value); }
    int32_t RectOffset::get_horizontal() { return QUORAX_ICALL("MorvaEngine.RectOffset::get_horizontal()", Getter)(this); }
    int32_t RectOffset::get_vertical() { return QUORAX_ICALL("MorvaEngine.RectOffset::get_vertical()", Getter)(this); }

    void RectOffset::Finalize()
    {
        // The base finaliser runs also when the release fails; the failure then goes on.
        try
        {
            if (m_SourceStyle.Get() == nullptr)
                Cleanup();
        }
        catch (const QuoraxExceptionWrapper&)
        {
            System::Object::Finalize();
            throw;
        }
        System::Object::Finalize();
    }
}

QUORAX_REGISTER(MorvaEngine::Quaternion, MorvaEngine::kImage)
{
    QUORAX_FIELD(x);
    QUORAX_FIELD(y);
    QUORAX_FIELD(z);
    QUORAX_FIELD(w);
    QUORAX_CONSTRUCTOR(float, float, float, float);
}

QUORAX_REGISTER(MorvaEngine::Ray, MorvaEngine::kImage)
{
    QUORAX_FIELD(m_Origin, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Direction, QUORAX_PRIVATE);
}

QUORAX_REGISTER(MorvaEngine::Rect, MorvaEngine::kImage)
{
    QUORAX_FIELD(m_XMin, QUORAX_PRIVATE);
    QUORAX_FIELD(m_YMin, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Width, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Height, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR(float, float, float, float);
    QUORAX_METHOD(get_x);
    QUORAX_METHOD(set_x);
    QUORAX_METHOD(get_y);
    QUORAX_METHOD(set_y);
    QUORAX_METHOD(get_width);
    QUORAX_METHOD(set_width);
    QUORAX_METHOD(get_height);
    QUORAX_METHOD(set_height);
    QUORAX_METHOD(get_xMax);
    QUORAX_METHOD(get_yMax);
    QUORAX_METHOD(Contains);
}

QUORAX_REGISTER(MorvaEngine::LayerMask, MorvaEngine::kImage)
{
    QUORAX_FIELD(m_Mask, QUORAX_PRIVATE);
    QUORAX_OVERLOAD(op_Implicit, int32_t(MorvaEngine::LayerMask));
    QUORAX_OVERLOAD(op_Implicit, MorvaEngine::LayerMask(int32_t));
}

QUORAX_REGISTER(MorvaEngine::RectOffset, MorvaEngine::kImage)
{
    QUORAX_FIELD(m_Ptr, QUORAX_PRIVATE);
    QUORAX_FIELD(m_SourceStyle, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_CONSTRUCTOR(Ref<System::Object>, System::IntPtr);
    QUORAX_METHOD(get_left);
    QUORAX_METHOD(set_left);
    QUORAX_METHOD(get_right);
    QUORAX_METHOD(set_right);
    QUORAX_METHOD(get_top);
    QUORAX_METHOD(set_top);
    QUORAX_METHOD(get_bottom);
    QUORAX_METHOD(set_bottom);
    QUORAX_METHOD(get_horizontal);
    QUORAX_METHOD(get_vertical);
    QUORAX_METHOD(Init, QUORAX_PRIVATE);
    QUORAX_METHOD(Cleanup, QUORAX_PRIVATE);
}

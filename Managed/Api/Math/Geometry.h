#pragma once
// [SECTION] Small geometry value types the engine reads directly: MorvaEngine.Quaternion
// (x, y, z, w), MorvaEngine.Ray (origin, direction), MorvaEngine.Rect (x, y, width, height;
// compared exactly), MorvaEngine.LayerMask (a 32-bit mask), and MorvaEngine.RectOffset, four
// int32 margins kept in a native block and reached through the engine.

#include "Managed/Api/Math/Vector.h"

namespace MorvaEngine
{
    struct Quaternion
    {
        QUORAX_STRUCT(Quaternion, "MorvaEngine", "Quaternion")
        float x, y, z, w;

        Quaternion() = default;
        Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    };
    static_assert(sizeof(Quaternion) == 16);

    struct Ray
    {
        QUORAX_STRUCT(Ray, "MorvaEngine", "Ray")
        Vector3 m_Origin;
        Vector3 m_Direction;
    };
    static_assert(sizeof(Ray) == 24);

    struct Rect
    {
        QUORAX_STRUCT(Rect, "MorvaEngine", "Rect")
        float m_XMin, m_YMin, m_Width, m_Height;

        Rect() = default;
        Rect(float x, float y, float width, float height) : m_XMin(x), m_YMin(y), m_Width(width), m_Height(height) {}

        float get_x() const { return m_XMin; }
        void set_x(float value) { m_XMin = value; }
        float get_y() const { return m_YMin; }
        void set_y(float value) { m_YMin = value; }
        float get_width() const { return m_Width; }
        void set_width(float value) { m_Width = value; }
        float get_height() const { return m_Height; }
        void set_height(float value) { m_Height = value; }
        float get_xMax() const { return m_Width + m_XMin; }   // the right edge
        float get_yMax() const { return m_Height + m_YMin; }  // the bottom edge
        // x <= point.x < x + width and y <= point.y < y + height.
        bool Contains(Vector2 point) const;
    };
    static_assert(sizeof(Rect) == 16);

    struct LayerMask
    {
        QUORAX_STRUCT(LayerMask, "MorvaEngine", "LayerMask")
        int32_t m_Mask;

        static int32_t op_Implicit(LayerMask mask) { return mask.m_Mask; }
        static LayerMask op_Implicit(int32_t intVal)
        {
            LayerMask mask;
            mask.m_Mask = intVal;
            return mask;
        }
    };
    static_assert(sizeof(LayerMask) == 4);

    class RectOffset final : public System::Object
    {
        QUORAX_CLASS(RectOffset, "MorvaEngine", "RectOffset", System::Object)

    public:
        RectOffset();  // a new zeroed block of its own
        // A style's block: the style keeps it (and frees it); the offset only keeps the style alive.
        RectOffset(Ref<System::Object> sourceStyle, System::IntPtr source);

        int32_t get_left();
        void set_left(int32_t value);
        int32_t get_right();
        void set_right(int32_t value);
        int32_t get_top();
        void set_top(int32_t value);
        int32_t get_bottom();
        void set_bottom(int32_t value);
        int32_t get_horizontal();  // left + right
        int32_t get_vertical();    // top + bottom

        void* GetNativePtr() const { return m_Ptr; }

    protected:
        void Finalize() override;  // frees an own block

    private:
        void Init();
        void Cleanup();

        void* m_Ptr;                         // 16: left, right, top, bottom (int32 each)
        Ref<System::Object> m_SourceStyle;   // the owning style; null when the block is the offset's
    };
}

/*
 * Carries the out-of-line half of the geometry types and the tables that register them with the
 * runtime. Rotations are converted by the engine: a public method takes its arguments by value,
 * zeroes a local result and passes addresses to an INTERNAL_CALL function, which makes the engine
 * call. Rect and Plane are computed here from their own fields. RectOffset is a managed object
 * around a native block, so its accessors go to the engine with the object itself, and its
 * finaliser releases the block only when no source style is set.
 */
#include "Managed/Api/Math/Geometry.h"

#include <stddef.h>

#include "Managed/Api/ApiTexts.h"
#include "Managed/Api/Core/StringHelper.h"
#include "Managed/Api/Math/Mathf.h"

namespace MorvaEngine
{
    // [SECTION] Quaternion
    namespace
    {
        // Pi / 180 in single precision; Euler multiplies by it because the engine takes radians.
        constexpr float kDegreesToRadians = 0.017453292f;
        constexpr float kRadiansToDegrees = 57.29578f;
        // -0.0001 * 57.29578 and 360 plus that, in single precision.
        constexpr float kLowestAngle = -0.005729578f;
        constexpr float kHighestAngle = 359.99426f;

        // Adds or removes a single turn, so it suits angles already within about one turn: -90
        // becomes 270 and 359.999 becomes about -0.001, while -0.003 lies between the two limits
        // and stays. The small margin keeps rounding noise around zero from reading as almost 360.
        // A NaN fails both tests and comes back unchanged.
        float MakePositive(float angle)
        {
            if (angle < kLowestAngle)
                return angle + 360.0f;
            if (angle > kHighestAngle)
                return angle + -360.0f;
            return angle;
        }
    }

    Quaternion Quaternion::AngleAxis(float angle, Vector3 axis)
    {
        Quaternion value{};
        // The engine gets the addresses of this call's own copies, so the caller's axis is out of
        // its reach; the same holds for the other wrappers here.
        INTERNAL_CALL_AngleAxis(angle, axis, value);
        return value;
    }

    Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 upwards)
    {
        Quaternion value{};
        INTERNAL_CALL_LookRotation(forward, upwards, value);
        return value;
    }

    Quaternion Quaternion::Inverse(Quaternion rotation)
    {
        Quaternion value{};
        INTERNAL_CALL_Inverse(rotation, value);
        return value;
    }

    // For example, an angle of 90 goes to the engine as about 1.5708.
    Quaternion Quaternion::Euler(float x, float y, float z) { return Internal_FromEulerRad(Vector3(x, y, z) * kDegreesToRadians); }

    Quaternion Quaternion::Euler(Vector3 euler) { return Internal_FromEulerRad(euler * kDegreesToRadians); }

    // The scaling to degrees must come before the wrapping, since the limits in MakePositive are
    // in degrees. A rotation the engine reports as -1.5708 radians about an axis becomes -90, then
    // 270.
    Vector3 Quaternion::get_eulerAngles() const { return Internal_MakePositive(Internal_ToEulerRad(*this) * kRadiansToDegrees); }

    Vector3 Quaternion::Internal_MakePositive(Vector3 euler)
    {
        return Vector3(MakePositive(euler.x), MakePositive(euler.y), MakePositive(euler.z));
    }

    Vector3 Quaternion::Internal_ToEulerRad(Quaternion rotation)
    {
        Vector3 value{};
        INTERNAL_CALL_Internal_ToEulerRad(rotation, value);
        return value;
    }

    Quaternion Quaternion::Internal_FromEulerRad(Vector3 euler)
    {
        Quaternion value{};
        INTERNAL_CALL_Internal_FromEulerRad(euler, value);
        return value;
    }

    void Quaternion::INTERNAL_CALL_AngleAxis(float angle, Vector3& axis, Quaternion& value)
    {
        // The function pointer type has to match the parameter list spelled in the name: a float
        // goes by value, each reference as a pointer, and the result is written through the last
        // one. Changing one without the other would pass wrong arguments.
        QUORAX_ICALL("MorvaEngine.Quaternion::INTERNAL_CALL_AngleAxis(System.Single,MorvaEngine.Vector3&,MorvaEngine.Quaternion&)",
                     void (*)(float, Vector3*, Quaternion*))(angle, &axis, &value);
    }

    void Quaternion::INTERNAL_CALL_LookRotation(Vector3& forward, Vector3& upwards, Quaternion& value)
    {
        QUORAX_ICALL("MorvaEngine.Quaternion::INTERNAL_CALL_LookRotation(MorvaEngine.Vector3&,MorvaEngine.Vector3&,MorvaEngine.Quaternion&)",
                     void (*)(Vector3*, Vector3*, Quaternion*))(&forward, &upwards, &value);
    }

    void Quaternion::INTERNAL_CALL_Inverse(Quaternion& rotation, Quaternion& value)
    {
        QUORAX_ICALL("MorvaEngine.Quaternion::INTERNAL_CALL_Inverse(MorvaEngine.Quaternion&,MorvaEngine.Quaternion&)",
                     void (*)(Quaternion*, Quaternion*))(&rotation, &value);
    }

    void Quaternion::INTERNAL_CALL_Internal_ToEulerRad(Quaternion& rotation, Vector3& value)
    {
        QUORAX_ICALL("MorvaEngine.Quaternion::INTERNAL_CALL_Internal_ToEulerRad(MorvaEngine.Quaternion&,MorvaEngine.Vector3&)",
                     void (*)(Quaternion*, Vector3*))(&rotation, &value);
    }

    void Quaternion::INTERNAL_CALL_Internal_FromEulerRad(Vector3& euler, Quaternion& value)
    {
        QUORAX_ICALL("MorvaEngine.Quaternion::INTERNAL_CALL_Internal_FromEulerRad(MorvaEngine.Vector3&,MorvaEngine.Quaternion&)",
                     void (*)(Vector3*, Quaternion*))(&euler, &value);
    }

    bool Quaternion::Equals(Ref<System::Object> other) const
    {
        const Quaternion* q = detail::BoxedValue<Quaternion>(other);
        // A null pointer from BoxedValue means unequal. Equals compares component by component,
        // unlike ==, which accepts a dot product above 0.999999, so two nearly equal rotations can
        // be == and still not Equals.
        return q != nullptr && Equals(*q);
    }

    // Reads four floats in a row starting at x, which relies on x, y, z, w staying adjacent and in
    // this order.
    Ref<System::String> Quaternion::ToString() const { return detail::FormatFloats(ApiTexts::QuaternionFormat(), &x, 4); }

    // [SECTION] Ray
    Ref<System::String> Ray::ToString() const
    {
        Ref<Array<Ref<System::Object>>> args = Array<Ref<System::Object>>::New(2);
        args->at(0) = Box(m_Origin);
        args->at(1) = Box(m_Direction);
        return StringHelper::Format(ApiTexts::RayFormat(), args);
    }

    // [SECTION] Rect
    void Rect::set_xMin(float value)
    {
        // The width has to be set first, because get_xMax is derived from m_XMin. With x 2 and
        // width 5 the right edge is 7; moving the left edge to 3 gives width 4. In the other order
        // the edge would already read 8 and the width would stay 5.
        m_Width = get_xMax() - value;
        m_XMin = value;
    }

    void Rect::set_yMin(float value)
    {
        // Same order as in set_xMin: the top edge is read while m_YMin is still the old one. A
        // value above that edge leaves a negative height.
        m_Height = get_yMax() - value;
        m_YMin = value;
    }

    bool Rect::Contains(Vector2 point) const
    {
        // The lower edges count as inside and the upper ones do not, so of two rectangles side by
        // side only one contains a point on the shared edge. With a zero or negative width or
        // height no point is inside.
        return point.x >= m_XMin && point.x < get_xMax() && point.y >= m_YMin && point.y < get_yMax();
    }

    bool Rect::Overlaps(Rect other) const
    {
        // Assumes ordered edges. A rectangle with x 8 and width -6 covers 2 to 8, yet against one
        // from 3 to 7 the first test asks 2 > 3 and fails; allowInverse in the other overload is
        // for such input.
        return other.get_xMax() > m_XMin && other.m_XMin < get_xMax() && other.get_yMax() > m_YMin && other.m_YMin < get_yMax();
    }

    bool Rect::Overlaps(Rect other, bool allowInverse) const
    {
        Rect self = *this;
        if (allowInverse)
        {
            // Both are local copies, so the reordering does not reach the caller's rectangles.
            self = OrderMinMax(self);
            other = OrderMinMax(other);
        }
        return self.Overlaps(other);
    }

    Rect Rect::OrderMinMax(Rect rect)
    {
        // Each axis is put in order by itself, so a rectangle inverted only in width keeps its y
        // and height. Equal edges are left alone.
        if (rect.get_xMin() > rect.get_xMax())
        {
            // The old edge is saved because set_xMin overwrites it. With x 5 and width -3,
            // set_xMin(2) gives x 2 and width 0, then set_xMax(5) gives width 3.
            const float xMin = rect.get_xMin();
            rect.set_xMin(rect.get_xMax());
            rect.set_xMax(xMin);
        }
        if (rect.get_yMin() > rect.get_yMax())
        {
            const float yMin = rect.get_yMin();
            rect.set_yMin(rect.get_yMax());
            rect.set_yMax(yMin);
        }
        return rect;
    }

    bool Rect::Equals(Ref<System::Object> other) const
    {
        const Rect* r = detail::BoxedValue<Rect>(other);
        // Equals treats NaN as equal to NaN, so a rectangle holding one can equal its own boxed
        // copy while == on the same values is false.
        return r != nullptr && Equals(*r);
    }

    // Takes the four adjacent floats from m_XMin on: x, y, width, height.
    Ref<System::String> Rect::ToString() const { return detail::FormatFloats(ApiTexts::RectFormat(), &m_XMin, 4); }

    // [SECTION] Plane
    Plane::Plane(Vector3 inNormal, Vector3 inPoint)
    {
        m_Normal = Vector3::Normalize(inNormal);
        // Uses the normalised m_Normal, not inNormal, so the distance is in world units: normal
        // (0, 2, 0) through point (0, 3, 0) gives (0, 1, 0) and -3.
        m_Distance = -Vector3::Dot(m_Normal, inPoint);
    }

    // Solves Dot(normal, origin + direction * enter) + distance = 0 for enter. For the plane y = 3
    // (normal up, distance -3) and a ray from the origin straight up, vdot is 1, ndot is 0 and
    // enter is 3. The direction is unit length when the Ray came from its constructor, which makes
    // enter a distance.
    bool Plane::Raycast(Ray ray, float& enter) const
    {
        const float vdot = Vector3::Dot(ray.get_direction(), m_Normal);
        const float ndot = Vector3::Dot(ray.get_origin(), m_Normal);
        // Tested before the division, as vdot is the divisor. A ray lying in the plane also ends
        // here and counts as a miss.
        if (Mathf::Approximately(vdot, 0.0f))
        {
            enter = 0.0f;
            return false;
        }
        enter = (-ndot - m_Distance) / vdot;
        // Strictly positive: a ray that starts on the plane gets enter 0 and false.
        return enter > 0.0f;
    }

    // [SECTION] RectOffset
    namespace
    {
        using Getter = int32_t (*)(QuoraxObject*);
        using Setter = void (*)(QuoraxObject*, int32_t);
    }

    RectOffset::RectOffset()
    {
        // m_SourceStyle is not set on this path, and that is how Finalize knows the block is the
        // offset's own.
        Init();
    }

    RectOffset::RectOffset(Ref<System::Object> sourceStyle, System::IntPtr source)
    {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
        // Moving m_Ptr or adding a field in front of it stops the build here, before the engine
        // could read the wrong bytes. The warning is silenced because the class is not standard
        // layout.
        static_assert(offsetof(RectOffset, m_Ptr) == 16, "the engine reads the block pointer at 16");
#pragma GCC diagnostic pop
        // A non-null style also keeps Finalize from calling Cleanup on a borrowed block. With a
        // null style the offset would count as the owner and release the block.
        m_SourceStyle = sourceStyle;
        m_Ptr = source.m_value;
    }

    // Instance calls pass the object, not m_Ptr; the engine finds the block through the pointer
    // field inside it.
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

    Rect RectOffset::Remove(Rect rect)
    {
        Rect value{};
        // The engine call is static in form, so the offset itself goes along as the first
        // argument.
        INTERNAL_CALL_Remove(Ref<RectOffset>(this), rect, value);
        return value;
    }

    void RectOffset::INTERNAL_CALL_Remove(Ref<RectOffset> self, Rect& rect, Rect& value)
    {
        QUORAX_ICALL("MorvaEngine.RectOffset::INTERNAL_CALL_Remove(MorvaEngine.RectOffset,MorvaEngine.Rect&,MorvaEngine.Rect&)",
                     void (*)(QuoraxObject*, Rect*, Rect*))(self.GetObject(), &rect, &value);
    }

    Ref<System::String> RectOffset::ToString()
    {
        Ref<Array<Ref<System::Object>>> args = Array<Ref<System::Object>>::New(4);
        // Each value is a separate engine call, in the order the block stores them, so an offset
        // without a block raises from the first getter.
        args->at(0) = Box(get_left());
        args->at(1) = Box(get_right());
        args->at(2) = Box(get_top());
        args->at(3) = Box(get_bottom());
        return StringHelper::Format(ApiTexts::RectOffsetFormat(), args);
    }

    void RectOffset::Finalize()
    {
        // The base finaliser runs also when the release fails; the failure then goes on.
        try
        {
            // Only an own block is released; a style's block stays with the style.
            if (m_SourceStyle.Get() == nullptr)
                Cleanup();
        }
        catch (const QuoraxExceptionWrapper&)
        {
            // The base finaliser is called here because the rethrow skips the call at the end.
            // That last call stands outside the try, so a failure in it does not run the base a
            // second time.
            System::Object::Finalize();
            throw;
        }
        System::Object::Finalize();
    }
}

using MorvaEngine::Quaternion;
using MorvaEngine::Rect;
using MorvaEngine::Vector2;
using MorvaEngine::Vector3;

// Overloaded names are registered with their full signature, which selects the function meant; a
// plain name is enough where there is one candidate.
QUORAX_REGISTER(MorvaEngine::Quaternion, MorvaEngine::kImage)
{
    QUORAX_FIELD(x);
    QUORAX_FIELD(y);
    QUORAX_FIELD(z);
    QUORAX_FIELD(w);
    QUORAX_CONSTRUCTOR(float, float, float, float);
    QUORAX_METHOD(get_identity);
    QUORAX_METHOD(AngleAxis);
    QUORAX_METHOD(LookRotation);
    QUORAX_METHOD(Inverse);
    QUORAX_OVERLOAD(Euler, Quaternion(float, float, float));
    QUORAX_OVERLOAD(Euler, Quaternion(Vector3));
    QUORAX_METHOD(get_eulerAngles);
    QUORAX_OVERLOAD(op_Multiply, Quaternion(Quaternion, Quaternion));
    QUORAX_OVERLOAD(op_Multiply, Vector3(Quaternion, Vector3));
    QUORAX_METHOD(Dot);
    QUORAX_METHOD(op_Equality);
    QUORAX_METHOD(op_Inequality);
    QUORAX_METHOD(GetHashCode);
    // Only the boxed overload is registered; the typed Equals is left to C++ callers.
    QUORAX_OVERLOAD(Equals, bool(Ref<System::Object>));
    QUORAX_METHOD(ToString);
    QUORAX_METHOD(Internal_ToEulerRad, QUORAX_PRIVATE);
    QUORAX_METHOD(Internal_FromEulerRad, QUORAX_PRIVATE);
    QUORAX_METHOD(Internal_MakePositive, QUORAX_PRIVATE);
    // The engine call wrappers are public in the C++ struct but registered as private.
    QUORAX_METHOD(INTERNAL_CALL_AngleAxis, QUORAX_PRIVATE);
    QUORAX_METHOD(INTERNAL_CALL_LookRotation, QUORAX_PRIVATE);
    QUORAX_METHOD(INTERNAL_CALL_Inverse, QUORAX_PRIVATE);
    QUORAX_METHOD(INTERNAL_CALL_Internal_ToEulerRad, QUORAX_PRIVATE);
    QUORAX_METHOD(INTERNAL_CALL_Internal_FromEulerRad, QUORAX_PRIVATE);
}

QUORAX_REGISTER(MorvaEngine::Ray, MorvaEngine::kImage)
{
    QUORAX_FIELD(m_Origin, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Direction, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR(Vector3, Vector3);
    QUORAX_METHOD(get_origin);
    QUORAX_METHOD(get_direction);
    QUORAX_METHOD(GetPoint);
    QUORAX_METHOD(ToString);
}

QUORAX_REGISTER(MorvaEngine::Rect, MorvaEngine::kImage)
{
    // The stored fields are private to managed code, which goes through the accessors below; the
    // edges from get_xMax and get_yMax have no field of their own.
    QUORAX_FIELD(m_XMin, QUORAX_PRIVATE);
    QUORAX_FIELD(m_YMin, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Width, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Height, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR(float, float, float, float);
    QUORAX_CONSTRUCTOR(Vector2, Vector2);
    QUORAX_METHOD(get_x);
    QUORAX_METHOD(set_x);
    QUORAX_METHOD(get_y);
    QUORAX_METHOD(set_y);
    QUORAX_METHOD(get_width);
    QUORAX_METHOD(set_width);
    QUORAX_METHOD(get_height);
    QUORAX_METHOD(set_height);
    QUORAX_METHOD(get_xMin);
    QUORAX_METHOD(set_xMin);
    QUORAX_METHOD(get_yMin);
    QUORAX_METHOD(set_yMin);
    QUORAX_METHOD(get_xMax);
    QUORAX_METHOD(set_xMax);
    QUORAX_METHOD(get_yMax);
    QUORAX_METHOD(set_yMax);
    QUORAX_METHOD(get_position);
    QUORAX_METHOD(get_size);
    QUORAX_METHOD(get_min);
    QUORAX_METHOD(get_max);
    QUORAX_METHOD(get_center);
    QUORAX_OVERLOAD(Contains, bool(Vector2));
    QUORAX_OVERLOAD(Contains, bool(Vector3));
    QUORAX_OVERLOAD(Overlaps, bool(Rect));
    QUORAX_OVERLOAD(Overlaps, bool(Rect, bool));
    QUORAX_METHOD(op_Equality);
    QUORAX_METHOD(op_Inequality);
    QUORAX_METHOD(GetHashCode);
    QUORAX_OVERLOAD(Equals, bool(Ref<System::Object>));
    QUORAX_METHOD(ToString);
    // Registered as private, matching its C++ access; Overlaps with allowInverse is its caller.
    QUORAX_METHOD(OrderMinMax, QUORAX_PRIVATE);
}

QUORAX_REGISTER(MorvaEngine::Plane, MorvaEngine::kImage)
{
    QUORAX_FIELD(m_Normal, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Distance, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR(Vector3, Vector3);
    QUORAX_METHOD(get_normal);
    QUORAX_METHOD(get_distance);
    QUORAX_METHOD(Raycast);
}

QUORAX_REGISTER(MorvaEngine::LayerMask, MorvaEngine::kImage)
{
    QUORAX_FIELD(m_Mask, QUORAX_PRIVATE);
    // The two conversions share one name, so the signature tells mask to int from int to mask.
    QUORAX_OVERLOAD(op_Implicit, int32_t(MorvaEngine::LayerMask));
    QUORAX_OVERLOAD(op_Implicit, MorvaEngine::LayerMask(int32_t));
}

QUORAX_REGISTER(MorvaEngine::RectOffset, MorvaEngine::kImage)
{
    // A raw native address, unlike m_SourceStyle below, which is a managed reference.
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
    QUORAX_METHOD(Remove);
    QUORAX_METHOD(ToString);
    QUORAX_METHOD(Init, QUORAX_PRIVATE);
    QUORAX_METHOD(Cleanup, QUORAX_PRIVATE);
    QUORAX_METHOD(INTERNAL_CALL_Remove, QUORAX_PRIVATE);
}

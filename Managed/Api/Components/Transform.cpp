// MorvaEngine.Transform, its child enumerator, and MorvaEngine.RectTransform.
#include "Managed/Api/ApiTexts.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Logging/Debug.h"

namespace MorvaEngine
{
    namespace
    {
        constexpr float kDegreesToRadians = 0.017453292f;

        using Q = QuoraxObject*;
        using VectorCall = void (*)(Q, Vector3*);
        using RotationCall = void (*)(Q, Quaternion*);
        using PointCall = void (*)(Q, Vector3*, Vector3*);
        using Vector2Call = void (*)(Q, Vector2*);

        template<class T>
        Ref<T> Wrap(Q object)
        {
            return Ref<T>::FromObject(object);
        }
    }

    // [SECTION] Transform: the stored values
    Vector3 Transform::get_position()
    {
        Vector3 value{};
        INTERNAL_get_position(value);
        return value;
    }
    void Transform::set_position(Vector3 value) { INTERNAL_set_position(value); }
    Vector3 Transform::get_localPosition()
    {
        Vector3 value{};
        INTERNAL_get_localPosition(value);
        return value;
    }
    void Transform::set_localPosition(Vector3 value) { INTERNAL_set_localPosition(value); }
    Quaternion Transform::get_rotation()
    {
        Quaternion value{};
        INTERNAL_get_rotation(value);
        return value;
    }
    void Transform::set_rotation(Quaternion value) { INTERNAL_set_rotation(value); }
    Quaternion Transform::get_localRotation()
    {
        Quaternion value{};
        INTERNAL_get_localRotation(value);
        return value;
    }
    void Transform::set_localRotation(Quaternion value) { INTERNAL_set_localRotation(value); }
    Vector3 Transform::get_localScale()
    {
        Vector3 value{};
        INTERNAL_get_localScale(value);
        return value;
    }
    void Transform::set_localScale(Vector3 value) { INTERNAL_set_localScale(value); }
    Matrix4x4 Transform::get_worldToLocalMatrix()
    {
        Matrix4x4 value{};
        INTERNAL_get_worldToLocalMatrix(value);
        return value;
    }

    void Transform::INTERNAL_get_position(Vector3& value)
    {
        QUORAX_ICALL("MorvaEngine.Transform::INTERNAL_get_position(MorvaEngine.Vector3&)", VectorCall)(this, &value);
    }
    void Transform::INTERNAL_set_position(Vector3& value)
    {
        QUORAX_ICALL("MorvaEngine.Transform::INTERNAL_set_position(MorvaEngine.Vector3&)", VectorCall)(this, &value);
    }
    void Transform::INTERNAL_get_localPosition(Vector3& value)
    {
        QUORAX_ICALL("MorvaEngine.Transform::INTERNAL_get_localPosition(MorvaEngine.Vector3&)", VectorCall)(this, &value);
    }
    void Transform::INTERNAL_set_localPosition(Vector3& value)
    {
        QUORAX_ICALL("MorvaEngine.Transform::INTERNAL_set_localPosition(MorvaEngine.Vector3&)", VectorCall)(this, &value);
    }
    void Transform::INTERNAL_get_rotation(Quaternion& value)
    {
        QUORAX_ICALL("MorvaEngine.Transform::INTERNAL_get_rotation(MorvaEngine.Quaternion&)", RotationCall)(this, &value);
    }
    void Transform::INTERNAL_set_rotation(Quaternion& value)
    {
        QUORAX_ICALL("MorvaEngine.Transform::INTERNAL_set_rotation(MorvaEngine.Quaternion&)", RotationCall)(this, &value);
    }
    void Transform::INTERNAL_get_localRotation(Quaternion& value)
    {
        QUORAX_ICALL("MorvaEngine.Transform::INTERNAL_get_localRotation(MorvaEngine.Quaternion&)", RotationCall)(this, &value);
    }
    void Transform::INTERNAL_set_localRotation(Quaternion& value)
    {
        QUORAX_ICALL("MorvaEngine.Transform::INTERNAL_set_localRotation(MorvaEngine.Quaternion&)", RotationCall)(this, &value);
    }
    void Transform::INTERNAL_get_localScale(Vector3& value)
    {
        QUORAX_ICALL("MorvaEngine.Transform::INTERNAL_get_localScale(MorvaEngine.Vector3&)", VectorCall)(this, &value);
    }
    void Transform::INTERNAL_set_localScale(Vector3& value)
    {
        QUORAX_ICALL("MorvaEngine.Transform::INTERNAL_set_localScale(MorvaEngine.Vector3&)", VectorCall)(this, &value);
    }
    void Transform::INTERNAL_get_worldToLocalMatrix(Matrix4x4& value)
    {
        QUORAX_ICALL("MorvaEngine.Transform::INTERNAL_get_worldToLocalMatrix(MorvaEngine.Matrix4x4&)", void (*)(Q, Matrix4x4*))(this,
                                                                                                                              &value);
    }

    // [SECTION] Transform: Euler angles and directions
    Vector3 Transform::get_eulerAngles() { return get_rotation().get_eulerAngles(); }
    void Transform::set_eulerAngles(Vector3 value) { set_rotation(Quaternion::Euler(value)); }
    Vector3 Transform::get_localEulerAngles() { return get_localRotation().get_eulerAngles(); }
    void Transform::set_localEulerAngles(Vector3 value) { set_localRotation(Quaternion::Euler(value)); }
    Vector3 Transform::get_right() { return get_rotation() * Vector3::get_right(); }
    Vector3 Transform::get_up() { return get_rotation() * Vector3::get_up(); }
    Vector3 Transform::get_forward() { return get_rotation() * Vector3::get_forward(); }

    // [SECTION] Transform: the parent
    Ref<Transform> Transform::get_parent() { return get_parentInternal(); }

    void Transform::set_parent(Ref<Transform> value)
    {
        if (QuoraxGetClass() == ClassOf<RectTransform>())
            Debug::LogWarning(ApiTexts::RectTransformParentProperty(), Ref<Object>(this));
        set_parentInternal(value);
    }

    Ref<Transform> Transform::get_parentInternal()
    {
        return Wrap<Transform>(QUORAX_ICALL("MorvaEngine.Transform::get_parentInternal()", Q (*)(Q))(this));
    }

    void Transform::set_parentInternal(Ref<Transform> value)
    {
        QUORAX_ICALL("MorvaEngine.Transform::set_parentInternal(MorvaEngine.Transform)", void (*)(Q, Q))(this, value.GetObject());
    }

    void Transform::SetParent(Ref<Transform> parent) { SetParent(parent, true); }

    void Transform::SetParent(Ref<Transform> parent, bool worldPositionStays)
    {
        QUORAX_ICALL("MorvaEngine.Transform::SetParent(MorvaEngine.Transform,System.Boolean)", void (*)(Q, Q, int32_t))(
            this, parent.GetObject(), worldPositionStays ? 1 : 0);
    }

    // [SECTION] Transform: moving, turning, aiming
    void Transform::Translate(Vector3 translation) { Translate(translation, Space::Self); }

    void Transform::Translate(Vector3 translation, Space relativeTo)
    {
        const Vector3 position = get_position();
        if (relativeTo == Space::World)
            set_position(position + translation);
        else
            set_position(position + TransformDirection(translation));
    }

    void Transform::Translate(float x, float y, float z, Space relativeTo) { Translate(Vector3(x, y, z), relativeTo); }

    void Transform::Rotate(Vector3 eulerAngles) { Rotate(eulerAngles, Space::Self); }

    void Transform::Rotate(Vector3 eulerAngles, Space relativeTo)
    {
        const Quaternion turn = Quaternion::Euler(eulerAngles.x, eulerAngles.y, eulerAngles.z);
        if (relativeTo == Space::Self)
        {
            set_localRotation(get_localRotation() * turn);
            return;
        }
        // Three reads, in this order, as the managed expression makes them.
        const Quaternion current = get_rotation();
        const Quaternion inverse = Quaternion::Inverse(get_rotation());
        const Quaternion last = get_rotation();
        set_rotation(current * (inverse * turn * last));
    }

    void Transform::Rotate(float xAngle, float yAngle, float zAngle, Space relativeTo)
    {
        Rotate(Vector3(xAngle, yAngle, zAngle), relativeTo);
    }

    void Transform::RotateAround(Vector3 point, Vector3 axis, float angle)
    {
        const Vector3 position = get_position();
        const Quaternion q = Quaternion::AngleAxis(angle, axis);
        const Vector3 d = q * (position - point);
        set_position(point + d);
        RotateAroundInternal(axis, angle * kDegreesToRadians);
    }

    void Transform::RotateAroundInternal(Vector3 axis, float angle) { INTERNAL_CALL_RotateAroundInternal(Ref<Transform>(this), axis, angle); }

    void Transform::LookAt(Ref<Transform> target, Vector3 worldUp)
    {
        if (Object::op_Implicit(target))
            LookAt(target->get_position(), worldUp);
    }

    void Transform::LookAt(Vector3 worldPosition, Vector3 worldUp) { INTERNAL_CALL_LookAt(Ref<Transform>(this), worldPosition, worldUp); }

    void Transform::LookAt(Vector3 worldPosition)
    {
        Vector3 up = Vector3::get_up();
        INTERNAL_CALL_LookAt(Ref<Transform>(this), worldPosition, up);
    }

    Vector3 Transform::TransformDirection(Vector3 direction)
    {
        Vector3 value{};
        INTERNAL_CALL_TransformDirection(Ref<Transform>(this), direction, value);
        return value;
    }

    Vector3 Transform::TransformPoint(Vector3 position)
    {
        Vector3 value{};
        INTERNAL_CALL_TransformPoint(Ref<Transform>(this), position, value);
        return value;
    }

    Vector3 Transform::InverseTransformPoint(Vector3 position)
    {
        Vector3 value{};
        INTERNAL_CALL_InverseTransformPoint(Ref<Transform>(this), position, value);
        return value;
    }

    void Transform::INTERNAL_CALL_RotateAroundInternal(Ref<Transform> self, Vector3& axis, float angle)
    {
        QUORAX_ICALL("MorvaEngine.Transform::INTERNAL_CALL_RotateAroundInternal(MorvaEngine.Transform,MorvaEngine.Vector3&,System.Single)",
                     void (*)(Q, Vector3*, float))(self.GetObject(), &axis, angle);
    }

    void Transform::INTERNAL_CALL_LookAt(Ref<Transform> self, Vector3& worldPosition, Vector3& worldUp)
    {
        QUORAX_ICALL("MorvaEngine.Transform::INTERNAL_CALL_LookAt(MorvaEngine.Transform,MorvaEngine.Vector3&,MorvaEngine.Vector3&)",
                     PointCall)(self.GetObject(), &worldPosition, &worldUp);
    }

    void Transform::INTERNAL_CALL_TransformDirection(Ref<Transform> self, Vector3& direction, Vector3& value)
    {
        QUORAX_ICALL(
            "MorvaEngine.Transform::INTERNAL_CALL_TransformDirection(MorvaEngine.Transform,MorvaEngine.Vector3&,MorvaEngine.Vector3&)",
            PointCall)(self.GetObject(), &direction, &value);
    }

    void Transform::INTERNAL_CALL_TransformPoint(Ref<Transform> self, Vector3& position, Vector3& value)
    {
        QUORAX_ICALL("MorvaEngine.Transform::INTERNAL_CALL_TransformPoint(MorvaEngine.Transform,MorvaEngine.Vector3&,MorvaEngine.Vector3&)",
                     PointCall)(self.GetObject(), &position, &value);
    }

    void Transform::INTERNAL_CALL_InverseTransformPoint(Ref<Transform> self, Vector3& position, Vector3& value)
    {
        QUORAX_ICALL(
            "MorvaEngine.Transform::INTERNAL_CALL_InverseTransformPoint(MorvaEngine.Transform,MorvaEngine.Vector3&,MorvaEngine.Vector3&)",
            PointCall)(self.GetObject(), &position, &value);
    }

    // [SECTION] Transform: children and siblings
    int32_t Transform::get_childCount() { return QUORAX_ICALL("MorvaEngine.Transform::get_childCount()", int32_t (*)(Q))(this); }
    int32_t Transform::GetChildCount() { return QUORAX_ICALL("MorvaEngine.Transform::GetChildCount()", int32_t (*)(Q))(this); }

    Ref<Transform> Transform::GetChild(int32_t index)
    {
        return Wrap<Transform>(QUORAX_ICALL("MorvaEngine.Transform::GetChild(System.Int32)", Q (*)(Q, int32_t))(this, index));
    }

    void Transform::SetAsFirstSibling() { QUORAX_ICALL("MorvaEngine.Transform::SetAsFirstSibling()", void (*)(Q))(this); }
    void Transform::SetAsLastSibling() { QUORAX_ICALL("MorvaEngine.Transform::SetAsLastSibling()", void (*)(Q))(this); }

    void Transform::SetSiblingIndex(int32_t index)
    {
        QUORAX_ICALL("MorvaEngine.Transform::SetSiblingIndex(System.Int32)", void (*)(Q, int32_t))(this, index);
    }

    int32_t Transform::GetSiblingIndex() { return QUORAX_ICALL("MorvaEngine.Transform::GetSiblingIndex()", int32_t (*)(Q))(this); }

    Ref<Transform> Transform::Find(Ref<System::String> name)
    {
        return Wrap<Transform>(QUORAX_ICALL("MorvaEngine.Transform::Find(System.String)", Q (*)(Q, Q))(this, name.GetObject()));
    }

    bool Transform::IsChildOf(Ref<Transform> parent)
    {
        return QUORAX_ICALL("MorvaEngine.Transform::IsChildOf(MorvaEngine.Transform)", bool (*)(Q, Q))(this, parent.GetObject());
    }

    Ref<System::Collections::IEnumerator> Transform::GetEnumerator() { return New<Enumerator>(Ref<Transform>(this)); }

    Transform::Enumerator::Enumerator(Ref<Transform> outer_)
    {
        outer = outer_;
        currentIndex = -1;
    }

    bool Transform::Enumerator::MoveNext()
    {
        const int32_t childCount = outer->get_childCount();
        return ++currentIndex < childCount;
    }

    Ref<System::Object> Transform::Enumerator::get_Current() { return outer->GetChild(currentIndex); }

    // [SECTION] RectTransform: the stored values
    Rect RectTransform::get_rect()
    {
        Rect value{};
        INTERNAL_get_rect(value);
        return value;
    }

#define MORVA_RECT_VECTOR(Name)                                                                                              \
    Vector2 RectTransform::get_##Name()                                                                                      \
    {                                                                                                                        \
        Vector2 value{};                                                                                                     \
        INTERNAL_get_##Name(value);                                                                                          \
        return value;                                                                                                        \
    }                                                                                                                        \
    void RectTransform::set_##Name(Vector2 value) { INTERNAL_set_##Name(value); }                                            \
    void RectTransform::INTERNAL_get_##Name(Vector2& value)                                                                  \
    {                                                                                                                        \
        QUORAX_ICALL("MorvaEngine.RectTransform::INTERNAL_get_" #Name "(MorvaEngine.Vector2&)", Vector2Call)(this, &value); \
    }                                                                                                                        \
    void RectTransform::INTERNAL_set_##Name(Vector2& value)                                                                  \
    {                                                                                                                        \
        QUORAX_ICALL("MorvaEngine.RectTransform::INTERNAL_set_" #Name "(MorvaEngine.Vector2&)", Vector2Call)(this, &value); \
    }
    MORVA_RECT_VECTOR(anchorMin)
    MORVA_RECT_VECTOR(anchorMax)
    MORVA_RECT_VECTOR(anchoredPosition)
    MORVA_RECT_VECTOR(sizeDelta)
    MORVA_RECT_VECTOR(pivot)
#undef MORVA_RECT_VECTOR

    void RectTransform::INTERNAL_get_rect(Rect& value)
    {
        QUORAX_ICALL("MorvaEngine.RectTransform::INTERNAL_get_rect(MorvaEngine.Rect&)", void (*)(Q, Rect*))(this, &value);
    }

    // [SECTION] RectTransform: offsets
    Vector2 RectTransform::get_offsetMin()
    {
        const Vector2 position = get_anchoredPosition();
        const Vector2 size = get_sizeDelta();
        return position - Vector2::Scale(size, get_pivot());
    }

    void RectTransform::set_offsetMin(Vector2 value)
    {
        const Vector2 offset = value - get_offsetMin();
        set_sizeDelta(get_sizeDelta() - offset);
        const Vector2 position = get_anchoredPosition();
        set_anchoredPosition(position + Vector2::Scale(offset, Vector2::get_one() - get_pivot()));
    }

    Vector2 RectTransform::get_offsetMax()
    {
        const Vector2 position = get_anchoredPosition();
        const Vector2 size = get_sizeDelta();
        return position + Vector2::Scale(size, Vector2::get_one() - get_pivot());
    }

    void RectTransform::set_offsetMax(Vector2 value)
    {
        const Vector2 offset = value - get_offsetMax();
        set_sizeDelta(get_sizeDelta() + offset);
        const Vector2 position = get_anchoredPosition();
        set_anchoredPosition(position + Vector2::Scale(offset, get_pivot()));
    }

    // [SECTION] RectTransform: corners, edges and sizes
    void RectTransform::GetLocalCorners(Ref<Array<Vector3>> fourCornersArray)
    {
        if (fourCornersArray.Get() == nullptr || fourCornersArray->get_Length() < 4)
        {
            Debug::LogError(ApiTexts::LocalCornersArray());
            return;
        }
        const Rect r = get_rect();
        const float x0 = r.get_x(), y0 = r.get_y(), x1 = r.get_xMax(), y1 = r.get_yMax();
        fourCornersArray->at(0) = Vector3(x0, y0, 0.0f);
        fourCornersArray->at(1) = Vector3(x0, y1, 0.0f);
        fourCornersArray->at(2) = Vector3(x1, y1, 0.0f);
        fourCornersArray->at(3) = Vector3(x1, y0, 0.0f);
    }

    void RectTransform::GetWorldCorners(Ref<Array<Vector3>> fourCornersArray)
    {
        if (fourCornersArray.Get() == nullptr || fourCornersArray->get_Length() < 4)
        {
            Debug::LogError(ApiTexts::WorldCornersArray());
            return;
        }
        GetLocalCorners(fourCornersArray);
        for (int32_t i = 0; i < 4; ++i)
            fourCornersArray->at(i) = TransformPoint(fourCornersArray->at(i));
    }

    void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size)
    {
        const int32_t axis = edge == Edge::Top || edge == Edge::Bottom ? 1 : 0;
        const bool end = edge == Edge::Top || edge == Edge::Right;
        const float anchor = end ? 1.0f : 0.0f;

        Vector2 value = get_anchorMin();
        value.set_Item(axis, anchor);
        set_anchorMin(value);
        value = get_anchorMax();
        value.set_Item(axis, anchor);
        set_anchorMax(value);

        Vector2 delta = get_sizeDelta();
        delta.set_Item(axis, size);
        set_sizeDelta(delta);

        Vector2 position = get_anchoredPosition();
        const float pivot = get_pivot().get_Item(axis);
        position.set_Item(axis, end ? -inset - (1.0f - pivot) * size : inset + size * pivot);
        set_anchoredPosition(position);
    }

    void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size)
    {
        const int32_t i = (int32_t)axis;
        const Vector2 parentSize = GetParentSize();
        Vector2 delta = get_sizeDelta();
        const float anchorMax = get_anchorMax().get_Item(i);
        delta.set_Item(i, size - parentSize.get_Item(i) * (anchorMax - get_anchorMin().get_Item(i)));
        set_sizeDelta(delta);
    }

    Vector2 RectTransform::GetParentSize()
    {
        Ref<RectTransform> parent = As<RectTransform>(get_parent());
        if (!Object::op_Implicit(parent))
            return Vector2::get_zero();
        return parent->get_rect().get_size();
    }

    // [SECTION] RectTransform: the reapply notification
    void RectTransform::add_reapplyDrivenProperties(Ref<ReapplyHandler> value) { reapplyDrivenProperties.Add(value); }
    void RectTransform::remove_reapplyDrivenProperties(Ref<ReapplyHandler> value) { reapplyDrivenProperties.Remove(value); }

    void RectTransform::SendReapplyDrivenProperties(Ref<RectTransform> driven)
    {
        Ref<ReapplyHandler> handler = reapplyDrivenProperties.Get();
        if (handler.Get() != nullptr)
            handler->Invoke(driven);
    }
}

using namespace MorvaEngine;
using String = System::String;

QUORAX_REGISTER_TYPE(MorvaEngine::Space, MorvaEngine::kImage);

QUORAX_REGISTER(MorvaEngine::Transform, MorvaEngine::kImage)
{
    QUORAX_METHOD(get_position);
    QUORAX_METHOD(set_position);
    QUORAX_METHOD(get_localPosition);
    QUORAX_METHOD(set_localPosition);
    QUORAX_METHOD(get_rotation);
    QUORAX_METHOD(set_rotation);
    QUORAX_METHOD(get_localRotation);
    QUORAX_METHOD(set_localRotation);
    QUORAX_METHOD(get_eulerAngles);
    QUORAX_METHOD(set_eulerAngles);
    QUORAX_METHOD(get_localEulerAngles);
    QUORAX_METHOD(set_localEulerAngles);
    QUORAX_METHOD(get_right);
    QUORAX_METHOD(get_up);
    QUORAX_METHOD(get_forward);
    QUORAX_METHOD(get_localScale);
    QUORAX_METHOD(set_localScale);
    QUORAX_METHOD(get_parent);
    QUORAX_METHOD(set_parent);
    QUORAX_OVERLOAD(SetParent, void(Ref<Transform>));
    QUORAX_OVERLOAD(SetParent, void(Ref<Transform>, bool));
    QUORAX_METHOD(get_worldToLocalMatrix);
    QUORAX_OVERLOAD(Translate, void(Vector3));
    QUORAX_OVERLOAD(Translate, void(Vector3, Space));
    QUORAX_OVERLOAD(Translate, void(float, float, float, Space));
    QUORAX_OVERLOAD(Rotate, void(Vector3));
    QUORAX_OVERLOAD(Rotate, void(Vector3, Space));
    QUORAX_OVERLOAD(Rotate, void(float, float, float, Space));
    QUORAX_METHOD(RotateAround);
    QUORAX_OVERLOAD(LookAt, void(Ref<Transform>, Vector3));
    QUORAX_OVERLOAD(LookAt, void(Vector3, Vector3));
    QUORAX_OVERLOAD(LookAt, void(Vector3));
    QUORAX_METHOD(TransformDirection);
    QUORAX_METHOD(TransformPoint);
    QUORAX_METHOD(InverseTransformPoint);
    QUORAX_METHOD(get_childCount);
    QUORAX_METHOD(GetChildCount);
    QUORAX_METHOD(GetChild);
    QUORAX_METHOD(SetAsFirstSibling);
    QUORAX_METHOD(SetAsLastSibling);
    QUORAX_METHOD(SetSiblingIndex);
    QUORAX_METHOD(GetSiblingIndex);
    QUORAX_METHOD(Find);
    QUORAX_METHOD(IsChildOf);
    QUORAX_METHOD(GetEnumerator);
    QUORAX_METHOD(get_parentInternal, QUORAX_PRIVATE);
    QUORAX_METHOD(set_parentInternal, QUORAX_PRIVATE);
    QUORAX_METHOD(RotateAroundInternal, QUORAX_PRIVATE);
    QUORAX_METHOD(INTERNAL_get_position, QUORAX_PRIVATE);
    QUORAX_METHOD(INTERNAL_set_position, QUORAX_PRIVATE);
    QUORAX_METHOD(INTERNAL_get_localPosition, QUORAX_PRIVATE);
    QUORAX_METHOD(INTERNAL_set_localPosition, QUORAX_PRIVATE);
    QUORAX_METHOD(INTERNAL_get_rotation, QUORAX_PRIVATE);
    QUORAX_METHOD(INTERNAL_set_rotation, QUORAX_PRIVATE);
    QUORAX_METHOD(INTERNAL_get_localRotation, QUORAX_PRIVATE);
    QUORAX_METHOD(INTERNAL_set_localRotation, QUORAX_PRIVATE);
    QUORAX_METHOD(INTERNAL_get_localScale, QUORAX_PRIVATE);
    QUORAX_METHOD(INTERNAL_set_localScale, QUORAX_PRIVATE);
    QUORAX_METHOD(INTERNAL_get_worldToLocalMatrix, QUORAX_PRIVATE);
    QUORAX_METHOD(INTERNAL_CALL_RotateAroundInternal, QUORAX_PRIVATE);
    QUORAX_METHOD(INTERNAL_CALL_LookAt, QUORAX_PRIVATE);
    QUORAX_METHOD(INTERNAL_CALL_TransformDirection, QUORAX_PRIVATE);
    QUORAX_METHOD(INTERNAL_CALL_TransformPoint, QUORAX_PRIVATE);
    QUORAX_METHOD(INTERNAL_CALL_InverseTransformPoint, QUORAX_PRIVATE);
    QUORAX_NESTED(MorvaEngine::Transform::Enumerator);
}

QUORAX_REGISTER(MorvaEngine::Transform::Enumerator, MorvaEngine::kImage)
{
    QUORAX_FIELD(outer, QUORAX_PRIVATE);
    QUORAX_FIELD(currentIndex, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR(Ref<Transform>);
    QUORAX_METHOD(MoveNext);
    QUORAX_METHOD(get_Current);
    QUORAX_METHOD(Reset);
}

QUORAX_REGISTER_TYPE(MorvaEngine::RectTransform::Edge, MorvaEngine::kImage);
QUORAX_REGISTER_TYPE(MorvaEngine::RectTransform::Axis, MorvaEngine::kImage);

QUORAX_REGISTER(MorvaEngine::RectTransform::ReapplyHandler, MorvaEngine::kImage)
{
    QUORAX_METHOD(Invoke);
}

QUORAX_REGISTER(MorvaEngine::RectTransform, MorvaEngine::kImage)
{
    QUORAX_FIELD(reapplyDrivenProperties, QUORAX_PRIVATE);
    QUORAX_METHOD(get_rect);
    QUORAX_METHOD(get_anchorMin);
    QUORAX_METHOD(set_anchorMin);
    QUORAX_METHOD(get_anchorMax);
    QUORAX_METHOD(set_anchorMax);
    QUORAX_METHOD(get_anchoredPosition);
    QUORAX_METHOD(set_anchoredPosition);
    QUORAX_METHOD(get_sizeDelta);
    QUORAX_METHOD(set_sizeDelta);
    QUORAX_METHOD(get_pivot);
    QUORAX_METHOD(set_pivot);
    QUORAX_METHOD(get_offsetMin);
    QUORAX_METHOD(set_offsetMin);
    QUORAX_METHOD(get_offsetMax);
    QUORAX_METHOD(set_offsetMax);
    QUORAX_METHOD(GetLocalCorners);
    QUORAX_METHOD(GetWorldCorners);
    QUORAX_METHOD(SetInsetAndSizeFromParentEdge);
    QUORAX_METHOD(SetSizeWithCurrentAnchors);
    QUORAX_METHOD(add_reapplyDrivenProperties);
    QUORAX_METHOD(remove_reapplyDrivenProperties);
    QUORAX_METHOD(SendReapplyDrivenProperties);
    QUORAX_METHOD(GetParentSize, QUORAX_PRIVATE);
    QUORAX_METHOD(INTERNAL_get_rect, QUORAX_PRIVATE);
    QUORAX_METHOD(INTERNAL_get_anchorMin, QUORAX_PRIVATE);
    QUORAX_METHOD(INTERNAL_set_anchorMin, QUORAX_PRIVATE);
    QUORAX_METHOD(INTERNAL_get_anchorMax, QUORAX_PRIVATE);
    QUORAX_METHOD(INTERNAL_set_anchorMax, QUORAX_PRIVATE);
    QUORAX_METHOD(INTERNAL_get_anchoredPosition, QUORAX_PRIVATE);
    QUORAX_METHOD(INTERNAL_set_anchoredPosition, QUORAX_PRIVATE);
    QUORAX_METHOD(INTERNAL_get_sizeDelta, QUORAX_PRIVATE);
    QUORAX_METHOD(INTERNAL_set_sizeDelta, QUORAX_PRIVATE);
    QUORAX_METHOD(INTERNAL_get_pivot, QUORAX_PRIVATE);
    QUORAX_METHOD(INTERNAL_set_pivot, QUORAX_PRIVATE);
    QUORAX_NESTED(MorvaEngine::RectTransform::Edge);
    QUORAX_NESTED(MorvaEngine::RectTransform::Axis);
    QUORAX_NESTED(MorvaEngine::RectTransform::ReapplyHandler);
}

#include "Runtime/Objects/Transform/RectTransform.h"

#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Transform/TransformChangeDispatch.h"

namespace UI
{
RectTransform::RectTransform(MemLabelIdentifier label, CreationMode mode)
    : Transform(label, mode), m_Rect(0.0f, 0.0f, 0.0f, 0.0f), m_AnchorMin(0.5f, 0.5f), m_AnchorMax(0.5f, 0.5f),
      m_AnchoredPosition(0.0f, 0.0f), m_SizeDelta(100.0f, 100.0f), m_Pivot(0.5f, 0.5f), m_RectDirty(true)
{
}

Rectf RectTransform::GetRectInParentSpace()
{
    Rectf parent(0.0f, 0.0f, 0.0f, 0.0f);
    Transform* father = GetParent();
    if (father != nullptr && father->GetTypeRecord() == TypeOf<RectTransform>())
    {
        RectTransform* rectFather = static_cast<RectTransform*>(father);
        if (rectFather->m_RectDirty)
            rectFather->UpdateRect(false);
        parent = rectFather->m_Rect;
    }
    const float minX = parent.x + parent.width * m_AnchorMin.x;
    const float maxX = parent.x + parent.width * m_AnchorMax.x;
    const float minY = parent.y + parent.height * m_AnchorMin.y;
    const float maxY = parent.y + parent.height * m_AnchorMax.y;
    return Rectf(minX + m_AnchoredPosition.x - m_SizeDelta.x * m_Pivot.x,
                 minY + m_AnchoredPosition.y - m_SizeDelta.y * m_Pivot.y,
                 maxX - minX + m_SizeDelta.x,
                 maxY - minY + m_SizeDelta.y);
}

int RectTransform::UpdateLocalPositionAndRect()
{
    const Rectf inParent = GetRectInParentSpace();
    const Vector3f local = GetLocalPosition();
    const Vector3f implied(inParent.x + inParent.width * m_Pivot.x, inParent.y + inParent.height * m_Pivot.y, local.z);
    int bits = 0;
    if (implied != local)
    {
        SetLocalPositionDeferred(implied);
        bits |= 1;
    }
    const Rectf own(-inParent.width * m_Pivot.x, -inParent.height * m_Pivot.y, inParent.width, inParent.height);
    if (own != m_Rect)
    {
        m_Rect = own;
        bits |= 2;
    }
    m_RectDirty = false;
    return bits;
}

void RectTransform::UpdateRect(bool notify)
{
    const int bits = UpdateLocalPositionAndRect();
    if ((bits & 1) != 0 && notify)
    {
        const TransformHierarchyHandle handle = GetHierarchyHandle();
        if (handle.hierarchy != nullptr)
        {
            TransformHierarchy::SendTransformChanged(*handle.hierarchy, handle.index, kAwakeOrRectUpdate | kPositionChanged);
            if (TransformChangeDispatch* dispatch = GetTransformChangeDispatch())
                dispatch->QueueHierarchy(*handle.hierarchy);
        }
    }
    if ((bits & 2) == 0)
        return;
    for (int i = 0; i < GetChildrenCount(); ++i)
    {
        Transform& child = GetChild(i);
        if (child.GetTypeRecord() == TypeOf<RectTransform>())
            static_cast<RectTransform&>(child).UpdateRect(notify);
    }
    if (notify)
    {
        if (GameObject* gameObject = GetGameObjectPtr())
            gameObject->SendMessageToComponents(EngineMessages::OnRectTransformDimensionsChange);
    }
}

void RectTransform::GetWorldPositionAndSize(Vector3f& worldPosition, Vector2f& size)
{
    if (m_RectDirty)
        UpdateRect(false);
    worldPosition = GetPosition();
    size = Vector2f(m_Rect.width, m_Rect.height);
}

void RectTransform::RestoreWorldPositionAndSize(const Vector3f& worldPosition, const Vector2f& size, bool notify)
{
    const Rectf inParent = GetRectInParentSpace();
    m_SizeDelta.x += size.x - inParent.width;
    m_SizeDelta.y += size.y - inParent.height;
    UpdateLocalPositionAndRect();
    const Vector3f current = GetPosition();
    const Transform* space = GetParent() != nullptr ? GetParent() : this;
    const Matrix4x4f worldToLocal = space->GetWorldToLocalMatrix();
    const Vector3f d = worldPosition - current;
    m_AnchoredPosition.x += worldToLocal.Get(0, 0) * d.x + worldToLocal.Get(0, 1) * d.y + worldToLocal.Get(0, 2) * d.z;
    m_AnchoredPosition.y += worldToLocal.Get(1, 0) * d.x + worldToLocal.Get(1, 1) * d.y + worldToLocal.Get(1, 2) * d.z;
    UpdateRect(notify);
}
}  // namespace UI

/*
 * Keeps a rectangle placed by anchors in agreement with the local position held in the transform
 * hierarchy. Data flows two ways: a changed layout value becomes a local x, y and a cached own
 * rect, and a local position moved from elsewhere becomes an anchored position. The first way runs
 * through UpdateRect, which sends the messages and walks down to child rect transforms. The flag
 * kAwakeOrRectUpdate on its position message keeps one way from setting off the other. A dirty
 * mark makes the next read of the rect recompute it.
 */
#include "Runtime/Objects/Transform/RectTransform.h"

#include <string.h>

#include "Runtime/Core/Managers/ScriptingHooks.h"
#include "Runtime/Core/Objects/GenericPropertyBinding.h"
#include "Runtime/Core/Startup/IAnimation.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Objects/Serialize/RenamedFields.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Transform/TransformChangeDispatch.h"

MORVA_ATTACH_CLASS_WITH_HOOKS(UI::RectTransform, 224, &UI::RectTransform::InitializeClass, nullptr,
                              &UI::RectTransform::CleanupClass);

// [SECTION] Comparison
namespace
{
    const int64_t kMaxUnitsInTheLastPlace = 10;

    // For floats of the same sign the bit patterns are ordered like the magnitudes, so their
    // difference counts representable steps. The tolerance grows with the value: ten steps are
    // about 0.0000012 just above 1.0 and about 0.000076 at 100.0.
    bool CompareApproximatelyFloat(float a, float b)
    {
        int32_t ia;
        int32_t ib;
        memcpy(&ia, &a, sizeof(ia));
        memcpy(&ib, &b, sizeof(ib));
        if ((ia < 0) != (ib < 0))
            return a == b;
        const int64_t distance = (int64_t)ia - (int64_t)ib;
        return distance <= kMaxUnitsInTheLastPlace && distance >= -kMaxUnitsInTheLastPlace;
    }

    // Awake modes that leave the rect for a later update: loaded, created from code,
    // activation.
    const int kAwakeModesWithoutRectUpdate = 0x1 | 0x4 | 0x8;

    void OnTransformChangedMessage(Object* receiver, int, MessageData& data)
    {
        static_cast<UI::RectTransform*>(receiver)->OnTransformChanged(data.GetData<int>());
    }

    enum : int { kRectTransformBinding = 28 };  // the custom binding kind of rect transform curves

    GenericPropertyBinding* s_PropertyBinding = nullptr;

    float GetLocalZ(Object* target, const BoundCurve&)
    {
        return static_cast<UI::RectTransform*>(target)->GetLocalPosition().z;
    }

    // The hierarchy entry is written without messages, then the awake does the follow-up. Mode 16
    // shares no bit with the modes that skip the rect update, so the rect is recomputed, and it is
    // not 0, for which Transform's awake would reload the entry from the serialized fields.
    void SetLocalZ(Object* target, float z)
    {
        UI::RectTransform* rect = static_cast<UI::RectTransform*>(target);
        Vector3f position = rect->GetLocalPosition();
        if (position.z == z)
            return;
        position.z = z;
        rect->SetLocalPositionRotationAndScaleSilently(position, rect->GetLocalRotation(), rect->GetLocalScale());
        rect->AwakeAfterLoad(16);
    }

    bool IsRectTransform(const Transform& transform)
    {
        return transform.GetTypeRecord() == ::TypeOf<UI::RectTransform>();
    }
}

bool CompareApproximatelyVector2(const Vector2f& a, const Vector2f& b)
{
    return CompareApproximatelyFloat(a.x, b.x) && CompareApproximatelyFloat(a.y, b.y);
}

namespace UI
{
// [SECTION] Construction and class hooks
RectTransform::RectTransform(MemLabelIdentifier label, CreationMode mode)
    : Transform(label, mode), m_Rect(0.0f, 0.0f, 0.0f, 0.0f), m_AnchorMin(0.5f, 0.5f), m_AnchorMax(0.5f, 0.5f),
      m_AnchoredPosition(0.0f, 0.0f), m_SizeDelta(100.0f, 100.0f), m_Pivot(0.5f, 0.5f), m_RectDirty(true)
{
}

void RectTransform::InitializeClass()
{
    RegisterRenamedField("RectTransform", "m_Position", "m_AnchoredPosition");
    GetMessageHandler().RegisterMessageCallback(*::TypeOf<RectTransform>(), EngineMessages::OnTransformChanged,
                                                &OnTransformChangedMessage, ::TypeOf<int>());
    // The binding is entered through the animation module's interface, which comes with
    // that module; it is made only when the module is there.
    IAnimation* animation = GetIAnimation();
    if (animation == nullptr)
        return;
    // The binding is kept across calls, so a second initialization registers the same object. It
    // is owned here and has to live until CleanupClass, because the animation module is given a
    // reference to it.
    if (s_PropertyBinding == nullptr)
        s_PropertyBinding = CreatePropertyBinding();
    animation->RegisterBinding(*::TypeOf<UI::RectTransform>(), kRectTransformBinding, *s_PropertyBinding);
}

void RectTransform::CleanupClass()
{
    delete s_PropertyBinding;
    s_PropertyBinding = nullptr;
}

GenericPropertyBinding* RectTransform::CreatePropertyBinding()
{
    GenericPropertyBinding* binding = new GenericPropertyBinding();
    binding->RegisterProperty("m_LocalPosition.z", ::TypeOf<float>(), &GetLocalZ, &SetLocalZ);
    return binding;
}

// [SECTION] Transfers
template<class TransferFunction>
void RectTransform::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_AnchorMin, "m_AnchorMin");
    transfer.Transfer(m_AnchorMax, "m_AnchorMax");
    transfer.Transfer(m_AnchoredPosition, "m_AnchoredPosition");
    transfer.Transfer(m_SizeDelta, "m_SizeDelta");
    transfer.Transfer(m_Pivot, "m_Pivot");
}

MORVA_IMPLEMENT_TRANSFERS(RectTransform)

// [SECTION] Object overrides
void RectTransform::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    // Runs after the base awake, which builds a missing hierarchy that the local position is read
    // from. In mode 0 the base has just loaded the serialized position, and the anchors then
    // decide x and y anew.
    if ((mode & kAwakeModesWithoutRectUpdate) == 0)
        UpdateRect(true);
    ReapplyDrivenProperties();
}

void RectTransform::Reset()
{
    Super::Reset();
    m_AnchorMin = Vector2f(0.5f, 0.5f);
    m_AnchorMax = Vector2f(0.5f, 0.5f);
    m_AnchoredPosition = Vector2f(0.0f, 0.0f);
    m_SizeDelta = Vector2f(100.0f, 100.0f);
    m_Pivot = Vector2f(0.5f, 0.5f);
    m_RectDirty = true;
}

namespace
{
    RectTransform::SpriteResetHook s_SpriteResetHook = nullptr;
}

void RectTransform::SetSpriteResetHook(SpriteResetHook hook)
{
    s_SpriteResetHook = hook;
}

void RectTransform::ResetToContext()
{
    if (s_SpriteResetHook != nullptr)
        s_SpriteResetHook(*this);
}

void RectTransform::Deactivate(DeactivateOperation operation)
{
    if (operation == kDeactivateWillDestroyComponent)
        SendMessageToHierarchy(EngineMessages::OnRectTransformRemoved);
    ReapplyDrivenProperties();
}

void RectTransform::ResetRectDefaults()
{
    m_AnchorMin = Vector2f(0.5f, 0.5f);
    m_AnchorMax = Vector2f(0.5f, 0.5f);
    m_SizeDelta = Vector2f(100.0f, 100.0f);
    m_Pivot = Vector2f(0.5f, 0.5f);
    m_RectDirty = true;
    // Comes last, so that what the hook writes replaces the defaults above.
    ResetToContext();
}

// [SECTION] Layout
void RectTransform::SetLayoutValue(Vector2f& field, const Vector2f& value)
{
    // The test is against the stored value, which stays when the call is ignored. A caller that
    // adds less than the tolerance to the getter's result on each call therefore never moves the
    // field.
    if (CompareApproximatelyVector2(field, value))
        return;
    field = value;
    UpdateRect(true);
}

void RectTransform::SetAnchorMin(const Vector2f& value)
{
    SetLayoutValue(m_AnchorMin, value);
}

void RectTransform::SetAnchorMax(const Vector2f& value)
{
    SetLayoutValue(m_AnchorMax, value);
}

void RectTransform::SetAnchoredPosition(const Vector2f& value)
{
    SetLayoutValue(m_AnchoredPosition, value);
}

void RectTransform::SetSizeDelta(const Vector2f& value)
{
    SetLayoutValue(m_SizeDelta, value);
}

void RectTransform::SetPivot(const Vector2f& value)
{
    SetLayoutValue(m_Pivot, value);
}

// [SECTION] Rect updates
Rectf RectTransform::GetRect()
{
    // Reading a dirty rect has effects: the update also writes the local position and may descend
    // into child rect transforms, but sends no messages.
    if (m_RectDirty)
        UpdateRect(false);
    return m_Rect;
}

Rectf RectTransform::GetRectInParentSpace()
{
    Rectf parent(0.0f, 0.0f, 0.0f, 0.0f);
    Transform* father = GetParent();
    if (father != nullptr && IsRectTransform(*father))
        parent = static_cast<RectTransform*>(father)->GetRect();
    // Example for x: a father's rect with x -100 and width 200, both anchors 0.5, anchored
    // position 10, size delta 100, pivot 0.5. Both anchors land on 0, so the result is x = 0 + 10
    // - 50 = -40 and width = 0 + 100.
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
    // The pivot point of the rectangle is the local position; z is carried over because the layout
    // has no say in it. With x -40, width 100 and pivot 0.5 the local x is 10 and the own rect
    // starts at -50.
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
    // Children are placed inside the own rect, which does not contain the local position. A mere
    // move therefore leaves their layout as it was, and the walk and the dimensions message are
    // skipped.
    if ((bits & 2) == 0)
        return;
    // Indexed: a child's update may reach scripts.
    for (int i = 0; i < GetChildrenCount(); ++i)
    {
        Transform& child = GetChild(i);
        if (IsRectTransform(child))
            static_cast<RectTransform&>(child).UpdateRect(notify);
    }
    if (notify)
    {
        if (GameObject* gameObject = GetGameObjectPtr())
            gameObject->SendMessageToComponents(EngineMessages::OnRectTransformDimensionsChange);
    }
}

void RectTransform::OnTransformChanged(int flags)
{
    if ((flags & kParentChanged) != 0)
    {
        // The anchored position is kept under the new father; the local position gives way.
        UpdateRect(true);
        return;
    }
    // Passes only a position change that carries neither of the other two flags. Without this the
    // position message from UpdateRect would come back as a move.
    if ((flags & (kAwakeOrRectUpdate | kSiblingOrderChanged | kPositionChanged)) != kPositionChanged)
        return;
    const Vector3f local = GetLocalPosition();
    const Rectf inParent = GetRectInParentSpace();
    const float impliedX = inParent.x + inParent.width * m_Pivot.x;
    const float impliedY = inParent.y + inParent.height * m_Pivot.y;
    // Example: the anchored position is 10 and implies local x -90. A move to -75 gives -75 + 10 +
    // 90 = 25, so the anchored position grows by the same 15 as the local one.
    const Vector2f moved(local.x + m_AnchoredPosition.x - impliedX, local.y + m_AnchoredPosition.y - impliedY);
    if ((flags & kRectAnchoredPositionPassThrough) != 0)
        m_AnchoredPosition = moved;
    else
        SetAnchoredPosition(moved);
}

void RectTransform::GetWorldPositionAndSize(Vector3f& worldPosition, Vector2f& size)
{
    // Must precede GetPosition: recomputing a dirty rect can change the local position and with it
    // the world position.
    const Rectf rect = GetRect();
    worldPosition = GetPosition();
    size = Vector2f(rect.width, rect.height);
}

void RectTransform::RestoreWorldPositionAndSize(const Vector3f& worldPosition, const Vector2f& size, bool notify)
{
    const Rectf inParent = GetRectInParentSpace();
    // The width is the anchor span plus the size delta, so adding the shortfall gives the wanted
    // size. With a span of 300, a delta of -20 and a wanted width of 180, the delta becomes -20 +
    // 180 - 280 = -120.
    m_SizeDelta.x += size.x - inParent.width;
    m_SizeDelta.y += size.y - inParent.height;
    // The new size shifts the pivot's place, so the position is written first and the remaining
    // world offset measured from it.
    UpdateLocalPositionAndRect();
    const Vector3f current = GetPosition();
    const Transform* space = GetParent() != nullptr ? GetParent() : this;
    const Matrix4x4f worldToLocal = space->GetWorldToLocalMatrix();
    // A difference of two points is a direction, so only the upper 3x3 part of the matrix applies
    // and the translation column is left out.
    const Vector3f d = worldPosition - current;
    m_AnchoredPosition.x += worldToLocal.Get(0, 0) * d.x + worldToLocal.Get(0, 1) * d.y + worldToLocal.Get(0, 2) * d.z;
    m_AnchoredPosition.y += worldToLocal.Get(1, 0) * d.x + worldToLocal.Get(1, 1) * d.y + worldToLocal.Get(1, 2) * d.z;
    UpdateRect(notify);
}

// [SECTION] Driving
void RectTransform::ReapplyDrivenProperties()
{
    // The managed UI re-applies what it drives through its rect transform object; without
    // the scripting manager (game-manager slot 5) there is nothing to ask.
    if (GetGameManagerIfExists(kManagedManagerSlot) == nullptr)
        return;
    GetScriptingHooks().SendReapplyDrivenProperties(this);
}
}  // namespace UI

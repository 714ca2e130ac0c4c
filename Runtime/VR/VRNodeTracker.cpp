/*
 * Keeps a name-keyed map of the poses a provider reports, uses it to move camera Transforms and
 * answer pose queries, and passes controller state on to the input manager. UpdateNodes refills
 * the map and drops entries that were not reported; the queries then combine a node's pose with
 * the origin saved when a Transform was first tracked. m_LeftEye and m_RightEye point into the
 * map, so clearing it must be followed by recreating both entries, as ResetNodes does.
 */
#include "Runtime/VR/VRNodeTracker.h"

#include <math.h>
#include <string.h>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Managers/InputManager.h"
#include "Runtime/Core/Managers/JoystickRegistry.h"
#include "Runtime/Core/Managers/KeyNames.h"
#include "Runtime/Core/Math/QuaternionOps.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"

// These strings are exact map keys, so a provider's pose reaches an eye entry only when it reports
// the same spelling.
const char* const kVRNodeLeftEye = "HMD1_LeftEye";
const char* const kVRNodeRightEye = "HMD1_RightEye";
const char* const kVRNodeCenterEye = "HMD1_CenterEye";

const char* GetVRNodeNameForEye(int eye)
{
    switch (eye)
    {
        case 0: return kVRNodeLeftEye;
        case 1: return kVRNodeRightEye;
        case 2:
        case 3: return kVRNodeCenterEye;
        case 4: return "HMD1_LeftHand";
        case 5: return "HMD1_Righthand";
        default: return "";
    }
}

namespace
{
    Vector3f Rotate(const Quaternionf& q, const Vector3f& v)
    {
        // Computes q * v * q^-1 with v as a quaternion whose w is 0. The conjugate equals the
        // inverse only for a unit quaternion, so q must be normalized or the result is scaled too.
        const Quaternionf r = q * Quaternionf(v.x, v.y, v.z, 0.0f) * Conjugate(q);
        return Vector3f(r.x, r.y, r.z);
    }

    Transform* TransformOf(int instanceID)
    {
        return dynamic_cast<Transform*>(Object::IDToPointer(instanceID));
    }

    Transform* CameraTransform(Camera& camera)
    {
        GameObject* object = camera.GetGameObjectPtr();
        return object != nullptr ? object->QueryComponent<Transform>() : nullptr;
    }

    InputManager* Input()
    {
        return GetInputManagerIfExists();
    }
}

VRNodeTracker::VRNodeTracker(VRDeviceState* state) : m_State(state)
{
    ResetNodes();
}

VRNodeTracker::Node& VRNodeTracker::NodeEntry(const char* name)
{
    // operator[] inserts a default node for an unknown name, and std::map keeps references valid
    // across later insertions, which lets the eye pointers be held.
    return m_Nodes[core::string(name)];
}

const VRNodeTracker::Node* VRNodeTracker::FindNode(const char* name) const
{
    auto found = m_Nodes.find(core::string(name));
    return found != m_Nodes.end() ? &found->second : nullptr;
}

const VRNodeTracker::Origin* VRNodeTracker::FindOrigin(int instanceID) const
{
    auto found = m_TrackedTransforms.find(instanceID);
    return found != m_TrackedTransforms.end() ? &found->second : nullptr;
}

// [SECTION] Tracked transforms
void VRNodeTracker::ResetTrackedTransforms()
{
    for (const auto& [instanceID, origin] : m_TrackedTransforms)
    {
        if (Transform* transform = TransformOf(instanceID))
        {
            transform->SetLocalPosition(origin.position);
            transform->SetLocalRotation(origin.rotation);
        }
    }
    m_TrackedTransforms.clear();
    ResetNodes();
}

void VRNodeTracker::ResetNodes()
{
    // Clearing invalidates m_LeftEye and m_RightEye, so both are set again before the provider's
    // callback runs.
    m_Nodes.clear();
    m_Controllers.clear();
    NodeEntry(kVRNodeCenterEye);
    m_LeftEye = &NodeEntry(kVRNodeLeftEye);
    m_RightEye = &NodeEntry(kVRNodeRightEye);
    if (m_State != nullptr && m_State->onNodesReset != nullptr)
        m_State->onNodesReset();
}

void VRNodeTracker::TrackTransform(int instanceID)
{
    Transform* transform = TransformOf(instanceID);
    // An already tracked Transform keeps its first origin. Saving again would store a pose already
    // moved by the head, and the offset would build up with each update.
    if (transform == nullptr || IsTracked(instanceID))
        return;
    Origin origin;
    origin.position = transform->GetLocalPosition();
    origin.rotation = transform->GetLocalRotation();
    origin.inverse.SetTRInverse(origin.position, origin.rotation);
    m_TrackedTransforms[instanceID] = origin;
    if (m_State != nullptr && m_State->onTrackingOrigin != nullptr)
    {
        const float position[3] = {origin.position.x, origin.position.y, origin.position.z};
        const float rotation[4] = {origin.rotation.x, origin.rotation.y, origin.rotation.z, origin.rotation.w};
        m_State->onTrackingOrigin(instanceID, position, rotation);
    }
}

void VRNodeTracker::UntrackTransform(int instanceID)
{
    auto found = m_TrackedTransforms.find(instanceID);
    if (found == m_TrackedTransforms.end())
        return;
    if (Transform* transform = TransformOf(instanceID))
    {
        transform->SetLocalPosition(found->second.position);
        transform->SetLocalRotation(found->second.rotation);
    }
    m_TrackedTransforms.erase(found);
}

// [SECTION] Queries
Vector3f VRNodeTracker::GetNodePosition(const char* name, int instanceID) const
{
    const Node* node = FindNode(name);
    if (node == nullptr)
        return Vector3f(0.0f, 0.0f, 0.0f);
    if (TransformOf(instanceID) == nullptr)
        return node->position;
    const Origin* origin = FindOrigin(instanceID);
    if (origin == nullptr)
        return node->position;  // an untracked Transform has the identity origin
    return origin->position + Rotate(origin->rotation, node->position);
}

Quaternionf VRNodeTracker::GetNodeRotation(const char* name, int instanceID) const
{
    const Node* node = FindNode(name);
    if (node == nullptr)
        return Quaternionf::identity;
    const Origin* origin = TransformOf(instanceID) != nullptr ? FindOrigin(instanceID) : nullptr;
    return origin != nullptr ? origin->rotation * node->rotation : node->rotation;
}

Matrix4x4f VRNodeTracker::GetNodeViewMatrix(const char* name, int instanceID) const
{
    Matrix4x4f view;
    // Read from left to right, the factors run from view space back to world space: Z flip,
    // inverse node pose, inverse origin, then the parent's world-to-local matrix. The flip turns a
    // forward direction of +Z into -Z.
    view.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    if (const Node* node = FindNode(name))
    {
        Matrix4x4f rotation;
        QuaternionToMatrix(Normalize(Conjugate(node->rotation)), rotation);
        view *= rotation;
        view.Translate(Vector3f(-node->position.x, -node->position.y, -node->position.z));
    }
    Transform* transform = TransformOf(instanceID);
    if (transform == nullptr)
        return view;
    if (const Origin* origin = FindOrigin(instanceID))
        view *= origin->inverse;
    if (Transform* parent = transform->GetParent())
    {
        const Vector3f scale = parent->GetLossyScale();
        // Elements 12 to 14 are the translation. The parent matrix multiplied in next carries no
        // scale, so the offset takes it here: with a parent scale of 2, an offset of 0.5 becomes
        // 1.
        view[12] *= scale.x;
        view[13] *= scale.y;
        view[14] *= scale.z;
        view *= parent->GetWorldToLocalMatrixNoScale();
    }
    return view;
}

float VRNodeTracker::GetEyeSeparation() const
{
    // Without eye entries (a provider that reports no poses) the eyes coincide.
    if (m_LeftEye == nullptr || m_RightEye == nullptr)
        return 0.0f;
    // Each eye's position is turned into that eye's own axes, so the X difference measures the gap
    // whichever way the head faces. With unrotated eyes at x = -0.03 and 0.03 the result is 0.06.
    const Vector3f left = Rotate(Conjugate(m_LeftEye->rotation), m_LeftEye->position);
    const Vector3f right = Rotate(Conjugate(m_RightEye->rotation), m_RightEye->position);
    return fabsf(left.x - right.x);
}

// [SECTION] Per-frame updates
void VRNodeTracker::UpdateNodes()
{
    if (m_State == nullptr || m_State->getNodePose == nullptr)
        return;
    VRNodePose pose;
    for (int index = 0;; ++index)
    {
        memset(&pose, 0, sizeof(pose));
        if (!m_State->getNodePose(index, &pose))
            break;
        pose.name[sizeof(pose.name) - 1] = '\0';
        Node& node = NodeEntry(pose.name);
        node.position = Vector3f(pose.position[0], pose.position[1], pose.position[2]);
        node.rotation = Quaternionf(pose.rotation[0], pose.rotation[1], pose.rotation[2], pose.rotation[3]);
        node.seen = true;
    }
    m_LeftEye = &NodeEntry(kVRNodeLeftEye);
    m_RightEye = &NodeEntry(kVRNodeRightEye);
    // Marking the eyes keeps them out of the erase loop below, so the pointers stay valid; an eye
    // that was not reported keeps its last pose.
    m_LeftEye->seen = m_RightEye->seen = true;

    Node& centre = NodeEntry(kVRNodeCenterEye);
    // The centre is derived once both eyes are in place, and it overwrites a centre pose the
    // provider reported itself.
    centre.position = (m_LeftEye->position + m_RightEye->position) * 0.5f;
    const Quaternionf l = m_LeftEye->rotation;
    Quaternionf r = m_RightEye->rotation;
    // q and -q are the same rotation. Without the flip, l = (0, 0, 0, 1) and r = (0, 0, 0, -1)
    // would average to a zero quaternion, which has no direction to normalize.
    if (Dot(l, r) < 0.0f)
        r = -r;
    centre.rotation = Normalize(l + (r - l) * 0.5f);
    centre.seen = true;

    for (auto it = m_Nodes.begin(); it != m_Nodes.end();)
    {
        if (!it->second.seen)
        {
            it = m_Nodes.erase(it);
            continue;
        }
        it->second.seen = false;
        ++it;
    }
}

void VRNodeTracker::UpdateControllers()
{
    if (m_State == nullptr || m_State->getControllers == nullptr)
        return;
    InputManager* input = Input();
    VRControllerState records[kVRMaxControllers];
    memset(records, 0, sizeof(records));
    for (VRControllerState& record : records)
    {
        for (float& axis : record.axes)
            axis = 255.0f;
        // Buttons from 16 on start as not reported, while the first 16 keep 0 from the memset and
        // count as up when the provider leaves them alone.
        for (int j = 16; j < kVRControllerButtonCount; ++j)
            record.buttons[j] = 255;
    }
    bool previous[kVRControllerButtonCount];
    uint8_t combined[kVRControllerButtonCount];
    for (int j = 0; j < kVRControllerButtonCount; ++j)
    {
        previous[j] = input != nullptr && input->GetKey(kKeyCodeJoystickButton0 + j);
        combined[j] = 255;
    }

    m_State->getControllers(records, kVRMaxControllers);
    for (auto& [name, seen] : m_Controllers)
        seen = false;

    for (VRControllerState& record : records)
    {
        record.name[sizeof(record.name) - 1] = '\0';
        if (record.name[0] == '\0')
            break;
        const int joystick = GetJoystickRegistry().RegisterJoystick(record.name, true) + 1;
        m_Controllers[core::string(record.name)] = true;
        for (int j = 0; j < kVRControllerButtonCount; ++j)
        {
            const uint8_t button = record.buttons[j];
            if (button == 255)
                continue;
            if (input != nullptr)
                input->RecordKey(JoystickButtonToKeyCode(joystick, j), button != 0);
            // The first reported value replaces the 255 marker and later ones are OR-ed in, so 0
            // from one controller and 1 from another give 1.
            combined[j] = combined[j] == 255 ? button : (uint8_t)(combined[j] | button);
        }
        for (int j = 0; j < kVRControllerAxisCount; ++j)
        {
            if (record.axes[j] < 255.0f && input != nullptr)
                input->StoreJoystickValue(joystick, j, record.axes[j]);
        }
    }

    for (int j = 0; j < kVRControllerButtonCount; ++j)
    {
        if (combined[j] == 255)
            continue;
        // For a press from an up key, last is 0 and now is true, so down = previous = false; the
        // next update finds last non-zero and gives true. On a release, now is false while last is
        // non-zero, so down is false at once.
        const bool now = combined[j] != 0;
        // The any-joystick key follows a change one frame late.
        const bool down = now == (m_LastAnyButtons[j] != 0) ? (previous[j] || now) : (now && previous[j]);
        if (input != nullptr)
            input->RecordKey(kKeyCodeJoystickButton0 + j, down);
    }
    memcpy(m_LastAnyButtons, combined, sizeof(m_LastAnyButtons));
    for (const auto& [name, seen] : m_Controllers)
        GetJoystickRegistry().SetJoystickConnected(name.c_str(), seen);
}

void VRNodeTracker::UpdateTrackedCamera(Camera& camera)
{
    Transform* transform = CameraTransform(camera);
    if (transform == nullptr)
        return;
    const int instanceID = transform->GetInstanceID();
    // Must come before the pose is written, since the first call saves the untouched local pose as
    // the origin.
    TrackTransform(instanceID);
    transform->SetLocalPosition(GetNodePosition(kVRNodeCenterEye, instanceID));
    transform->SetLocalRotation(GetNodeRotation(kVRNodeCenterEye, instanceID));
}

#pragma once
// [SECTION] VRNodeTracker: the poses of the nodes a provider tracks.
// Keeps the latest pose of each reported node (eyes, head, hands), derives the centre eye,
// moves the Transforms of stereo cameras with the head (remembering each one's local pose
// before tracking as its origin), and feeds the provider's controllers into the input
// manager as joysticks. Owned by the VR device when its provider asks for node tracking.
// Main thread only.

#include <map>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/VR/VRProvider.h"

class Camera;

extern const char* const kVRNodeLeftEye;
extern const char* const kVRNodeRightEye;
extern const char* const kVRNodeCenterEye;
// The node an eye index names: 0 left, 1 right, 2 and 3 centre, 4 left hand, 5 right hand,
// any other value "".
const char* GetVRNodeNameForEye(int eye);

class VRNodeTracker
{
public:
    struct Origin
    {
        Vector3f position;
        Quaternionf rotation;
        Matrix4x4f inverse;  // of the position-rotation matrix
    };
    struct Node
    {
        Vector3f position = Vector3f(0.0f, 0.0f, 0.0f);
        Quaternionf rotation = Quaternionf::identity;
        bool seen = false;
    };

    explicit VRNodeTracker(VRDeviceState* state);

    // Every tracked Transform gets its saved local pose back; then ResetNodes.
    void ResetTrackedTransforms();
    // Only the three eyes remain, at the identity pose; the provider hears of it.
    void ResetNodes();
    void TrackTransform(int instanceID);
    void UntrackTransform(int instanceID);
    bool IsTracked(int instanceID) const { return m_TrackedTransforms.count(instanceID) != 0; }

    Vector3f GetNodePosition(const char* name, int instanceID) const;
    Quaternionf GetNodeRotation(const char* name, int instanceID) const;
    Matrix4x4f GetNodeViewMatrix(const char* name, int instanceID) const;
    float GetEyeSeparation() const;

    void UpdateNodes();
    void UpdateControllers();
    // A stereo camera driven by the device follows the centre eye.
    void UpdateTrackedCamera(Camera& camera);

    const std::map<core::string, Node>& GetNodes() const { return m_Nodes; }

private:
    Node& NodeEntry(const char* name);
    const Node* FindNode(const char* name) const;
    const Origin* FindOrigin(int instanceID) const;

    VRDeviceState* m_State;
    std::map<int, Origin> m_TrackedTransforms;
    std::map<core::string, Node> m_Nodes;
    Node* m_LeftEye = nullptr;
    Node* m_RightEye = nullptr;
    std::map<core::string, bool> m_Controllers;
    uint8_t m_LastAnyButtons[kVRControllerButtonCount] = {};
};

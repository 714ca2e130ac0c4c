/*
 * Checks how poses and controller states scripted for a fake device come out as named nodes, a
 * moved camera and joystick input. A test fills Script(), starts the device with StartFake(), runs
 * an update and then reads the result. The provider callbacks read poses and controllers from
 * Script() at call time, so a test can change them between two updates and check the difference.
 * Node tracking itself is switched on before the start, because that setting is copied into the
 * device state during initialization.
 */
#include "Runtime/VR/Tests/VRTestSupport.h"

#include "Runtime/Core/Managers/JoystickRegistry.h"
#include "Runtime/Core/Managers/KeyNames.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace vr_node_tracker_tests
{

using namespace vrtest;

namespace
{
    class VRNodeTrackerTest : public VRFixture
    {
    protected:
        void SetUp() override
        {
            VRFixture::SetUp();
            // Set after the base SetUp, which resets the script, and before StartFake(), whose
            // initialize call copies the flag.
            Script().useNodeTracking = true;
        }
        VRNodeTracker& Tracker(VRDevice& device)
        {
            EXPECT_NE(device.GetNodeTracker(), nullptr);
            return *device.GetNodeTracker();
        }
        // Keeps the tracker's own iteration order, so comparing with a list checks the order as
        // well as the names.
        std::vector<std::string> NodeNames(VRNodeTracker& tracker)
        {
            std::vector<std::string> names;
            for (const auto& [name, node] : tracker.GetNodes())
                names.push_back(name.c_str());
            return names;
        }
    };
}

TEST_F(VRNodeTrackerTest, CentreEyeIsTheMeanOfTheEyes)
{
    Script().poses = {Pose("HMD1_LeftEye", -0.032f, 1, 0), Pose("HMD1_RightEye", 0.032f, 1, 0.5f)};
    VRNodeTracker& tracker = Tracker(StartFake());
    tracker.UpdateNodes();
    const Vector3f centre = tracker.GetNodePosition(kVRNodeCenterEye, 0);
    EXPECT_FLOAT_EQ(centre.x, 0.0f);
    EXPECT_FLOAT_EQ(centre.y, 1.0f);
    EXPECT_FLOAT_EQ(centre.z, 0.25f);
    // The expected separation is the x distance alone, 0.032 - (-0.032) = 0.064; with the 0.5
    // offset in z the full distance would be about 0.504.
    EXPECT_FLOAT_EQ(tracker.GetEyeSeparation(), 0.064f);
}

TEST_F(VRNodeTrackerTest, OppositeEyeRotationsGiveTheIdentity)
{
    // q and -q describe the same rotation, but their components sum to zero, which cannot be
    // normalized, so a plain mean has no answer here.
    Script().poses = {Pose("HMD1_LeftEye", 0, 0, 0, 0, 0, 0, 1), Pose("HMD1_RightEye", 0, 0, 0, 0, 0, 0, -1)};
    VRNodeTracker& tracker = Tracker(StartFake());
    tracker.UpdateNodes();
    const Quaternionf q = tracker.GetNodeRotation(kVRNodeCenterEye, 0);
    EXPECT_FLOAT_EQ(q.x, 0.0f);
    EXPECT_FLOAT_EQ(q.y, 0.0f);
    EXPECT_FLOAT_EQ(q.z, 0.0f);
    EXPECT_FLOAT_EQ(q.w, 1.0f);
}

TEST_F(VRNodeTrackerTest, UnreportedNodeDisappearsInThatUpdate)
{
    Script().poses = {Pose("HMD1_LeftHand", 1, 2, 3)};
    VRNodeTracker& tracker = Tracker(StartFake());
    tracker.UpdateNodes();
    // Only the left hand is scripted, yet the three eye nodes are expected before and after it
    // goes.
    EXPECT_EQ(NodeNames(tracker), (std::vector<std::string>{"HMD1_CenterEye", "HMD1_LeftEye", "HMD1_LeftHand", "HMD1_RightEye"}));
    Script().poses.clear();
    tracker.UpdateNodes();
    EXPECT_EQ(NodeNames(tracker), (std::vector<std::string>{"HMD1_CenterEye", "HMD1_LeftEye", "HMD1_RightEye"}));
    const Vector3f gone = tracker.GetNodePosition("HMD1_LeftHand", 0);
    EXPECT_FLOAT_EQ(gone.x, 0.0f);
}

TEST_F(VRNodeTrackerTest, TrackedCameraReturnsToItsPoseWhenRenderingStops)
{
    Camera* camera = MakeCamera();
    Transform* transform = camera->GetGameObject().QueryComponent<Transform>();
    transform->SetLocalPosition(Vector3f(1, 2, 3));
    VRDevice& device = StartFake();
    // Both eyes sit at y = 5, so their centre does too, and the camera's own 2 gives 2 + 5 = 7.
    Script().poses = {Pose("HMD1_LeftEye", 0, 5, 0), Pose("HMD1_RightEye", 0, 5, 0)};
    device.GetNodeTracker()->UpdateNodes();
    device.GetNodeTracker()->UpdateTrackedCamera(*camera);
    EXPECT_FLOAT_EQ(transform->GetLocalPosition().y, 7.0f);  // origin + head
    device.StopRendering();
    EXPECT_FLOAT_EQ(transform->GetLocalPosition().x, 1.0f);
    EXPECT_FLOAT_EQ(transform->GetLocalPosition().y, 2.0f);
    EXPECT_FLOAT_EQ(transform->GetLocalPosition().z, 3.0f);
}

TEST_F(VRNodeTrackerTest, ControllerButtonsReachTheJoystickKeys)
{
    VRDevice& device = StartFake();
    VRControllerState pad = Controller("vr pad");
    pad.buttons[3] = 1;
    pad.axes[2] = 0.5f;
    Script().controllers = {pad};
    const int joystick = GetJoystickRegistry().RegisterJoystick("vr pad", true) + 1;
    const int ownKey = JoystickButtonToKeyCode(joystick, 3);
    const int anyKey = kKeyCodeJoystickButton0 + 3;

    device.UpdateTracking();
    EXPECT_TRUE(m_Input->GetKey(ownKey));
    EXPECT_FALSE(m_Input->GetKey(anyKey));  // one frame behind a change
    EXPECT_FLOAT_EQ(m_Input->ReadJoystickValue(joystick, 2), 0.5f);
    device.UpdateTracking();
    EXPECT_TRUE(m_Input->GetKey(ownKey));
    EXPECT_TRUE(m_Input->GetKey(anyKey));

    Script().controllers.clear();  // not reported: disconnected
    device.UpdateTracking();
    // Starts true so that a missing registry entry fails the check as well: the entry has to stay,
    // marked as disconnected.
    bool connected = true;
    for (const JoystickRegistry::Entry& entry : GetJoystickRegistry().GetRegisteredJoysticks())
        if (entry.name == "vr pad")
            connected = entry.connected;
    EXPECT_FALSE(connected);
}

}  // namespace vr_node_tracker_tests

// Mouse messages to scene objects over the fake engine's scene cameras (pixel rectangles,
// masks, clear flags, scripted ray hits), the fake GUI's layer hit and the recorded
// GameObject.SendMessage calls.

#include <math.h>

#include "Managed/Api/GUI/GUI.h"
#include "Managed/Api/Input/Input.h"
#include "Managed/Api/Input/SendMouseEvents.h"
#include "Managed/Api/Rendering/Camera.h"
#include "Managed/Api/Rendering/GUIElements.h"
#include "Managed/Api/Rendering/RenderTexture.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Managed/Api/Tests/GuiTestSupport.h"

namespace send_mouse_events_tests
{

using namespace gui_test;
using fake_engine::ForwarderState;

namespace
{
    // An index into the fake engine's keysDown and keysHeld sets; the dispatch reads the mouse
    // button from the same place.
    constexpr size_t kMouse0 = 323;

    // A test scripts what the cameras hit, the pointer and the button, then runs one dispatch per
    // frame and compares the messages as one line of text. The order within the line is part of
    // what is checked.
    class SendMouseEventsTest : public GuiTest
    {
    protected:
        void SetUp() override
        {
            GuiTest::SetUp();
            // The dispatch's state is static: end any press and hover of an earlier test.
            Engine().mousePosition[0] = Engine().mousePosition[1] = -1000;
            // With the pointer outside every camera this dispatch hits nothing, so a press or
            // hover left by an earlier test ends here. Its farewell messages are dropped on the
            // next line, before the test begins.
            Dispatch();
            Engine().messages.clear();
        }

        // Returns the fake's own entry, so changes take effect at the next dispatch. Tests with
        // two cameras finish with the first entry before adding the second, and so do not depend
        // on entries staying where they are when the list grows.
        ForwarderState::CameraState& AddCamera(const char* name)
        {
            Ref<GameObject> go = Engine().CreateGameObject(name);
            Ref<Camera> camera = Cast<Camera>(Engine().AddComponent(go, ClassOf<Camera>()));
            return fake_engine::AddSceneCamera(camera.GetObject());
        }
        // The caller owns the handle. A test that swaps a camera's hit object frees the old handle
        // before storing the new one.
        QuoraxGCHandle Handle(Ref<System::Object> object) { return QuoraxGCHandleNew(object.GetObject(), false); }
        QuoraxGCHandle Target(const char* name) { return Handle(Engine().CreateGameObject(name)); }

        void Pointer(float x, float y)
        {
            Engine().mousePosition[0] = x;
            Engine().mousePosition[1] = y;
        }
        // Down means pressed since the last frame, held means pressed now. Down with held is a
        // fresh press, held alone a continued one, and down without held a press already over
        // within the frame.
        void Button(bool down, bool held)
        {
            Engine().keysDown.set(kMouse0, down);
            Engine().keysHeld.set(kMouse0, held);
        }
        void Dispatch() { SendMouseEvents::DoSendMouseEvents(1); }
        // The messages of one dispatch as "target.message" lines, the "OnMouse" prefix cut.
        std::string Frame()
        {
            // Cleared first, so the text holds this dispatch only.
            Engine().messages.clear();
            Dispatch();
            std::string out;
            for (const fake_engine::MessageCall& m : Engine().messages)
            {
                EXPECT_EQ("GameObject.SendMessage", m.call);
                EXPECT_TRUE(m.valueIsNull);
                EXPECT_EQ(1, m.options);
                // "OnMouse" has seven letters, so OnMouseDown on Card becomes Card.Down.
                out += (out.empty() ? "" : " ") + m.target + "." + m.method.substr(7);
            }
            return out;
        }
    };
}

TEST_F(SendMouseEventsTest, APressDragsThenClicksAndReleasesWhereItWasPressed)
{
    ForwarderState::CameraState& camera = AddCamera("Main");
    camera.hit3D = Target("Card");
    Pointer(10, 10);
    Button(true, true);
    // The press is handled before the hover, so Down comes ahead of Enter even on the first frame
    // over the object.
    EXPECT_EQ("Card.Down Card.Enter Card.Over", Frame());
    Button(false, true);
    EXPECT_EQ("Card.Drag Card.Over", Frame());
    Button(false, false);
    // UpAsButton is sent only because the release is over the object that was pressed, and it
    // comes before Up.
    EXPECT_EQ("Card.UpAsButton Card.Up Card.Over", Frame());
    EXPECT_EQ("Card.Over", Frame());  // hovering sends over every frame
    QuoraxGCHandleFree(camera.hit3D);
    // The freed handle must not stay in the camera, since the next dispatch would read it.
    camera.hit3D = kQuoraxGCHandleNone;
    EXPECT_EQ("Card.Exit", Frame());
}

TEST_F(SendMouseEventsTest, MovingFromOneObjectToAnotherExitsThenEnters)
{
    ForwarderState::CameraState& camera = AddCamera("Main");
    camera.hit3D = Target("A");
    Pointer(10, 10);
    Button(false, false);
    EXPECT_EQ("A.Enter A.Over", Frame());
    QuoraxGCHandleFree(camera.hit3D);
    camera.hit3D = Target("B");
    EXPECT_EQ("A.Exit B.Enter B.Over", Frame());

    // Pressed over B, released over C: only the release, to B.
    Button(true, true);
    // No second Enter: B was already hovered in the frame before.
    EXPECT_EQ("B.Down B.Over", Frame());
    QuoraxGCHandleFree(camera.hit3D);
    camera.hit3D = Target("C");
    Button(false, false);
    // B was pressed, so B gets Up although the pointer is over C; UpAsButton is missing because
    // the two differ. The hover change follows as its own step.
    EXPECT_EQ("B.Up B.Exit C.Enter C.Over", Frame());
}

TEST_F(SendMouseEventsTest, AFrameInWhichTheGuiUsedTheMouseSeesNothing)
{
    ForwarderState::CameraState& camera = AddCamera("Main");
    camera.hit3D = Target("Card");
    Pointer(10, 10);
    Button(true, true);
    Frame();
    Button(false, true);
    // Has to be set before each dispatch it should affect. The frame then counts as hitting
    // nothing: the hover ends with Exit, while the pressed object is remembered and still gets
    // Drag.
    SendMouseEvents::SetMouseMoved();
    EXPECT_EQ("Card.Drag Card.Exit", Frame());  // the press keeps dragging
    Button(false, false);
    SendMouseEvents::SetMouseMoved();
    // No Exit this time, since the hover already ended in the frame before.
    EXPECT_EQ("Card.Up", Frame());  // released over nothing: no click
    EXPECT_EQ("Card.Enter Card.Over", Frame()) << "the flag lasts one dispatch";
}

TEST_F(SendMouseEventsTest, APressAndReleaseInOneFrameReleaseInTheNextFrameWithoutTheButton)
{
    ForwarderState::CameraState& camera = AddCamera("Main");
    camera.hit3D = Target("Card");
    Pointer(10, 10);
    Button(true, false);  // went down and up within the frame
    // The press counts although the button is no longer held. The release is noticed in the next
    // dispatch, which finds neither down nor held.
    EXPECT_EQ("Card.Down Card.Enter Card.Over", Frame());
    Button(false, false);
    EXPECT_EQ("Card.UpAsButton Card.Up Card.Over", Frame());
}

TEST_F(SendMouseEventsTest, TheGuiSlotIsSetEvenByACameraWithoutEventMask)
{
    ForwarderState::CameraState& camera = AddCamera("Main");
    // A mask of 0 rules out the ray casts but not the GUI test, so Label is hit and Hidden gets no
    // message.
    camera.eventMask = 0;
    camera.hit3D = Target("Hidden");  // never cast: the event mask is 0
    Ref<GameObject> label = Engine().CreateGameObject("Label");
    Ref<Component> text = Engine().AddComponent(label, ClassOf<GUIText>());
    // The camera state holds only a handle, so the camera's GameObject is reached through the
    // handle's target.
    Engine().AddComponent(Cast<Camera>(Ref<System::Object>::FromObject(QuoraxGCHandleGetTarget(camera.object)))->get_gameObject(),
                          ClassOf<GUILayer>());
    // The hit element is the GUIText component, while the messages go to the GameObject that
    // carries it.
    Gui().hitElement = Handle(text);
    Pointer(10, 10);
    Button(false, false);
    EXPECT_EQ("Label.Enter Label.Over", Frame());
    EXPECT_EQ(10.0f, Gui().hitPosition[0]);
}

TEST_F(SendMouseEventsTest, TheLaterCameraDecidesEachSlot)
{
    ForwarderState::CameraState& first = AddCamera("First");
    first.hit3D = Target("Near");
    first.hit2D = Target("Flat");
    ForwarderState::CameraState& second = AddCamera("Second");
    second.clearFlags = 3;  // keeps what earlier cameras found
    Pointer(10, 10);
    Button(false, false);
    // The slots are worked through one after the other, the 3D hit first and then the 2D hit, each
    // with its own Enter and Over.
    EXPECT_EQ("Near.Enter Near.Over Flat.Enter Flat.Over", Frame());

    for (const int32_t flags : { 1, 2 })
    {
        // With flags 1 or 2 the second camera starts from empty slots, so both objects exit
        // although the first camera still hits them.
        fake_engine::Forwarders().cameras[1].clearFlags = flags;  // erases without a hit of its own
        EXPECT_EQ("Near.Exit Flat.Exit", Frame()) << flags;
        // Back to 3, so the next round starts with both objects hovered again.
        fake_engine::Forwarders().cameras[1].clearFlags = 3;
        EXPECT_EQ("Near.Enter Near.Over Flat.Enter Flat.Over", Frame()) << flags;
    }
    QuoraxGCHandle far = Target("Far");
    fake_engine::Forwarders().cameras[1].hit3D = far;
    // The new hit replaces the 3D slot alone. Flat was hovered before and still is, so it gets
    // just Over.
    EXPECT_EQ("Near.Exit Far.Enter Far.Over Flat.Over", Frame());
}

TEST_F(SendMouseEventsTest, TheRightAndTopPixelEdgesAreOutsideTheCamera)
{
    ForwarderState::CameraState& camera = AddCamera("Main");
    // Left, bottom, width and height: the camera covers x from 100 up to but not including 300,
    // and y from 50 up to but not including 150.
    camera.pixelRect[0] = 100;
    camera.pixelRect[1] = 50;
    camera.pixelRect[2] = 200;
    camera.pixelRect[3] = 100;
    camera.hit3D = Target("Card");
    Button(false, false);
    struct Case
    {
        float x, y;
        bool inside;
    };
    const Case cases[] = { { 100, 50, true }, { 299.5f, 149.5f, true }, { 300, 60, false }, { 150, 150, false }, { 99.5f, 60, false } };
    for (const Case& c : cases)
    {
        Pointer(c.x, c.y);
        Frame();
        Pointer(-1000, -1000);  // leave between cases
        // The Exit tells whether the case was inside: an object can be left only if the frame
        // before had entered it.
        const std::string left = Frame();
        EXPECT_EQ(c.inside ? "Card.Exit" : "", left) << c.x << ", " << c.y;
    }
    // A camera rendering to a texture is skipped.
    camera.targetTexture = Handle(Ref<System::Object>::FromObject(fake_engine::NewEngineObject(ClassOf<RenderTexture>(), "rt")));
    // This point lies inside the rectangle, so only the target texture can keep the camera from
    // hitting Card.
    Pointer(150, 60);
    EXPECT_EQ("", Frame());
}

TEST_F(SendMouseEventsTest, TheRayDistanceFollowsTheClipPlanesAndIsInfiniteAlongTheScreen)
{
    ForwarderState::CameraState& camera = AddCamera("Main");
    camera.nearClip = 1;
    camera.farClip = 41;
    camera.cullingMask = 0x0f;
    camera.eventMask = 0x3c;
    Pointer(10, 10);
    Button(false, false);
    Frame();
    // The distance is the clip range divided by the ray's z part: (41 - 1) / 1 = 40.
    EXPECT_EQ(40.0f, fake_engine::Forwarders().cameras[0].distance3D);
    // A layer has to be in both masks: 0x0f & 0x3c = 0x0c.
    EXPECT_EQ(0x0c, fake_engine::Forwarders().cameras[0].mask3D);
    // A ray with z = 0 never reaches the far plane, and the division would be by zero; the
    // distance has to be infinite.
    fake_engine::Forwarders().cameras[0].rayDirection[2] = 0.0f;
    fake_engine::Forwarders().cameras[0].rayDirection[0] = 1.0f;
    Frame();
    EXPECT_TRUE(isinf(fake_engine::Forwarders().cameras[0].distance3D));
}

TEST_F(SendMouseEventsTest, AfterTheFirstFrameADispatchAllocatesNothing)
{
    ForwarderState::CameraState& camera = AddCamera("Main");
    camera.hit3D = Target("Card");
    Engine().AddComponent(Cast<Camera>(Ref<System::Object>::FromObject(QuoraxGCHandleGetTarget(camera.object)))->get_gameObject(),
                          ClassOf<GUILayer>());
    AddCamera("Second").hit2D = Target("Flat");
    Pointer(10, 10);
    Button(false, false);
    // Two dispatches come before the measurement, so the Enter messages and any first-use set-up
    // are over. What is measured is the steady hover with a GUI layer, a 3D hit and a 2D hit.
    Dispatch();
    Dispatch();
    const uint64_t before = QuoraxGCGetAllocatedBytes();
    Dispatch();
    EXPECT_EQ(before, QuoraxGCGetAllocatedBytes());
}

}  // namespace send_mouse_events_tests

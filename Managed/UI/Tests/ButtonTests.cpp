// The button: which clicks fire it, submits and their pressed look over the coroutine's steps,
// and the selectable's pointer states it relies on (pressed while held, selected by the press,
// highlighted while selected) through the standalone input module.
#include "Managed/UI/Tests/EventSystemTestSupport.h"

#include "Managed/Api/Events/MorvaAction.h"
#include "Managed/UI/Widgets/Button.h"

using namespace ui_test;
using MorvaEngine::Rect;
using MorvaEngine::TouchPhase;
using MorvaEngine::Events::MorvaAction;
using MorvaEngine::UI::Button;
using MorvaEngine::UI::Selectable;

namespace ui_test
{
    // Records every state the button is shown in ("N", "H", "P", "D"; instant ones with "!").
    class TraceButton final : public Button
    {
        QUORAX_CLASS(TraceButton, "", "TraceButton", Button)

    public:
        SelectionState Stored() { return get_currentSelectionState(); }

    protected:
        void DoStateTransition(SelectionState state, bool instant) override
        {
            static const char kLetters[] = "NHPD";
            std::string shown(1, (int32_t)state >= 0 && (int32_t)state < 4 ? kLetters[(int32_t)state] : '?');
            EventTrace().push_back(instant ? shown + "!" : shown);
            Button::DoStateTransition(state, instant);
        }
    };
}

QUORAX_REGISTER_TYPE(ui_test::TraceButton, "Assembly-CSharp.dll");

namespace
{
    int32_t s_Clicks;
    Ref<Button> s_Clicked;  // static storage: the listener that turns it off reaches it here

    class ButtonTest : public EventSystemTest
    {
    protected:
        void SetUp() override
        {
            EventSystemTest::SetUp();
            s_Clicks = 0;
            go = Engine().CreateGameObject("Button");
            button = Cast<TraceButton>(AddScript(go, ClassOf<TraceButton>()));
            SendEngineMessage(button, "OnEnable");
            button->get_onClick()->AddListener(MorvaAction<>::Create([] { ++s_Clicks; }));
            EventTrace().clear();
        }
        void TearDown() override
        {
            SendEngineMessage(button, "OnDisable");  // leaves allSelectables
            s_Clicked = nullptr;
            EventSystemTest::TearDown();
        }
        Ref<PointerEventData> Pointer(PointerEventData::InputButton which)
        {
            Ref<PointerEventData> data = New<PointerEventData>(m_System);
            data->set_button(which);
            return data;
        }
        Ref<BaseEventData> Submit() { return New<BaseEventData>(m_System); }
        using Seen = std::vector<std::string>;

        Ref<GameObject> go;
        Ref<TraceButton> button;
    };
}

TEST_F(ButtonTest, OnlyALeftClickFires)
{
    m_System = AddEventSystem(Engine().CreateGameObject("EventSystem"));
    struct Case
    {
        PointerEventData::InputButton which;
        int32_t clicks;
    };
    for (const Case& c : { Case{ PointerEventData::InputButton::Right, 0 }, Case{ PointerEventData::InputButton::Middle, 0 },
                           Case{ PointerEventData::InputButton::Left, 1 } })
    {
        s_Clicks = 0;
        button->OnPointerClick(Pointer(c.which));
        EXPECT_EQ(s_Clicks, c.clicks) << (int32_t)c.which;
    }
    EXPECT_TRUE(EventTrace().empty()) << "a click alone changes no look";
}

TEST_F(ButtonTest, ASubmitShowsPressedForOneFadeOfUnscaledFrames)
{
    m_System = AddEventSystem(Engine().CreateGameObject("EventSystem"));
    CoroutineDriver::Frame(0.03125f);  // the submit comes in a frame of that length
    button->OnSubmit(Submit());
    EXPECT_EQ(s_Clicks, 1);
    EXPECT_EQ(EventTrace(), (Seen{ "P" }));
    // The coroutine's first step ran with the submit; steps 2 to 4 are still inside 0.1 s.
    for (int32_t frame = 1; frame <= 3; ++frame)
    {
        CoroutineDriver::Frame(0.03125f);
        EXPECT_EQ(EventTrace().size(), 1u) << frame;
    }
    CoroutineDriver::Frame(0.03125f);  // the fifth step: 0.125 s
    EXPECT_EQ(EventTrace(), (Seen{ "P", "N" }));
    EXPECT_EQ(CoroutineDriver::Running(), 0);

    // The state it returns to is the one the selectable is in by then.
    button->OnSubmit(Submit());
    button->OnSelect(nullptr);
    for (int32_t frame = 0; frame < 4; ++frame)
        CoroutineDriver::Frame(0.03125f);
    EXPECT_EQ(EventTrace(), (Seen{ "P", "N", "P", "H", "H" }));
    EXPECT_EQ(s_Clicks, 2);

    // A fade of 0 or less restores it on the first step.
    MorvaEngine::UI::ColorBlock colors = button->get_colors();
    colors.set_fadeDuration(-1.0f);
    button->set_colors(colors);
    EventTrace().clear();
    button->OnSubmit(Submit());
    EXPECT_EQ(EventTrace(), (Seen{ "P", "H" }));
    EXPECT_EQ(CoroutineDriver::Running(), 0);
}

TEST_F(ButtonTest, NonInteractableDisabledOrTurnedOffByItsListenerItFiresOrShowsNothing)
{
    m_System = AddEventSystem(Engine().CreateGameObject("EventSystem"));
    button->set_interactable(false);
    EventTrace().clear();
    button->OnPointerClick(Pointer(PointerEventData::InputButton::Left));
    button->OnSubmit(Submit());
    EXPECT_EQ(s_Clicks, 0);
    EXPECT_TRUE(EventTrace().empty());
    EXPECT_EQ(CoroutineDriver::Running(), 0);

    button->set_interactable(true);
    button->set_enabled(false);
    EventTrace().clear();
    button->OnPointerClick(Pointer(PointerEventData::InputButton::Left));
    button->OnSubmit(Submit());
    EXPECT_EQ(s_Clicks, 0);
    EXPECT_TRUE(EventTrace().empty());
    button->set_enabled(true);

    // The listener runs, turns the button off; no pressed look, no coroutine.
    s_Clicked = button;
    button->get_onClick()->AddListener(MorvaAction<>::Create([] { s_Clicked->set_interactable(false); }));
    EventTrace().clear();
    button->OnSubmit(Submit());
    EXPECT_EQ(s_Clicks, 1);
    EXPECT_EQ(EventTrace(), (Seen{ "D" }));  // only the setter's own disabled look
    EXPECT_EQ(CoroutineDriver::Running(), 0);
}

TEST_F(ButtonTest, ATapPressesSelectsThenHighlightsTheButton)
{
    Ref<GameObject> host = Engine().CreateGameObject("EventSystem");
    AddStandalone(host);
    Ref<TestRaycaster> raycaster = AddRaycaster("Canvas");
    Hit(raycaster, go, 0.0f, 1);
    raycaster->areas->Add(Rect(0.0f, 0.0f, 100.0f, 100.0f));
    EventTrace().clear();

    Script().touches.assign(1, MakeTouch(0, TouchPhase::Began, 50.0f, 50.0f));
    FrameAt(1.0f);
    EXPECT_EQ(m_System->get_currentSelectedGameObject().Get(), go.Get());
    EXPECT_EQ(button->Stored(), Selectable::SelectionState::Pressed);
    Script().touches.assign(1, MakeTouch(0, TouchPhase::Stationary, 50.0f, 50.0f));
    FrameAt(1.1f);
    EXPECT_EQ(button->Stored(), Selectable::SelectionState::Pressed);
    Script().touches.assign(1, MakeTouch(0, TouchPhase::Ended, 50.0f, 50.0f));
    FrameAt(1.2f);
    EXPECT_EQ(s_Clicks, 1);
    // Released and left, still selected: highlighted.
    EXPECT_EQ(button->Stored(), Selectable::SelectionState::Highlighted);
    EXPECT_EQ(EventTrace().back(), "H");

    // A right-button press changes nothing; making the button non-interactable drops the selection.
    button->OnPointerDown(Pointer(PointerEventData::InputButton::Right));
    EXPECT_EQ(button->Stored(), Selectable::SelectionState::Highlighted);
    button->set_interactable(false);
    EXPECT_TRUE(m_System->get_currentSelectedGameObject().Get() == nullptr);
    EXPECT_EQ(EventTrace().back(), "D");
}

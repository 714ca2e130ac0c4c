// The climbing table view's two camera layouts, its panel tweens and the chat list.
#include "Game/Games/CardGame4/CardGame4View.h"

#include "Game/Common/ListView.h"
#include "Game/Common/Tween.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/CardGame4/CardGame4Texts.h"
#include "Game/Session/SeatViewGroup.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Core/Object.h"
#include "Managed/Api/Rendering/Camera.h"
#include "Platform/ClassLibrary/Collections/Hashtable.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/String.h"

namespace game::cardgame4
{
    using MorvaEngine::Vector3;
    namespace vt = view_texts;

    namespace card_game4_view_panels
    {
        using Table = Ref<System::Collections::Hashtable>;
        using ObjectRef = Ref<MorvaEngine::GameObject>;
        Ref<System::String> PanelText(const char* text) { return Ref<System::String>(QuoraxStringNew(text)); }

        // Position and angles are applied in the camera's local space, so they are relative to its
        // parent.
        struct CameraPreset
        {
            Vector3 position, euler;
            float fieldOfView;
        };
        // The pitch of almost 90 degrees looks straight down on the table. The angled view is
        // tilted by about 59 degrees, with a slightly narrower field of view of 50.
        const CameraPreset kTopView{ Vector3(-11435.0f, -1100.0f, -204.6f), Vector3(89.9802f, 179.9999f, 0.0f), 52.0f };
        const CameraPreset kAngledView{ Vector3(-11435.0f, -1100.0f, -180.0f), Vector3(58.6845f, 180.0f, 0.0f), 50.0f };

        // The secondTime value is passed on as the tween's delay. The completion is the name of a
        // method, given as text, so the compiler does not notice when that method is renamed.
        struct PanelTween
        {
            Vector3 target;
            float time, secondTime;
            const char* completion;
        };
        const PanelTween kPopIn{ Vector3(1.0f, 1.0f, 1.0f), 1.0f, 0.01f, TableViewBase::kShownMethod };
        // The scale stops at 0.1 and not at zero, so the object is still visible when the tween
        // ends. The completion method is what should take it off the screen.
        const PanelTween kShrinkOut{ Vector3(0.1f, 0.1f, 0.1f), 1.0f, 1.0f, "HideObject" };
        const PanelTween kSlideIn{ Vector3(11.0f, -3.9f, 0.0f), 0.3f, 0.01f, TableViewBase::kShownMethod2 };
        const Vector3 kSnapPosition(11.0f, -5.8f, 0.0f), kShowPosition(11.0f, -49.7f, 0.0f);
        constexpr int32_t kPanelEase = 17;
        constexpr float kScrollDelay = 0.05f;

        // The same object is moved or scaled and handed to the completion method as its argument,
        // while the completion is addressed to the view's game object.
        Table PanelTable(const char* targetKey, const PanelTween& tween, ObjectRef object, ObjectRef view)
        {
            Table table = New<System::Collections::Hashtable>();
            // The key must fit the tween that gets the table: kScale goes with ScaleTo and
            // kPosition with MoveTo, because the target vector is stored under this name.
            table->set_Item(PanelText(targetKey), quorax::Box(tween.target));
            table->set_Item(PanelText(Tween::kTime), quorax::Box(tween.time));
            table->set_Item(PanelText(Tween::kDelay), quorax::Box(tween.secondTime));
            table->set_Item(PanelText(Tween::kEase), quorax::Box(kPanelEase));
            table->set_Item(PanelText(Tween::kLoop), quorax::Box(Tween::LoopKind::None));
            table->set_Item(PanelText(Tween::kComplete), PanelText(tween.completion));
            table->set_Item(PanelText(Tween::kCompleteArgument), object);
            table->set_Item(PanelText(Tween::kCompleteTarget), view);
            return table;
        }

        void ActivateIfInactive(const ObjectRef& object)
        {
            if (!object->get_activeSelf())
                object->SetActive(true);
        }

        // World positions are copied, so objects and anchors may have different parents. Rotation
        // and scale stay as they were. Both arrays need at least count entries.
        void MoveEach(const CardGame4View::Objects& moved, const CardGame4View::Transforms& anchors, int32_t count)
        {
            for (int32_t i = 0; i < count; ++i)
                moved->at(i)->get_transform()->set_position(anchors->at(i)->get_position());
        }
    }

    using namespace card_game4_view_panels;

    void CardGame4View::ToggleCameraLayout()
    {
        const bool old = stateFlag;
        // A true flag means the top view. PlayHand reads the same flag and lays cards out without
        // a throw animation while it is set.
        stateFlag = !old;
        seatGroup->SetCompactAll(!old);
        const CameraPreset& preset = stateFlag ? kTopView : kAngledView;
        Ref<MorvaEngine::Transform> camera = tableCamera->get_transform();
        camera->set_localPosition(preset.position);
        camera->set_localEulerAngles(preset.euler);
        tableCamera->set_fieldOfView(preset.fieldOfView);
        // Seat states are shown in the angled view and hidden in the top view.
        ShowSeatStates(!stateFlag);
        if (stateFlag)
        {
            // The length of topAnchors1 controls both loops here, so cardsLeftAlerts, topAnchors2
            // and cameraMovable2 must be at least as long.
            MoveEach(cardsLeftAlerts, topAnchors1, topAnchors1->get_Length());
            for (int32_t i = 0; i < topAnchors1->get_Length(); ++i)
                cameraMovable2->at(i)->set_position(topAnchors2->at(i)->get_position());
        }
        else
        {
            // In this branch the length of cameraMovable2 is the limit, so cardsLeftAlerts and
            // both angled anchor arrays must reach it.
            MoveEach(cardsLeftAlerts, angledAnchors1, cameraMovable2->get_Length());
            for (int32_t i = 0; i < cameraMovable2->get_Length(); ++i)
                cameraMovable2->at(i)->set_position(angledAnchors2->at(i)->get_position());
        }
    }

    void CardGame4View::PopIn(ObjectRef object)
    {
        // The object is switched on before its tween starts, so the growth can be seen. It grows
        // from whatever scale it has at that moment; no starting scale is set.
        ActivateIfInactive(object);
        Tween::ScaleTo(object, PanelTable(Tween::kScale, kPopIn, object, get_gameObject()));
    }

    void CardGame4View::ShrinkOut(ObjectRef object)
    {
        object->get_transform();  // a missing object fails before the tween
        Tween::ScaleTo(object, PanelTable(Tween::kScale, kShrinkOut, object, get_gameObject()));
    }

    void CardGame4View::SlideIn(ObjectRef object)
    {
        ActivateIfInactive(object);
        Tween::MoveTo(object, PanelTable(Tween::kPosition, kSlideIn, object, get_gameObject()));
    }

    void CardGame4View::SnapPanel(ObjectRef object) { QuickMove(object, kSnapPosition.x, kSnapPosition.y, kSnapPosition.z); }

    // The target lies at y -49.7, far below the open position. Callers place the panel first, at y
    // -3 or -10, and that is where its movement begins.
    void CardGame4View::ShowPanel(ObjectRef object) { MoveToShow(object, kShowPosition.x, kShowPosition.y, kShowPosition.z); }

    void CardGame4View::HideObject2(ObjectRef object) { object->get_gameObject()->SetActive(false); }

    void CardGame4View::AddChatLine(StringRef entry)
    {
        chatLines->Add(entry);
        // The list view takes a plain array, so all lines are copied and the list is filled again
        // for each new entry.
        Ref<Array<Ref<System::Object>>> items = Array<Ref<System::Object>>::New(chatLines->get_Count());
        for (int32_t i = 0; i < chatLines->get_Count(); ++i)
            items->at(i) = chatLines->get_Item(i);
        ListViewUtil::Fill(chatList, items, nullptr, 1);
        // Scrolling waits 0.05 seconds after the list has been filled. RunDelayedAction then sets
        // the scrollbar to 0; the slot argument is not used by that action.
        StartDelayedAction(kScrollChat, 0, kScrollDelay);
    }

    CardGame4View::StringRef CardGame4View::JoinTexts(Ref<Array<StringRef>> texts)
    {
        // An empty array gives an empty text, but a null array is not accepted, since its length
        // is read first.
        return texts->get_Length() == 0 ? System::String::Empty() : System::String::Concat(texts);
    }

    void CardGame4View::ShowSeatStateMarks()
    {
        // This undoes the hiding that RefreshItem does for seats without a player or name. A
        // missing array or missing entries are skipped.
        for (int32_t i = 0; seatStateMarks.Get() != nullptr && i < seatStateMarks->get_Length(); ++i)
            if (MorvaEngine::Object::op_Implicit(seatStateMarks->at(i)))
                seatStateMarks->at(i)->SetActive(true);
    }

    void CardGame4View::ShowStandHint() { standHint->get_gameObject()->SetActive(true); }

    void CardGame4View::HidePopup() { basePopup->SetActive(false); }

    void CardGame4View::LogObjectPosition()
    {
        const Vector3 p = quickChatPanel->get_transform()->get_position();
        LevelLog::Error(System::String::Concat(PanelText(vt::kPanelPositionLog),
                                               System::String::Format(PanelText(vt::kPositionFormat), quorax::Box(p.x), quorax::Box(p.y), quorax::Box(p.z))));
    }
}

// A drop-down made by the default controls in the headless player, driven by injected touches
// and read back from the OpenGL ES device's pixels: a tap opens its list (one list however often
// it is asked to open; entries "Item i: text" after the item template, the current one on and
// selected, explicit navigation in option order, the content as tall as its entries, a fade
// from 0 to 1 over 0.15 s of real time, a transparent blocker just below it over the canvas);
// a tap on "Option B" fires once with 1 and shows it as caption; a tap outside closes a
// reopened list through the blocker, a second Show during the fade-out does nothing, and the
// list's pixels are gone after the fade even with the time scale at 0; hovering an entry
// selects it and a cancel on it closes the list. Lists that would leave the canvas open upward
// or to the other side.
// The player without the shell has no back buffer, so the camera draws into a render texture
// of the screen's size, which is read.
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Core/Object.h"
#include "Managed/Api/Core/Time.h"
#include "Managed/Api/Events/MorvaAction.h"
#include "Managed/Api/UI/Canvas.h"
#include "Managed/UI/Core/GraphicRaycaster.h"
#include "Managed/UI/EventSystems/EventSystem.h"
#include "Managed/UI/Tests/Scenarios/TouchScenarioSupport.h"
#include "Managed/UI/Utility/DefaultControls.h"
#include "Managed/UI/Widgets/Dropdown.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/Text.h"
#include "Managed/UI/Widgets/Toggle.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/UI/Canvas/Canvas.h"

using quorax::Ref;
using MorvaEngine::Vector2;
using MorvaEngine::Vector3;
using MorvaEngine::UI::DefaultControls;
using MorvaEngine::UI::Dropdown;
using scenario::Frame;
using namespace touchscenario;

namespace
{
    const int32_t kFinger = 4;
    const int kWidth = 320, kHeight = 480;
    std::vector<int32_t> s_Values;
}

// [SECTION] The scenario's scripts
class ScenarioDropdownDriver : public MorvaEngine::ManagedBehaviour
{
    QUORAX_CLASS(ScenarioDropdownDriver, "", "ScenarioDropdownDriver", MorvaEngine::ManagedBehaviour)
};

QUORAX_REGISTER(ScenarioDropdownDriver, "ScenarioScripts.dll") { QUORAX_CONSTRUCTOR(); }

namespace
{
    DataFolderOptions ScenarioOptions() { return TouchScenarioOptions("ScenarioDropdownDriver", {"GraphicRaycaster", "Image", "Text", "Button", "Toggle", "Dropdown", "ScrollRect", "Scrollbar", "Mask"}); }

    Ref<System::String> Str(const char* text) { return Ref<System::String>(QuoraxStringNew(text)); }
    Ref<MorvaEngine::RectTransform> RectOf(const GameObjectRef& go) { return quorax::Cast<MorvaEngine::RectTransform>(go->get_transform()); }
    bool Same(Ref<System::Object> a, Ref<System::Object> b) { return a.Get() == b.Get(); }

    // [SECTION] Pixels
    CameraCanvas s_Drawn;
    Rgb PixelAt(int x, int y) { return s_Drawn.PixelAt(x, y); }
    bool Near(const Rgb& p, const Rgb& q)
    {
        const bool near = abs(p.r - q.r) <= 1 && abs(p.g - q.g) <= 1 && abs(p.b - q.b) <= 1;
        if (!near)
            printf("  pixel (%d, %d, %d), expected (%d, %d, %d)\n", p.r, p.g, p.b, q.r, q.g, q.b);
        return near;
    }

    bool Differs(const Rgb& p, const Rgb& q) { return abs(p.r - q.r) > 1 || abs(p.g - q.g) > 1 || abs(p.b - q.b) > 1; }

    // [SECTION] Touches (the view's y grows downwards, the canvas's upwards)
    MainView* s_View = nullptr;
    void Tap(double x, double y)
    {
        Finger(s_View, kFinger, host::kTouchPhaseBegan, host::kTouchesBegan, x, kHeight - y);
        Frame();
        Finger(s_View, kFinger, host::kTouchPhaseEnded, host::kTouchesEnded, x, kHeight - y);
        Frame();
    }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            Frame();
    }

    // [SECTION] The drop-down's objects
    // The shown list under the control, or null.
    GameObjectRef ListOf(const GameObjectRef& control)
    {
        Ref<MorvaEngine::Transform> list = control->get_transform()->Find(Str(Dropdown::kListName));
        return list.Get() != nullptr ? list->get_gameObject() : nullptr;
    }
    int CountChildren(const GameObjectRef& parent, const char* name)
    {
        int count = 0;
        Ref<MorvaEngine::Transform> t = parent->get_transform();
        for (int32_t i = 0; i < t->get_childCount(); ++i)
            count += scenario::Utf8(t->GetChild(i)->get_gameObject()->get_name()) == name ? 1 : 0;
        return count;
    }
    float ListAlpha(const GameObjectRef& list) { return list->GetComponent<MorvaEngine::CanvasGroup>()->get_alpha(); }
    // True when the rect transform's corners lie inside the canvas's rect (in the canvas's
    // space: a camera's canvas has world units of its own); otherwise prints them.
    bool OnCanvas(const GameObjectRef& go, const GameObjectRef& canvas)
    {
        Ref<quorax::Array<Vector3>> corners = quorax::Array<Vector3>::New(4);
        RectOf(go)->GetWorldCorners(corners);
        const MorvaEngine::Rect area = RectOf(canvas)->get_rect();
        const Vector3 low = RectOf(canvas)->InverseTransformPoint(corners->at(0));
        const Vector3 high = RectOf(canvas)->InverseTransformPoint(corners->at(2));
        const float slack = 0.01f;
        const bool inside = low.x >= area.get_xMin() - slack && low.y >= area.get_yMin() - slack && high.x <= area.get_xMax() + slack &&
                            high.y <= area.get_yMax() + slack;
        if (!inside)
            printf("  corners (%g, %g) to (%g, %g) in the canvas's (%g, %g) to (%g, %g)\n", low.x, low.y, high.x, high.y, area.get_xMin(),
                   area.get_yMin(), area.get_xMax(), area.get_yMax());
        return inside;
    }
    GameObjectRef NewDropdown(const GameObjectRef& canvas, const char* name, float x, float y, float width)
    {
        GameObjectRef control = DefaultControls::CreateDropdown(DefaultControls::Resources{});
        control->set_name(Str(name));
        control->get_transform()->SetParent(canvas->get_transform(), false);
        PlaceAtLowerLeft(control, x, y, width, 30);
        return control;
    }

    // The open list of the tapped drop-down at (60, 300), 200 x 30, with options A, B, C.
    void CheckOpenList(const GameObjectRef& control, const GameObjectRef& canvas)
    {
        Ref<Dropdown> dropdown = control->GetComponent<Dropdown>();
        GameObjectRef list = ListOf(control);
        CHECK(list.Get() != nullptr);
        if (list.Get() == nullptr)
            return;
        CHECK(list->get_activeSelf());
        Ref<MorvaEngine::UI::Dropdown::DropdownItem> itemTemplate = list->GetComponentInChildren<Dropdown::DropdownItem>(true);
        CHECK(itemTemplate.Get() != nullptr);
        Ref<MorvaEngine::Transform> content = itemTemplate->get_transform()->get_parent();
        CHECK(content->get_childCount() == 4);
        CHECK(!content->GetChild(0)->get_gameObject()->get_activeSelf());
        const char* names[] = {"Item 0: Option A", "Item 1: Option B", "Item 2: Option C"};
        Ref<MorvaEngine::UI::Toggle> toggles[3];
        for (int i = 0; i < 3; ++i)
        {
            GameObjectRef entry = content->GetChild(i + 1)->get_gameObject();
            CHECK(scenario::Utf8(entry->get_name()) == names[i]);
            toggles[i] = entry->GetComponent<MorvaEngine::UI::Toggle>();
            CHECK(toggles[i]->get_isOn() == (i == dropdown->get_value()));
            CHECK(scenario::Utf8(entry->GetComponentInChildren<MorvaEngine::UI::Text>()->get_text()) == DefaultControls::kOptionTexts[i]);
        }
        CHECK(Same(MorvaEngine::EventSystems::EventSystem::get_current()->get_currentSelectedGameObject(),
                   toggles[dropdown->get_value()]->get_gameObject()));
        for (int i = 0; i < 3; ++i)
        {
            CHECK(toggles[i]->get_navigation().get_mode() == MorvaEngine::UI::Navigation::Mode::Explicit);
            CHECK(Same(toggles[i]->FindSelectableOnDown(), i < 2 ? toggles[i + 1] : nullptr));
            CHECK(Same(toggles[i]->FindSelectableOnUp(), i > 0 ? toggles[i - 1] : nullptr));
        }
        // The item template lies 4 units inside each end of the content: 4 + 3 x 20 + 4.
        CHECK(quorax::Cast<MorvaEngine::RectTransform>(content)->get_rect().get_height() == 68.0f);
        CHECK(RectOf(list)->get_rect().get_height() == 68.0f);

        // The blocker: over the whole canvas, just below the list, drawing nothing.
        Ref<MorvaEngine::Transform> blocker = canvas->get_transform()->Find(Str(Dropdown::kBlockerName));
        CHECK(blocker.Get() != nullptr);
        if (blocker.Get() == nullptr)
            return;
        Ref<MorvaEngine::RectTransform> blockerRect = quorax::Cast<MorvaEngine::RectTransform>(blocker);
        CHECK(blockerRect->get_anchorMin() == Vector2(0, 0));
        CHECK(blockerRect->get_anchorMax() == Vector2(1, 1));
        CHECK(blockerRect->get_sizeDelta() == Vector2(0, 0));
        Ref<MorvaEngine::Canvas> blockerCanvas = blocker->GetComponent<MorvaEngine::Canvas>();
        CHECK(blockerCanvas->get_overrideSorting());
        CHECK(blockerCanvas->get_sortingOrder() == Dropdown::kListSortingOrder - 1);
        CHECK(list->GetComponent<MorvaEngine::Canvas>()->get_sortingOrder() == Dropdown::kListSortingOrder);
        CHECK(blocker->GetComponent<MorvaEngine::UI::Image>()->get_color().a == 0.0f);
    }

    void Play(const std::string& bundle, int argc, char** argv)
    {
        MainView view(host::MakeRect(0, 0, kWidth, kHeight));
        s_View = &view;
        StartOnTouchScreen(bundle, argc, argv, view, kWidth, kHeight);

        s_Drawn.Create(kWidth, kHeight);
        GameObjectRef canvas = s_Drawn.canvas;

        GameObjectRef control = NewDropdown(canvas, "Choice", 60, 300, 200);
        Ref<Dropdown> dropdown = control->GetComponent<Dropdown>();
        dropdown->get_onValueChanged()->AddListener(MorvaEngine::Events::MorvaAction<int32_t>::Create([](int32_t v) { s_Values.push_back(v); }));
        Frames(2);
        CHECK(scenario::Utf8(dropdown->get_captionText()->get_text()) == "Option A");
        // Where the list will lie, below the control.
        const Rgb background = PixelAt(70, 250);
        CHECK(ListOf(control).Get() == nullptr);

        // A tap opens the list; asking again while it is open builds no second one.
        Tap(160, 315);
        CHECK(CountChildren(control, Dropdown::kListName) == 1);
        dropdown->Show();
        CHECK(CountChildren(control, Dropdown::kListName) == 1);
        CHECK(CountChildren(canvas, Dropdown::kBlockerName) == 1);
        GameObjectRef list = ListOf(control);
        CHECK(list.Get() != nullptr);
        if (list.Get() == nullptr)
            return;
        // Opened two frames ago: 0.04 s into the 0.15 s fade.
        CHECK(ListAlpha(list) > 0.0f && ListAlpha(list) < 1.0f);
        Frames(8);
        CHECK(ListAlpha(list) == 1.0f);
        CheckOpenList(control, canvas);
        CHECK(Differs(PixelAt(70, 250), background));

        // "Option B" is the middle entry: 4 + 20 above the content's bottom at 234.
        Tap(150, 268);
        CHECK(s_Values == std::vector<int32_t>{1});
        CHECK(dropdown->get_value() == 1);
        CHECK(scenario::Utf8(dropdown->get_captionText()->get_text()) == "Option B");
        CHECK(CountChildren(canvas, Dropdown::kBlockerName) == 0);
        Frames(10);
        CHECK(ListOf(control).Get() == nullptr);
        CHECK(Near(PixelAt(70, 250), background));

        // Reopened, the current entry chosen again: closes without firing.
        Tap(160, 315);
        Frames(8);
        CheckOpenList(control, canvas);
        Tap(150, 268);
        CHECK(s_Values == std::vector<int32_t>{1});
        CHECK(CountChildren(canvas, Dropdown::kBlockerName) == 0);
        Frames(10);
        CHECK(ListOf(control).Get() == nullptr);

        // Reopened, a tap outside hits the blocker; Show while the list fades out does nothing;
        // with the time scale at 0 the list still goes 0.15 s of real time later.
        Tap(160, 315);
        Frames(8);
        list = ListOf(control);
        CHECK(list.Get() != nullptr);
        MorvaEngine::Time::set_timeScale(0.0f);
        Tap(160, 100);
        CHECK(s_Values == std::vector<int32_t>{1});
        CHECK(CountChildren(canvas, Dropdown::kBlockerName) == 0);
        dropdown->Show();
        CHECK(CountChildren(control, Dropdown::kListName) == 1);
        CHECK(CountChildren(canvas, Dropdown::kBlockerName) == 0);
        CHECK(Same(ListOf(control), list));
        Frames(2);
        CHECK(ListOf(control).Get() != nullptr);
        Frames(6);
        CHECK(ListOf(control).Get() == nullptr);
        CHECK(Near(PixelAt(70, 250), background));
        MorvaEngine::Time::set_timeScale(1.0f);

        // Hovering an entry of an open list selects it; a cancel on an entry hides the list.
        dropdown->Show();
        Frames(8);
        list = ListOf(control);
        CHECK(list.Get() != nullptr);
        if (list.Get() == nullptr)
            return;
        Ref<MorvaEngine::Transform> entries = list->GetComponentInChildren<Dropdown::DropdownItem>(true)->get_transform()->get_parent();
        Ref<Dropdown::DropdownItem> last = entries->GetChild(3)->GetComponent<Dropdown::DropdownItem>();
        Ref<MorvaEngine::EventSystems::EventSystem> system = MorvaEngine::EventSystems::EventSystem::get_current();
        last->OnPointerEnter(quorax::New<MorvaEngine::EventSystems::PointerEventData>(system));
        CHECK(Same(system->get_currentSelectedGameObject(), last->get_gameObject()));
        last->OnCancel(quorax::New<MorvaEngine::EventSystems::BaseEventData>(system));
        Frame();  // destruction happens at the end of the frame
        CHECK(CountChildren(canvas, Dropdown::kBlockerName) == 0);
        CHECK(Same(system->get_currentSelectedGameObject(), control));
        Frames(10);
        CHECK(ListOf(control).Get() == nullptr);
        CHECK(s_Values == std::vector<int32_t>{1});

        // Staying on the canvas: one near the bottom opens upward; one whose list reaches past
        // the right edge opens to the left.
        GameObjectRef low = NewDropdown(canvas, "Low", 60, 10, 200);
        GameObjectRef right = NewDropdown(canvas, "Right", 200, 200, 100);
        Ref<MorvaEngine::RectTransform> rightTemplate = right->GetComponent<Dropdown>()->get_template();
        rightTemplate->set_anchorMin(Vector2(1, 0));
        rightTemplate->set_anchorMax(Vector2(1, 0));
        rightTemplate->set_pivot(Vector2(0, 1));
        rightTemplate->set_sizeDelta(Vector2(150, 150));
        Frames(2);
        const struct
        {
            GameObjectRef go;
            Vector2 pivot;  // the template's (0.5, 1) or (0, 1), flipped on the axis that left
        } flips[] = {{low, Vector2(0.5f, 0)}, {right, Vector2(1, 1)}};
        for (const auto& flip : flips)
        {
            flip.go->GetComponent<Dropdown>()->Show();
            Frames(2);
            GameObjectRef shown = ListOf(flip.go);
            CHECK(shown.Get() != nullptr);
            if (shown.Get() == nullptr)
                continue;
            CHECK(RectOf(shown)->get_pivot() == flip.pivot);
            CHECK(OnCanvas(shown, canvas));
            flip.go->GetComponent<Dropdown>()->Hide();
            Frames(10);
        }

        StopTouches();
        s_Drawn.Destroy();
    }

    void PlayChecked(const std::string& bundle, int argc, char** argv) { PlayReportingExceptions(&Play, bundle, argc, argv); }
}

int main(int argc, char** argv)
{
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    return scenario::Run(argc, argv, {"morva_ui_dropdown", &ScenarioOptions, &PlayChecked, "drop-down scenario passed"});
}

/*
 * Fills a linked pair of drop-downs from the game option table and opens a scene's entry panel.
 * For the drop-downs, Start fills both lists and then listens to the first, whose changes rebuild
 * the second. For the panel, Start makes sure of the application object before ShowEntryPanel
 * replaces the scene's own objects with a registered panel. Started guards one component, while
 * the static PanelShown guards the whole process.
 */
#include "Game/UI/SceneEntry.h"
#include "Game/Common/GameText.h"
#include "Game/Common/SceneEntryTexts.h"

#include "Game/Common/AppMain.h"
#include "Game/Common/GameRoot.h"
#include "Game/Session/Pack/GameOptionTable.h"
#include "Game/Common/PanelRegistry.h"
#include "Managed/Api/Events/MorvaAction.h"
#include "Managed/UI/Widgets/Dropdown.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using MorvaEngine::Object;
    using MorvaEngine::UI::Dropdown;
    namespace entry_texts = scene_entry_texts;

    // [SECTION] GroupItemDropdowns
    void GroupItemDropdowns::Start()
    {
        // The listener is added after filling, so a value change raised during the fill cannot
        // reach OnFirstChanged.
        Fill(First, Second);
        First->get_onValueChanged()->AddListener(MorvaEngine::Events::MorvaAction<int32_t>::Bind<&GroupItemDropdowns::OnFirstChanged>(
            Ref<GroupItemDropdowns>(this)));
    }

    // Appends to whatever the list already holds, so callers clear the drop-down first.
    void GroupItemDropdowns::AddItems(Ref<Dropdown> list, int32_t group)
    {
        Ref<Array<Ref<System::String>>> items = GameOptionTable::get_Instance()->Names->at(group);
        Ref<System::Collections::Generic::List<Ref<System::String>>> names = New<System::Collections::Generic::List<Ref<System::String>>>();
        for (int32_t i = 0; i < items->get_Length(); ++i)
            names->Add(items->at(i));
        list->AddOptions(names);
    }

    // Writes the caption texts directly and leaves the selected values alone. Titles and Names are
    // read with the same group number, and the group needs at least one item because item 0 gives
    // the second caption.
    void GroupItemDropdowns::Caption(Ref<Dropdown> first, Ref<Dropdown> second, int32_t group)
    {
        Ref<GameOptionTable> table = GameOptionTable::get_Instance();
        first->get_captionText()->set_text(table->Titles->at(group));
        second->get_captionText()->set_text(table->Names->at(group)->at(0));
    }

    // The table needs at least one group, as group 0 always fills the second list. With 14 titles
    // the captions show group 13; with 13 titles they show group 0.
    void GroupItemDropdowns::Fill(Ref<Dropdown> first, Ref<Dropdown> second)
    {
        Clear(first, second);
        Ref<Array<Ref<System::String>>> titles = GameOptionTable::get_Instance()->Titles;
        Ref<System::Collections::Generic::List<Ref<System::String>>> names = New<System::Collections::Generic::List<Ref<System::String>>>();
        for (int32_t i = 0; i < titles->get_Length(); ++i)
            names->Add(titles->at(i));
        first->AddOptions(names);
        AddItems(second, 0);
        // A table without a group 13 captions group 0 (it would read past its end).
        Caption(first, second, titles->get_Length() > kCaptionGroup ? kCaptionGroup : 0);
    }

    void GroupItemDropdowns::OnFirstChanged(int32_t group)
    {
        Second->ClearOptions();
        AddItems(Second, group);
        Caption(First, Second, group);
    }

    void GroupItemDropdowns::Clear(Ref<Dropdown> first, Ref<Dropdown> second)
    {
        first->ClearOptions();
        second->ClearOptions();
    }

    // [SECTION] SceneEntry
    void SceneEntry::Start()
    {
        UiEventBehaviour::Start();
        // Set before the Started test, so a repeated Start still makes this component the current
        // instance.
        Instance = Ref<SceneEntry>(this);
        if (Started)
            return;
        // Set before the calls below, so a Start arriving while they run returns early.
        Started = true;
        AppMain::EnsureInstance(kAppRunMode);
        ShowEntryPanel();
    }

    // For the name "Hall" and number 2 the result is the prefix, "Hall", the scene text, "2" and
    // the suffix, in that order.
    Ref<System::String> SceneEntry::PanelName(Ref<System::String> objectName, int32_t number)
    {
        return System::String::Concat(game::Text(entry_texts::kPanelPrefix), objectName, game::Text(entry_texts::kPanelScene),
                                      System::String::Concat(System::ToString(number), game::Text(entry_texts::kPanelSuffix)));
    }

    void SceneEntry::ShowEntryPanel()
    {
        if (Object::op_Implicit(GameRoot::get_Instance()) || PanelShown != 0 || PanelRegistry::GetPanels()->get_Count() > 0)
            return;
        // Marked before anything is removed or opened, and it stays set even when Open returns
        // null, so there is no second try.
        PanelShown = 1;
        // Read now because destroying the parent below also destroys this component's own object.
        Ref<System::String> name = get_gameObject()->get_name();
        // The tag is null until SetPlaceholderTag runs, and without it no placeholder is looked
        // for.
        if (PlaceholderTag.Get() != nullptr)
        {
            Ref<MorvaEngine::GameObject> placeholder = MorvaEngine::GameObject::FindGameObjectWithTag(PlaceholderTag);
            if (Object::op_Implicit(placeholder))
                Object::DestroyImmediate(placeholder);
        }
        Ref<MorvaEngine::Transform> parent = get_transform()->get_parent();
        // An object without a parent stays in the scene.
        if (Object::op_Implicit(parent))
            Object::DestroyImmediate(parent->get_gameObject());
        Ref<PanelRecord> record = PanelRegistry::Open(PanelName(name, Number));
        if (record.Get() != nullptr)
            record->Tag = System::String::Concat(name, game::Text(entry_texts::kTitleSuffix));
    }

    void SceneEntry::SetPlaceholderTag() { PlaceholderTag = game::Text(entry_texts::kPlaceholderTag); }

    // Lets another component open the entry panel in the same process. Started belongs to each
    // component and is not reset, so one that has already started will not open it again from
    // Start.
    void SceneEntry::ResetForTests()
    {
        Instance = nullptr;
        PanelShown = 0;
        PlaceholderTag = nullptr;
    }
}

QUORAX_REGISTER(game::GroupItemDropdowns, game::kGameImage)
{
    QUORAX_FIELD(First);
    QUORAX_FIELD(Second);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Start, QUORAX_PRIVATE);
    QUORAX_METHOD(Fill);
    QUORAX_METHOD(OnFirstChanged);
    QUORAX_METHOD(Clear);
}
QUORAX_REGISTER(game::SceneEntry, game::kGameImage)
{
    QUORAX_FIELD(Started);
    QUORAX_FIELD(Target);
    QUORAX_FIELD(Number);
    QUORAX_FIELD(Instance);
    QUORAX_FIELD(ClassInitialised);
    QUORAX_FIELD(PanelShown);
    QUORAX_FIELD(PlaceholderTag);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(ShowEntryPanel);
    QUORAX_METHOD(SetPlaceholderTag);
    QUORAX_METHOD(IsEntry);
    QUORAX_METHOD(PanelName);
}

/*
 * Fills a table hub's panel references from the scene and passes UI events on to its plug-ins.
 * Binding runs the base step first, then searches for its children by name and keeps the reference
 * already there when a search fails, so references set beforehand act as defaults. The seat panel
 * has a separate call, since its path depends on the variant's settings. The event methods share
 * one loop over the plug-in list, which stops at the first plug-in that handles the event.
 */
#include "Game/Games/Common/Mahjong/TableUiHub.h"

#include "Game/Games/Common/Mahjong/MarkerBonus.h"
#include "Game/Common/SmallHelpers.h"
#include "Game/Common/UiItem.h"
#include "Game/Games/Common/Mahjong/MahjongTable.h"
#include "Game/Games/Common/Mahjong/SeatInfoView.h"
#include "Game/Games/Common/Mahjong/TableHelpers.h"
#include "Game/Games/Common/Mahjong/TablePlugins.h"
#include "Game/Games/Common/TableTexts.h"
#include "Game/Games/Common/Mahjong/ActionPanel.h"
#include "Game/Common/PanelBase.h"
#include "Game/UI/TableChatPanel.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/UI/Widgets/Image.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace game
{
    using namespace table_texts;
    using System::String;

    namespace
    {
        // Without the prefix the child name alone is the search text; with it, the name is taken
        // as a path under the hub's prefix.
        Ref<MorvaEngine::GameObject> FindUiObject(const char* child, bool prefixed)
        {
            Ref<String> name = Ref<String>(QuoraxStringNew(child));
            if (prefixed)
                name = String::Concat(Ref<String>(QuoraxStringNew(kHubPathPrefix)), name);
            return MorvaEngine::GameObject::Find(name);
        }

        // The component of type T on the object found there, or the reference as it was.
        template<class T>
        void TakeFound(Ref<T>& field, const char* child)
        {
            Ref<MorvaEngine::GameObject> found = FindUiObject(child, true);
            if (!MorvaEngine::Object::op_Implicit(found))
                return;
            Ref<T> component = found->GetComponent<T>();
            // An object without the component also leaves the field alone, so a failed lookup does
            // not replace an existing reference with null.
            if (MorvaEngine::Object::op_Implicit(component))
                field = component;
        }

        void TakeFound(Ref<MorvaEngine::GameObject>& field, const char* child, bool prefixed)
        {
            // A game object needs no component step, and here the caller chooses whether to
            // prefix, which EnsureSeatPanel relies on.
            Ref<MorvaEngine::GameObject> found = FindUiObject(child, prefixed);
            if (MorvaEngine::Object::op_Implicit(found))
                field = found;
        }
    }

    Ref<TableUiHub> TableUiPlugin::get_Hub() { return As<TableUiHub>(hub); }

    // The list exists from construction, so plug-ins can be added before Init has run.
    TableUiHub::TableUiHub() { plugins = New<PluginList>(); }

    void TableUiHub::Init(Ref<MahjongTable> value)
    {
        TablePanelHost::Init(value);
        TakeFound(actionPanel, kActionPanelPath);
        TakeFound(chatPanel, kChatPanelPath);
        TakeFound(effects, kEffectsPath);
        TakeFound(seatNumbers, kSeatNumbersPath);
        TakeFound(quickBar, kQuickBarPath, true);
        TakeFound(newHandHidden, kNewHandHiddenPath, true);
        TakeFound(markerBanner, kMarkerBannerPath);
        TakeFound(bonusSettlement, kBonusSettlementPath);
    }

    void TableUiHub::EnsureSeatPanel(Ref<VariantTableSettings> record)
    {
        // A panel already held is kept and the record is not consulted. If the search below finds
        // nothing, the field stays unset and the next call searches again.
        if (MorvaEngine::Object::op_Implicit(seatPanel))
            return;
        // A missing record counts as unprefixed; the null test has to stand before the read of
        // prefixedPaths.
        TakeFound(seatPanel, kSeatPanelPath, record.Get() != nullptr && record->prefixedPaths);
    }

    template<class Hook>
    bool TableUiHub::Forward(Hook hook)
    {
        if (plugins.Get() == nullptr)
            return false;
        bool handled = false;
        // The count is read again on each pass, and a true answer ends the loop before the next
        // plug-in is asked. With three plug-ins of which the second answers true, indexes 0 and 1
        // are called and the third does not hear of the event.
        for (int32_t i = 0; i < plugins->get_Count() && !handled; ++i)
            handled = hook(plugins->get_Item(i));
        return handled;
    }

    bool TableUiHub::OnItemClick(Ref<UiItem> item)
    {
        // The lambda can capture by reference because Forward calls it before returning and does
        // not keep it.
        return Forward([&](Ref<TableUiPlugin> plugin) { return plugin->OnItemClick(item); });
    }

    bool TableUiHub::OnItemToggled(Ref<UiItem> item, bool on)
    {
        return Forward([&](Ref<TableUiPlugin> plugin) { return plugin->OnItemToggled(item, on); });
    }

    bool TableUiHub::OnItemValue(Ref<UiItem> item, float value)
    {
        return Forward([&](Ref<TableUiPlugin> plugin) { return plugin->OnItemValue(item, value); });
    }

    bool TableUiHub::OnItemText(Ref<UiItem> item, StringRef text)
    {
        return Forward([&](Ref<TableUiPlugin> plugin) { return plugin->OnItemText(item, text); });
    }

    bool TableUiHub::OnItemNumber(Ref<UiItem> item, int32_t number)
    {
        return Forward([&](Ref<TableUiPlugin> plugin) { return plugin->OnItemNumber(item, number); });
    }
}

QUORAX_REGISTER(game::TableUiPlugin, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Hub);
    QUORAX_METHOD(OnNotify);
    QUORAX_METHOD(OnItemClick);
    QUORAX_METHOD(OnItemToggled);
    QUORAX_METHOD(OnItemValue);
    QUORAX_METHOD(OnItemText);
    QUORAX_METHOD(OnItemNumber);
    QUORAX_METHOD(OnItemHeld);
}

QUORAX_REGISTER(game::TableUiHub, game::kGameImage)
{
    QUORAX_FIELD(plugins);
    QUORAX_FIELD(subPanel);
    QUORAX_FIELD(seatNumbers);
    QUORAX_FIELD(actionPanel);
    QUORAX_FIELD(seatViews);
    QUORAX_FIELD(newHandHidden);
    QUORAX_FIELD(resultPanel);
    QUORAX_FIELD(chatPanel);
    QUORAX_FIELD(bubbleFrames);
    QUORAX_FIELD(quickBar);
    QUORAX_FIELD(effects);
    QUORAX_FIELD(seatPanel);
    QUORAX_FIELD(viewStyleImage);
    QUORAX_FIELD(viewStyleSprites);
    QUORAX_FIELD(wildTile);
    QUORAX_FIELD(panelPair);
    QUORAX_FIELD(markerBanner);
    QUORAX_FIELD(bonusSettlement);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Init);
    QUORAX_METHOD(EnsureSeatPanel);
    QUORAX_METHOD(OnItemClick);
    QUORAX_METHOD(OnItemToggled);
    QUORAX_METHOD(OnItemValue);
    QUORAX_METHOD(OnItemText);
    QUORAX_METHOD(OnItemNumber);
}

// The table's small operations: the wiring of its views, the UI forwarders, the end of the
// waiting, the request throttle, the variant's name and help page, the special tiles as
// shown, the seat models' refresh, the board's seat label and the defaults.
#include "Game/Games/Common/Mahjong/MahjongTable.h"

#include "Game/Session/GameBase.h"
#include "Game/Common/GameRoot.h"
#include "Game/Common/RendererTint.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/baseFun/DataTableReader.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/Common/Mahjong/TileBoard.h"
#include "Game/Common/DebugSwitch.h"
#include "Game/Games/Common/Mahjong/SeatPlayer.h"
#include "Game/Games/Common/Mahjong/TableSupport.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Games/Common/Mahjong/ActionPanel.h"
#include "Game/Games/Common/Mahjong/TableUiHub.h"
#include "Game/Common/SeatUtil.h"
#include "Game/Games/Common/Mahjong/TileSeatBoard.h"
#include "Game/Common/MahjongRoundState.h"
#include "Managed/Api/Core/Time.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Action.h"

namespace game
{
    using namespace table_texts;
    using MorvaEngine::Object;
    using System::String;

    // [SECTION] Wiring
    void MahjongTable::InitViews()
    {
        Ref<MahjongTable> self(this);
        GetHud()->Init(self);
        Ref<TableScene> scene = GetScene();
        scene->Init(self);
        RendererTint::MatchFirst(scene->board->tableRenderers);
        // Set last, so the flag turns true only after both Init calls have returned.
        viewsInitialized = true;
    }

    bool MahjongTable::ForwardUiEvent1(Ref<System::Object> item) { return GetHud()->OnItemClick(As<UiItem>(item)); }

    // Offers a click to the action panel first and to the HUD only if the panel did not take it.
    // The result tells whether either of them handled the item.
    bool MahjongTable::OnSceneClick(Ref<UiItem> item)
    {
        // Items outside this table's own hierarchy are refused. The existence test must come
        // first, because the second test reads the item's transform.
        if (!Object::op_Implicit(item) || !item->get_transform()->IsChildOf(get_transform()))
            return false;
        Ref<TableUiHub> hud = GetHud();
        if (Object::op_Implicit(hud) && Object::op_Implicit(hud->actionPanel) && hud->actionPanel->OnClick(item))
            return true;
        // ForwardUiEvent1 calls through the HUD without testing it, so the test has to stand in
        // front of the call.
        return Object::op_Implicit(hud) && ForwardUiEvent1(item);
    }

    void MahjongTable::OnHubClick(Ref<UiItem> item, Ref<String> text)
    {
        (void)text;
        OnSceneClick(item);
    }

    bool MahjongTable::ForwardUiEvent2(Ref<System::Object> item, bool on) { return GetHud()->OnItemToggled(As<UiItem>(item), on); }

    bool MahjongTable::ForwardUiEvent3(Ref<System::Object> item, float value) { return GetHud()->OnItemValue(As<UiItem>(item), value); }

    bool MahjongTable::ForwardUiEvent4(Ref<System::Object> item, Ref<String> text) { return GetHud()->OnItemText(As<UiItem>(item), text); }

    bool MahjongTable::ForwardUiEvent5(Ref<System::Object> item, int32_t number) { return GetHud()->OnItemNumber(As<UiItem>(item), number); }

    void MahjongTable::StartSubFlow()
    {
        if (Ref<DebugSwitch> debug = DebugSwitch::instance; debug.Get() != nullptr && debug->on)
            LevelLog::Info(TableText(kSubFlowLog));
        // The waiting is ended before the coroutine is started, so the seat views begin their
        // refresh after that change.
        SetWaiting(false);
        StartCoroutine(RefreshSeatViews());
    }

    // [SECTION] Requests
    bool MahjongTable::ThrottledRequest(int32_t value, int32_t kind)
    {
        const float now = MorvaEngine::Time::get_realtimeSinceStartup();
        // With an interval of 1 second and the last request at 10.0, a call at 10.4 is refused
        // with a notice, while one at 11.0 goes through because the comparison is strict.
        if (now - lastRequestTime < requestInterval)
        {
            if (Ref<NoticeService> notices = NoticeService::get_Instance(); notices.Get() != nullptr)
                notices->ShowTimed(tooFastText, kTooFastSeconds);
            return false;
        }
        if (kind == kRequestKind2)
            OnRequestKind2(value);
        else if (kind == kRequestKind0)
            OnRequestKind0(value);
        else
            return false;
        // Reached only when a handler ran. Refused calls and unknown kinds leave the old time in
        // place, so repeated tapping does not prolong the wait.
        lastRequestTime = now;
        return true;
    }

    Ref<String> MahjongTable::GetVariantName() { return DataTableReader::GetText(kDataTableB, GetGameKind(), kVariantNameColumn, false); }

    void MahjongTable::ShowVariantHelp()
    {
        Ref<String> text = DataTableReader::GetText(kDataTableB, GetGameKind(), kVariantHelpColumn, false);
        // The help text reaches the page through this callback, which runs before the scene is
        // loaded; without a subscriber the scene is still loaded, but the text is dropped.
        if (onVariantPage.Get() != nullptr)
            onVariantPage->Invoke(text);
        GameRoot::LoadScene(TableText(kVariantPageScene), kVariantPageMode, nullptr);
    }

    // [SECTION] Queries
    Ref<Array<uint8_t>> MahjongTable::GetShownSpecialTiles()
    {
        Ref<MahjongRoundState> round = GetRoundData();
        if (round.Get() == nullptr || HasNoWildTiles())
            return nullptr;
        Ref<Array<uint8_t>> tiles = round->get_SpecialTiles();
        // This path hands on the array from get_SpecialTiles without copying it here, while the
        // shifting path below builds a new one. A caller must therefore not assume that it owns
        // the result and may write to it.
        if (tiles.Get() == nullptr || config.showPreviousTile == 0)
            return tiles;
        Ref<Array<uint8_t>> shown = Array<uint8_t>::New(tiles->get_Length());
        // The shifted codes go into the new array, so the round's special tiles stay as they are
        // for the rest of the game logic.
        for (int32_t i = 0; i < tiles->get_Length(); ++i)
            shown->at(i) = static_cast<uint8_t>(SeatUtil::PrevTileCode(static_cast<int8_t>(tiles->at(i))));
        return shown;
    }

    // [SECTION] Seats and the board's label
    void MahjongTable::RefreshSeatPlayers()
    {
        // The seat models are refreshed only between hands: once the draw is announced or play is
        // running, the call does nothing.
        if (drawAnnounced || isPlaying)
            return;
        Ref<TileSeatBoard> panels = As<TileSeatBoard>(seatPanels);
        if (panels.Get() == nullptr || panels->seats.Get() == nullptr)
            return;
        // Seats may be empty, so each entry is tested on its own and a gap does not stop the
        // refresh of the later ones.
        for (int32_t i = 0; i < panels->seats->get_Length(); ++i)
            if (Ref<SeatPlayer> seat = panels->seats->at(i); seat.Get() != nullptr)
                seat->Refresh();
    }

    void MahjongTable::UpdateSeatLabel()
    {
        Ref<TableScene> scene = GetScene();
        // Each link is tested before the next one is read through it, so a call made while the
        // scene is incomplete changes nothing.
        if (!Object::op_Implicit(scene) || !Object::op_Implicit(scene->board) || !Object::op_Implicit(scene->board->labelText))
            return;
        scene->board->labelText->set_text(String::Concat(TableText(kSeatLabelText), ToText(GameBase::GetMySeatValue())));
    }

    // The flag is held by SeatUtil and not by this table, so clearing it affects all code that
    // reads it there.
    void MahjongTable::ClearHandEndedFlag() { SeatUtil::set_handEnded(false); }
}

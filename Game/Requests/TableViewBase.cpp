/*
 * Runs what the table screens share: clicks, seat views, cards, tweens, the side panel and a tip
 * that can be dismissed for good. The seat views sit in seatGroup, filled by LoadSeatGroup;
 * several methods do nothing while it is null, others need it loaded. A click goes to the shared
 * menu first, then by the item's actionName to a switch or action, and last by its first parameter
 * to the tip. Tweens are described in hashtables and name their follow-up method as text. InitView
 * adds this view to static callbacks, and ReleaseView has to take it out again.
 */
#include "Game/Requests/TableViewBase.h"

#include "Game/Common/CardItem.h"
#include "Game/Common/ConfigTable.h"
#include "Game/Session/GameBase.h"
#include "Game/Common/GameSound.h"
#include "Game/Common/GameUi.h"
#include "Game/Common/GameUtil.h"
#include "Game/Common/ListComponent.h"
#include "Game/Common/ListView.h"
#include "Game/Common/TableHelpers.h"
#include "Managed/Api/Rendering/Material.h"
#include "Managed/Api/Rendering/Renderer.h"
#include "Managed/Api/Rendering/Texture.h"
#include "Game/Common/SettingsMenu.h"
#include "Game/Requests/TableRulesBase.h"
#include "Game/Common/TimedSignalComponent.h"
#include "Game/Common/Tween.h"
#include "Game/Common/AssetLoader.h"
#include "Game/Common/UiItem.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/RoomSession.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Session/SeatViewGroup.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Application/Application.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Core/Object.h"
#include "Managed/Api/Logging/Debug.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/Hashtable.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using MorvaEngine::Debug;
    using System::String;
    using StringRef = Ref<String>;

    namespace
    {
        StringRef Str(const char* utf8) { return StringRef(QuoraxStringNew(utf8)); }
        // Compares contents, not references, which is needed because Str makes a new string each
        // time. A null text is just unequal to the key.
        bool IsKey(const StringRef& text, const char* key) { return String::op_Equality(text, Str(key)); }
        void SetSprite(Ref<UiItem> item, const char* name) { GameUtil::SetItemVisual(item, Str(name), nullptr, false, nullptr); }
        // False for null and for an object the engine has destroyed, which a plain null test would
        // not notice.
        bool Live(const Ref<MorvaEngine::Object>& object) { return MorvaEngine::Object::op_Implicit(object); }
        using Handler = System::Action<>;
        using Table = Ref<System::Collections::Hashtable>;

        // A tween's table with the settings all the view's tweens share.
        Table TweenTable(const char* targetKey, Ref<System::Object> target, float time, float delay)
        {
            Table table = New<System::Collections::Hashtable>();
            // The key says what is animated: Tween::kPosition goes with a boxed position and
            // MoveTo, Tween::kScale with a boxed scale and ScaleTo. The caller has to pair them.
            table->set_Item(Str(targetKey), target);
            table->set_Item(Str(Tween::kTime), quorax::Box(time));
            table->set_Item(Str(Tween::kDelay), quorax::Box(delay));
            table->set_Item(Str(Tween::kEase), quorax::Box(Tween::EaseKind::ExpoIn));
            table->set_Item(Str(Tween::kLoop), quorax::Box(Tween::LoopKind::None));
            return table;
        }

        // At the end of the tween the method is called by its name with this one argument. The
        // name is plain text, so renaming such a method means changing the string as well; the
        // compiler does not notice a mismatch.
        void Completion(Table table, const char* method, Ref<System::Object> argument, Ref<MorvaEngine::GameObject> target)
        {
            table->set_Item(Str(Tween::kComplete), Str(method));
            table->set_Item(Str(Tween::kCompleteArgument), argument);
            table->set_Item(Str(Tween::kCompleteTarget), target);
        }

        Ref<System::Object> Position(float x, float y, float z) { return quorax::Box(MorvaEngine::Vector3(x, y, z)); }

        void ShowIfInactive(Ref<MorvaEngine::GameObject> object)
        {
            // Looks at the object's own flag, so an object under a hidden parent stays unseen.
            if (!object->get_activeSelf())
                object->SetActive(true);
        }

        // Puts the number between two fixed texts; LoadSeatGroup uses it for the asset names and
        // for the messages about them.
        StringRef SeatGroupText(const char* first, int32_t n) { return String::Concat(Str(first), System::ToString(n), Str(TableViewBase::kSeatGroupLast)); }

        // The suffix of each banner type below 30 (0 to 6 pick kEffectSuffixes, 7 the state text
        // for 1).
        constexpr int8_t kBannerSuffix[30] = { 6, 0, 1, 2, 6, 2, 6, 3, 0, 6, 4, 0, 6, 0, 6,
                                               5, 0, 7, 1, 1, 6, 2, 1, 1, 0, 2, 2, 6, 4, 2 };
    }

    // The hash of the animator parameter is computed once, and the seat animation calls use it in
    // place of the name. settings holds nothing until InitView loads it.
    TableViewBase::TableViewBase()
        : seatAnimHash(MorvaEngine::Animator::StringToHash(Str(kSeatAnimParameter))), cardDepth(kDefaultCardDepth), settings(New<ConfigTable>())
    {
    }

    // [SECTION] The router's seat and round calls
    void TableViewBase::RefreshSeat(int32_t seat)
    {
        if (seatGroup.Get() == nullptr)
            return;
        Ref<PlayerInfo> me = GetMyPlayer();
        // -1 stands for an unknown seat of one's own, so the views are still refreshed when the
        // player record is missing.
        const int32_t mySeat = me.Get() != nullptr ? me->Place : -1;
        // A seat from 0 up refreshes that one alone; a negative one means all seats, as OnRoundEnd
        // asks.
        if (seat >= 0)
        {
            seatGroup->ShowPlayer(mySeat, seat);
            return;
        }
        for (int32_t i = 0; i < seatGroup->get_Count(); ++i)
            seatGroup->ShowPlayer(mySeat, i);
    }

    // Finds the player whose slot kPlayerKeySlot holds key and refreshes that seat. The position
    // in the player list serves as the seat index, so the order of the list matters.
    void TableViewBase::OnPlayerState(int32_t key)
    {
        Ref<RequestApi::PlayerList> players = RequestApi::get_Instance()->get_Players();
        // The null test is part of the loop condition, so a missing list reaches the same log line
        // as an unknown key.
        for (int32_t i = 0; players.Get() != nullptr && i < players->get_Count(); ++i)
        {
            Ref<PlayerInfo> player = players->get_Item(i);
            // A null entry or a slot array that is too short is skipped, and i still advances, so
            // later players keep their seat index.
            if (player.Get() != nullptr && player->Slots.Get() != nullptr && player->Slots->get_Length() > kPlayerKeySlot &&
                player->Slots->at(kPlayerKeySlot) == key)
            {
                RefreshSeat(i);
                return;
            }
        }
        Debug::Log(String::Concat(Str(kNoPlayerForStateLog), System::ToString(key)));
    }

    void TableViewBase::OnRoundEnd() { RefreshSeat(-1); }

    // [SECTION] Clicks and items
    void TableViewBase::OnClick(Ref<UiItem> item, StringRef)
    {
        // Played before the click is handled, so the click that mutes the effects still sounds
        // under the old setting.
        GameSound::get_Instance()->Play(Str(kClickSound), GameSound::kEffectsChannel, 1.0f);
        // A click the menu takes ends here. The menu is handed LeaveFromMenu of this view as the
        // callback for leaving.
        if (Live(sharedMenu) && sharedMenu->OnClick(item, Handler::Bind<&TableViewBase::LeaveFromMenu>(Ref<TableViewBase>(this))))
            return;
        StringRef key = item->actionName;
        // An item without an action name is allowed; it goes straight to the parameter test below.
        if (key.Get() != nullptr)
        {
            Ref<GameSound> sound = GameSound::get_Instance();
            if (IsKey(key, kEffectsKey))
            {
                // The state is read again after the toggle, so the sprite shows what GameSound now
                // holds.
                sound->SetEffectsMuted(!sound->get_EffectsMuted());
                SetSprite(item, sound->get_EffectsMuted() ? kEffectsMutedSprite : kEffectsUnmutedSprite);
            }
            else if (IsKey(key, kMusicKey))
            {
                sound->SetMusicMuted(!sound->get_MusicMuted());
                SetSprite(item, sound->get_MusicMuted() ? kMusicMutedSprite : kMusicUnmutedSprite);
            }
            else if (IsKey(key, kRulesSwitchKey))
            {
                // on is the new state: an item at kStateText0 was off and goes on. Any other text,
                // null included, goes off. The text, stepFlag and the sprite are all set from this
                // one value so that they agree.
                const bool on = IsKey(item->stateText, kStateText0);
                item->stateText = Str(on ? kStateText1 : kStateText0);
                TableRulesBase::get_Current()->stepFlag = on;
                SetSprite(item, on ? kSwitchOnSprite : kSwitchOffSprite);
            }
            else if (IsKey(key, kActionAKey))
            {
                // The action runs while the panels are still open; they are hidden only
                // afterwards. The B action leaves them as they are.
                ItemActionA(item);
                GameUi::HideAllPanels();
            }
            else if (IsKey(key, kActionBKey))
                ItemActionB(item);
        }
        // Reached by every click the menu did not take, so one item can both act by its name and
        // dismiss the tip.
        Ref<Array<StringRef>> parameters = item->parameters;
        if (parameters.Get() == nullptr || parameters->get_Length() == 0 || !IsKey(parameters->at(0), kTipDismiss))
            return;
        // Saved to the file, so that InitView finds kStateText1 at the next start and leaves the
        // tip off.
        settings->SetValue(Str(kTipKey), Str(kStateText1));
        settings->Save(GetSettingsPath());
        HideTip();
        // Stops ShowTipIfEnabled from bringing the tip back in this session, as its handler is
        // still attached.
        tipEnabled = false;
    }

    // Without a live menu the answer is false and the item is not touched.
    bool TableViewBase::UpdateItem(Ref<UiItem> item) { return Live(sharedMenu) && sharedMenu->UpdateItemVisual(item); }

    void TableViewBase::SetStateSprite(Ref<UiItem> item) { SetSprite(item, kStateSprites[stateFlag ? 0 : 1]); }

    // [SECTION] Seats
    int32_t TableViewBase::GetRoomSeatCount()
    {
        // Both come from the server: a missing room record, member list, player record or
        // level entry gives no seats (and a log line) rather than an exception.
        Ref<SessionController> controller = SessionController::Instance;
        // -1 keeps not found apart from a count of 0, which is a valid answer and logs nothing.
        int32_t seats = -1;
        // While seated, only the room counts: if its record is missing, the level value is not
        // used instead and the result is 0 with an error line.
        if (controller.Get() != nullptr && controller->get_IsSeated())
        {
            Ref<RoomInfo> room = RoomSession::get_Instance()->CurrentRoom;
            if (room.Get() != nullptr && room->Members.Get() != nullptr)
                seats = room->Members->get_Length();
        }
        else if (Ref<PlayerInfo> me = RequestApi::get_Instance()->get_MyPlayer(); me.Get() != nullptr)
            seats = GameBase::GetLevelValue(me->LevelIndex, 2);
        if (seats >= 0)
            return seats;
        Debug::LogError(Str(kNoRoomSeatCount));
        return 0;
    }

    Ref<PlayerInfo> TableViewBase::GetMyPlayer() { return RequestApi::get_Instance()->get_MyPlayer(); }

    Ref<Array<int32_t>> TableViewBase::GetSeatArrayA()
    {
        // Made on first use with SeatCount elements. Later calls return the same array, so callers
        // see each other's changes, and a later change of the seat count does not resize it.
        if (seatArrayA.Get() == nullptr)
            seatArrayA = Array<int32_t>::New(SeatCount());
        return seatArrayA;
    }

    Ref<Array<int32_t>> TableViewBase::GetSeatArrayB()
    {
        // A separate array with the same rules as seatArrayA.
        if (seatArrayB.Get() == nullptr)
            seatArrayB = Array<int32_t>::New(SeatCount());
        return seatArrayB;
    }

    Ref<Array<Ref<Array<int32_t>>>> TableViewBase::get_SeatGrid()
    {
        if (SeatGrid.Get() == nullptr)
        {
            // Read once, so the outer array and the loop agree on the number of seats.
            const int32_t n = SeatCount();
            // The outer array holds only references, so each seat needs its own row; one shared
            // row would mix the seats' values.
            SeatGrid = Array<Ref<Array<int32_t>>>::New(n);
            for (int32_t i = 0; i < n; ++i)
                SeatGrid->at(i) = Array<int32_t>::New(4);
        }
        return SeatGrid;
    }

    void TableViewBase::ResetSeatAnims()
    {
        if (seatGroup.Get() == nullptr)
            return;
        // A destroyed view is skipped, so the remaining seats are still reset.
        for (int32_t i = 0; i < seatGroup->get_Count(); ++i)
            if (MorvaEngine::Object::op_Implicit(seatGroup->Views->at(i)))
                seatGroup->Views->at(i)->SetAnimInt(seatAnimHash, 0);
    }

    // Reads view 0 without testing the count. That holds because LoadSeatGroup does not keep a
    // group without views.
    void TableViewBase::ResetFirstSeatAnim()
    {
        if (seatGroup.Get() != nullptr)
            seatGroup->Views->at(0)->SetAnimInt(seatAnimHash, 0);
    }

    // n counts from 1, so seat 3 is Views 2. The group must be loaded and n must lie within it.
    void TableViewBase::SetSeatAnim(int32_t n, int32_t value) { seatGroup->Views->at(n - 1)->SetAnimInt(seatAnimHash, value); }

    void TableViewBase::PlaySeatVariant(int32_t n, int32_t kind, int32_t value)
    {
        // Stays negative when PickRandomVariant picks nothing, and then no animation is set.
        int32_t variant = -1;
        GameUtil::PickRandomVariant(n, kind, variantFlag, variantCounter, variant, value, 0);
        if (variant < 0)
            return;
        // Tested only once there is something to play, so a missing group logs no error when
        // nothing was picked.
        if (seatGroup.Get() == nullptr)
        {
            Debug::LogError(Str(kVariantError));
            return;
        }
        seatGroup->SetAnimInt(n - 1, seatAnimHash, variant);
    }

    // Stores one more than a, so 0 becomes 1. The next PlaySeatVariant passes both values to the
    // pick.
    void TableViewBase::SetVariantState(int32_t a, bool flag)
    {
        variantFlag = flag;
        variantCounter = a + 1;
    }

    Ref<Array<Ref<MorvaEngine::Material>>> TableViewBase::get_TalkMaterials()
    {
        // One place per player. Only the array is made, so a place has to be filled before it is
        // used.
        if (talkMaterials.Get() == nullptr)
            talkMaterials = Array<Ref<MorvaEngine::Material>>::New(PlayerCount());
        return talkMaterials;
    }

    Ref<Array<Ref<Array<Ref<MorvaEngine::Texture>>>>> TableViewBase::get_TalkFrames()
    {
        if (talkFrames.Get() == nullptr)
        {
            // Each player gets a row of four places for textures; no texture is loaded here.
            const int32_t n = PlayerCount();
            talkFrames = Array<Ref<Array<Ref<MorvaEngine::Texture>>>>::New(n);
            for (int32_t i = 0; i < n; ++i)
                talkFrames->at(i) = Array<Ref<MorvaEngine::Texture>>::New(4);
        }
        return talkFrames;
    }

    void TableViewBase::ApplySeatFlags(bool flag)
    {
        Ref<RequestApi::PlayerList> players = RequestApi::get_Instance()->get_Players();
        for (int32_t i = 0; i < seatGroup->get_Count(); ++i)
        {
            // With flag false every seat becomes unseated, whatever the list says. Otherwise a
            // seat counts when the list reaches it and holds a record: with 4 views and 3 records
            // the last seat is unseated. The tests run from left to right, so get_Item is not
            // asked beyond the end.
            const bool seated = flag && players.Get() != nullptr && i < players->get_Count() && players->get_Item(i).Get() != nullptr;
            seatGroup->Views->at(i)->SetSeated(seated);
        }
    }

    void TableViewBase::LoadSeatGroup(int32_t n)
    {
        // Two asset names are tried in order. A failure of the first is logged even when the
        // second loads; if both fail, the method returns and an earlier seatGroup stays in use.
        ObjectRef prefab = As<MorvaEngine::GameObject>(AssetLoader::Load(SeatGroupText(kSeatGroupFirst, n), nullptr, 3, false));
        if (prefab.Get() == nullptr)
        {
            Debug::LogError(SeatGroupText(kSeatGroupFirstError, n));
            prefab = As<MorvaEngine::GameObject>(AssetLoader::Load(SeatGroupText(kSeatGroupSecond, n), nullptr, 3, false));
        }
        if (prefab.Get() == nullptr)
        {
            Debug::LogError(SeatGroupText(kSeatGroupSecondError, n));
            return;
        }
        ObjectRef group = MorvaEngine::Object::Instantiate(prefab);
        Ref<MorvaEngine::Transform> transform = group->get_transform();
        transform->SetParent(seatGroupParent);
        // Position and scale are relative to the parent, so they are set after SetParent. 0 and 1
        // put the group exactly at the parent, whatever the prefab held.
        transform->set_localPosition(MorvaEngine::Vector3(0.0f, 0.0f, 0.0f));
        transform->set_localScale(MorvaEngine::Vector3(1.0f, 1.0f, 1.0f));
        // true includes inactive children, so seats hidden in the prefab are found too. The order
        // found becomes the seat index that the other methods use.
        Ref<Array<Ref<SeatView>>> views = group->GetComponentsInChildren<SeatView>(true);
        if (views.Get() == nullptr || views->get_Length() == 0)
        {
            // Cleared rather than kept with no views, so that a null test is enough elsewhere
            // before view 0 is read.
            seatGroup = nullptr;
            Debug::LogError(Str(kSeatGroupNoComponent));
            return;
        }
        // Built completely from views already known to exist; a successful load replaces the
        // earlier group.
        seatGroup = New<SeatViewGroup>();
        seatGroup->Views = views;
    }

    // [SECTION] Cards and objects
    MorvaEngine::Vector3 TableViewBase::CreateCard(int32_t a, int32_t b, int32_t c, Ref<MorvaEngine::Transform> parent, float y, ObjectRef& card)
    {
        // The new object goes back through card, while the return value is its world position.
        card = MorvaEngine::Object::Instantiate(cardPrefab);
        // The depth is kept in the view between calls, so each card lies 0.1 below the one before
        // it and neighbours do not share a plane.
        set_CardDepth(get_CardDepth() - 0.1f);
        // Keeps the depth in a bounded range: from -1.95 the step gives -2.05, which is below the
        // limit, so this card already takes the default depth.
        if (get_CardDepth() < -2.0f)
            set_CardDepth(DefaultCardDepth());
        Ref<MorvaEngine::Transform> transform = card->get_transform();
        transform->SetParent(parent);
        transform->set_localScale(CardScale());
        // a is the start, b the step and c the number of steps: -100, 30 and 2 give x = -40. The
        // sum is done in whole numbers and converted afterwards.
        transform->set_localPosition(MorvaEngine::Vector3((float)(a + c * b), y, get_CardDepth()));
        // Read after the parent, scale and local position are set, so it is the final world
        // position. The home fields below therefore hold world values, not local ones.
        const MorvaEngine::Vector3 position = transform->get_position();
        // Games whose cards carry another component keep the returned position themselves.
        if (Ref<CardItem> item = card->GetComponent<CardItem>(); item.Get() != nullptr)
        {
            item->homeX = position.x;
            item->homeY = position.y;
            item->homeZ = position.z;
        }
        return position;
    }

    void TableViewBase::DestroyIfAlive(Ref<MorvaEngine::Object> object)
    {
        if (Live(object))
            MorvaEngine::Object::Destroy(object);
    }

    // PulseScaleBack names this method as text for the end of its tween, so both its name and its
    // single object parameter have to stay.
    void TableViewBase::HideObject(ObjectRef object) { object->get_gameObject()->SetActive(false); }

    void TableViewBase::ShowSingleEntry()
    {
        singleEntryObject->SetActive(true);
        singleEntryList->SetSingle(singleEntryValue);
    }

    StringRef TableViewBase::EffectName(int32_t type)
    {
        // kBannerSuffix has entries for 0 to 29 only; other types get the base name without a
        // suffix.
        if (type < 0 || type >= 30)
            return Str(kEffectBase);
        // Type 15 has entry 5 and takes kEffectSuffixes[5]; type 17 has entry 7 and takes
        // kStateText1, since 7 is not an index of that table.
        const int32_t suffix = kBannerSuffix[type];
        return String::Concat(Str(kEffectBase), Str(suffix == 7 ? kStateText1 : kEffectSuffixes[suffix]));
    }

    void TableViewBase::ShowEffectBanner(int32_t type)
    {
        StringRef name = EffectName(type);
        bannerObject->SetActive(true);
        // Goes through the current rules object, so a game's override of SetObjectSprite also
        // applies to banners. -1 adds no number to the name.
        TableRulesBase::get_Current()->SetObjectSprite(bannerAnchor, name, -1, true);
        // BannerRoutine may give null; then no coroutine is started and the banner stays shown.
        if (Ref<System::Collections::IEnumerator> routine = BannerRoutine(5, 0, 2.0f); routine.Get() != nullptr)
            StartCoroutine(routine);
    }

    // [SECTION] Tweens with fixed settings
    void TableViewBase::QuickMove(ObjectRef object, float x, float y, float z)
    {
        // Neither activates the object nor names a follow-up method, so a hidden object is moved
        // unseen.
        Tween::MoveTo(object, TweenTable(Tween::kPosition, Position(x, y, z), 0.03f, 0.01f));
    }

    void TableViewBase::MoveToShow(ObjectRef object, float x, float y, float z)
    {
        ShowIfInactive(object);
        Table table = TweenTable(Tween::kPosition, Position(x, y, z), 0.3f, 0.01f);
        // The method named by kShownMethod is looked for on this view's game object and gets the
        // moved object as its argument.
        Completion(table, kShownMethod, object, get_gameObject());
        Tween::MoveTo(object, table);
    }

    void TableViewBase::MoveToShow2(ObjectRef object, float x, float y, float z)
    {
        ShowIfInactive(object);
        Table table = TweenTable(Tween::kPosition, Position(x, y, z), 0.3f, 0.01f);
        // The follow-up method is the only difference from MoveToShow, so the ends of the two
        // movements can be handled apart.
        Completion(table, kShownMethod2, object, get_gameObject());
        Tween::MoveTo(object, table);
    }

    void TableViewBase::PulseScale(ObjectRef object, MorvaEngine::Vector3 first, MorvaEngine::Vector3 second)
    {
        // Starts a chain of three steps: scale to first, then PulseScaleBack scales to second,
        // then HideObject puts the object away.
        ShowIfInactive(object);
        // A completion carries a single argument, so the object and the second scale travel
        // together in one table. PulseScaleBack reads them under the same two keys.
        Table back = New<System::Collections::Hashtable>();
        back->set_Item(Str(kPulseObjectKey), object);
        back->set_Item(Str(kPulseScaleKey), quorax::Box(second));
        Table table = TweenTable(Tween::kScale, quorax::Box(first), 1.0f, 0.01f);
        Completion(table, "PulseScaleBack", back, get_gameObject());
        Tween::ScaleTo(object, table);
    }

    void TableViewBase::PulseScaleBack(Table back)
    {
        ObjectRef object = Cast<MorvaEngine::GameObject>(back->get_Item(Str(kPulseObjectKey)));
        // The scale is still boxed from PulseScale and goes on as it is. The delay is 1.0 here,
        // not 0.01, so the object rests at the first scale before it changes again.
        Table table = TweenTable(Tween::kScale, back->get_Item(Str(kPulseScaleKey)), 1.0f, 1.0f);
        Completion(table, "HideObject", object, get_gameObject());
        Tween::ScaleTo(object, table);
    }

    // [SECTION] Navigation and the side panel
    void TableViewBase::GoBack()
    {
        Ref<RequestApi> api = RequestApi::get_Instance();
        // Decides the way out: 0 changes the scene at once, a negative value does nothing more,
        // and a positive one leaves the table, except for 1 in scene 4. The player record must
        // exist.
        const int32_t value = api->get_MyPlayer()->TableValue;
        Debug::Log(String::Concat(Str(kGoBackLog), System::ToString(value)));
        if (value == 0)
        {
            api->ChangeScene(2, -1);
            return;
        }
        if (value < 0)
            return;
        // Here value is above 0. In scene 4 a value of 1 needs only the scene change, while 2 goes
        // on to LeaveTable.
        if (api->get_SceneIndex() == 4 && value == 1)
        {
            api->ChangeScene(2, -1);
            return;
        }
        // Only adds a log line; LeaveTable follows in either case.
        if (api->get_SceneIndex() != 4)
            Debug::Log(Str(kGoBackOtherScene));
        api->LeaveTable();
    }

    void TableViewBase::ToggleSidePanel(Ref<UiItem> item)
    {
        int32_t open = 0;
        // A null text counts as closed. Any other has to be a number, so kStateText0 must parse as
        // 0 and kStateText1 as something else for the clicks to alternate.
        if (item->stateText.Get() != nullptr)
            open = System::Parse<int32_t>(item->stateText);
        // Filled with a position alone, not by TweenTable, so time, delay and easing are left to
        // Tween.
        Table table = New<System::Collections::Hashtable>();
        if (open != 0)
        {
            // The marks are scene objects whose position is read at the click, so the slider goes
            // to where the mark is now.
            table->set_Item(Str(Tween::kPosition), quorax::Box(sidePanelClosedMark->get_transform()->get_position()));
            Tween::MoveTo(sidePanelSlider, table);
            // Closing the slider closes the panel with it. The opener's text is put back first, so
            // that it does not go on saying open for a panel that is hidden.
            if (sidePanel->get_activeSelf())
            {
                if (Live(sidePanelOpener))
                    if (Ref<UiItem> opener = sidePanelOpener->GetComponent<UiItem>(); Live(opener))
                        opener->stateText = Str(kStateText0);
                sidePanel->SetActive(false);
            }
            item->stateText = Str(kStateText0);
            SetSprite(item, kSideClosedSprite);
            return;
        }
        table->set_Item(Str(Tween::kPosition), quorax::Box(sidePanelOpenMark->get_transform()->get_position()));
        Tween::MoveTo(sidePanelSlider, table);
        item->stateText = Str(kStateText1);
        SetSprite(item, kSideOpenSprite);
    }

    // [SECTION] Lifecycle and the tip
    void TableViewBase::InitView()
    {
        const StringRef path = GetSettingsPath();
        // When the table does not load, tipEnabled keeps its value and the callbacks below are
        // still added.
        if (settings->Load(path, true))
        {
            StringRef value = settings->GetValue(Str(kTipKey));
            if (IsKey(value, kStateText0))
                tipEnabled = true;
            else if (IsKey(value, kStateText1))
            {
                // The tip was dismissed before. Returning here also leaves out all four callbacks,
                // the two signal hooks included.
                tipEnabled = false;
                return;
            }
            else
            {
                // Neither known value is stored yet, so the tip is switched on and that state is
                // written at once; it stays on until a click dismisses it.
                settings->SetValue(Str(kTipKey), Str(kStateText0));
                tipEnabled = true;
                settings->Save(path);
            }
        }
        Ref<TableViewBase> self(this);
        // Combine adds to the handlers already there instead of replacing them. The callback is
        // static and refers to this view, so ReleaseView has to run before the view goes away.
        GameBase::tableQueryCallback = Cast<Handler>(System::Delegate::Combine(GameBase::tableQueryCallback, Handler::Bind<&TableViewBase::ShowTipIfEnabled>(self)));
        GameBase::finishCallback = Cast<Handler>(System::Delegate::Combine(GameBase::finishCallback, Handler::Bind<&TableViewBase::HideTip>(self)));
        TimedSignalComponent::add_Began(Handler::Bind<&TableViewBase::SignalHookA>(self));
        TimedSignalComponent::add_Ended(Handler::Bind<&TableViewBase::SignalHookB>(self));
    }

    void TableViewBase::ReleaseView()
    {
        Ref<TableViewBase> self(this);
        // Remove looks for an equal handler, and one newly bound to the same method and view is
        // equal to the one InitView added. If InitView returned early there is nothing to find and
        // the call changes nothing. Each handler added there needs its counterpart here.
        GameBase::tableQueryCallback = Cast<Handler>(System::Delegate::Remove(GameBase::tableQueryCallback, Handler::Bind<&TableViewBase::ShowTipIfEnabled>(self)));
        GameBase::finishCallback = Cast<Handler>(System::Delegate::Remove(GameBase::finishCallback, Handler::Bind<&TableViewBase::HideTip>(self)));
        TimedSignalComponent::remove_Began(Handler::Bind<&TableViewBase::SignalHookA>(self));
        TimedSignalComponent::remove_Ended(Handler::Bind<&TableViewBase::SignalHookB>(self));
    }

    // The two parts are joined as they are, so a path separator has to be part of kSettingsFile.
    StringRef TableViewBase::GetSettingsPath() { return String::Concat(MorvaEngine::Application::get_persistentDataPath(), Str(kSettingsFile)); }

    // tipHost must be set and carry a TipComponent; the list itself may be null, which both
    // callers test.
    Ref<Array<TableViewBase::ObjectRef>> TableViewBase::GetTipElements() { return tipHost->GetComponent<TipComponent>()->elements; }

    void TableViewBase::HideTip()
    {
        Ref<Array<ObjectRef>> elements = GetTipElements();
        // The tip is element 1, so a list with fewer than two elements has nothing to hide.
        if (elements.Get() != nullptr && elements->get_Length() >= 2)
            elements->at(1)->SetActive(false);
    }

    void TableViewBase::ShowTipIfEnabled()
    {
        Ref<Array<ObjectRef>> elements = GetTipElements();
        // tipEnabled is read at each call, so a dismissal takes effect without removing the
        // handler.
        if (tipEnabled && elements.Get() != nullptr && elements->get_Length() >= 2)
            elements->at(1)->SetActive(true);
    }

    Ref<TimedSignalComponent> TableViewBase::GetSignalComponent() { return tipHost->GetComponent<TimedSignalComponent>(); }

    // The component is looked up on tipHost at each signal, so tipHost has to stay alive while the
    // hooks are attached.
    void TableViewBase::SignalHookA() { GetSignalComponent()->FirstHook(); }

    void TableViewBase::SignalHookB() { GetSignalComponent()->ThirdHook(); }

    void TableViewBase::RulesHook() { TableRulesBase::get_Current()->GameKey(); }
}

QUORAX_REGISTER(game::TipComponent, game::kGameImage)
{
    QUORAX_FIELD(elements);
    QUORAX_CONSTRUCTOR();
}

// PulseScaleBack and HideObject are also named as text in the tween tables above, so a renamed one
// has to change in both places.
QUORAX_REGISTER(game::TableViewBase, game::kGameImage)
{
    QUORAX_FIELD(bannerObject);
    QUORAX_FIELD(bannerAnchor);
    QUORAX_FIELD(sharedMenu);
    QUORAX_FIELD(singleEntryObject);
    QUORAX_FIELD(singleEntryValue);
    QUORAX_FIELD(singleEntryList);
    QUORAX_FIELD(cardPrefab);
    QUORAX_FIELD(sidePanel);
    QUORAX_FIELD(sidePanelSlider);
    QUORAX_FIELD(sidePanelOpenMark);
    QUORAX_FIELD(sidePanelClosedMark);
    QUORAX_FIELD(tipHost);
    QUORAX_FIELD(sidePanelOpener);
    QUORAX_FIELD(stateFlag);
    QUORAX_FIELD(seatGroupParent);
    QUORAX_FIELD(seatGroup);
    QUORAX_FIELD(variantFlag);
    QUORAX_FIELD(variantCounter);
    QUORAX_FIELD(seatAnimHash);
    QUORAX_FIELD(seatArrayA);
    QUORAX_FIELD(cardDepth);
    QUORAX_FIELD(seatArrayB);
    QUORAX_FIELD(SeatGrid);
    QUORAX_FIELD(tipEnabled);
    QUORAX_FIELD(settings);
    QUORAX_FIELD(sharedList);
    QUORAX_FIELD(colorPanel);
    QUORAX_FIELD(tableRenderers);
    QUORAX_FIELD(colorPicker);
    QUORAX_FIELD(talkCounter);
    QUORAX_FIELD(talkMaterials);
    QUORAX_FIELD(talkFrames);
    QUORAX_FIELD(firstOptionObject);
    QUORAX_FIELD(secondOptionObject);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(SeatCount);
    QUORAX_METHOD(DefaultCardDepth);
    QUORAX_METHOD(get_CardDepth);
    QUORAX_METHOD(set_CardDepth);
    QUORAX_METHOD(CardScale);
    QUORAX_METHOD(TextHook);
    QUORAX_METHOD(OnRecordReceived);
    QUORAX_METHOD(NumberAction);
    QUORAX_METHOD(BannerRoutine);
    QUORAX_METHOD(LeaveFromMenu);
    QUORAX_METHOD(ItemActionB);
    QUORAX_METHOD(ItemActionA);
    QUORAX_METHOD(RefreshSeat);
    QUORAX_METHOD(OnTableMessage);
    QUORAX_METHOD(OnCodedText);
    QUORAX_METHOD(OnPlayerState);
    QUORAX_METHOD(OnViewStarted);
    QUORAX_METHOD(OnRoundEnd);
    QUORAX_METHOD(OnClick);
    QUORAX_METHOD(UpdateItem);
    QUORAX_METHOD(SetStateSprite);
    QUORAX_METHOD(GetRoomSeatCount);
    QUORAX_METHOD(GetMyPlayer);
    QUORAX_METHOD(GetSeatArrayA);
    QUORAX_METHOD(GetSeatArrayB);
    QUORAX_METHOD(get_SeatGrid);
    QUORAX_METHOD(ResetSeatAnims);
    QUORAX_METHOD(ResetFirstSeatAnim);
    QUORAX_METHOD(SetSeatAnim);
    QUORAX_METHOD(PlaySeatVariant);
    QUORAX_METHOD(SetVariantState);
    QUORAX_METHOD(get_TalkMaterials);
    QUORAX_METHOD(get_TalkFrames);
    QUORAX_METHOD(ApplySeatFlags);
    QUORAX_METHOD(LoadSeatGroup);
    QUORAX_METHOD(QuickMove);
    QUORAX_METHOD(MoveToShow);
    QUORAX_METHOD(MoveToShow2);
    QUORAX_METHOD(PulseScale);
    QUORAX_METHOD(PulseScaleBack);
    QUORAX_METHOD(OnShown);
    QUORAX_METHOD(EmptyHook);
    QUORAX_METHOD(PlayerCount);
    QUORAX_METHOD(OnShown2);
    QUORAX_METHOD(GoBack);
    QUORAX_METHOD(ToggleSidePanel);
    QUORAX_METHOD(CreateCard);
    QUORAX_METHOD(DestroyIfAlive);
    QUORAX_METHOD(HideObject);
    QUORAX_METHOD(ShowSingleEntry);
    QUORAX_METHOD(RulesHook);
    QUORAX_METHOD(ShowEffectBanner);
    QUORAX_METHOD(InitView);
    QUORAX_METHOD(ReleaseView);
    QUORAX_METHOD(GetSettingsPath);
    QUORAX_METHOD(GetTipElements);
    QUORAX_METHOD(HideTip);
    QUORAX_METHOD(ShowTipIfEnabled);
    QUORAX_METHOD(GetSignalComponent);
    QUORAX_METHOD(SignalHookA);
    QUORAX_METHOD(SignalHookB);
}

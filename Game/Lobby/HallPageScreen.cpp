/*
 * Runs a page whose content depends on the name it is opened with: OnOpen hands the tag and
 * arguments to OnNamedCall, which sets up a reward panel, a title list, a text panel or two web
 * requests. The web replies fill records and detailTexts, and UpdateItem draws each row from those
 * fields by its row index, so the fields must be set before the rows are filled or notified.
 * OnClick sends further requests or closes the page. Child panels are created on first need and
 * are offered clicks and item drawing before the page handles them itself.
 */
#include "Game/Lobby/HallPageScreen.h"
#include "Game/Common/GameText.h"

#include "Game/Common/AssetLoader.h"
#include "Game/Common/GameImage.h"
#include "Game/Common/GameSound.h"
#include "Game/Common/GameUi.h"
#include "Game/UI/HallPanels.h"
#include "Game/Common/ListView.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/effect_param/ParamNode.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Lobby/Hall/HallController.h"
#include "Game/UI/ClientUi.h"
#include "Game/Requests/LobbyWebService.h"
#include "Game/Requests/TableViewBase.h"
#include "Game/Requests/UiShared.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/UI/Widgets/Button.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using System::String;
    using StringRef = HallPageScreen::StringRef;
    using ObjectArray = HallPageScreen::ObjectArray;
    using MorvaEngine::Debug;
    using MorvaEngine::GameObject;

    namespace
    {
        bool IsPageText(const StringRef& text, const char* fixed) { return String::op_Equality(text, game::Text(fixed)); }

        // Maps each name to its position in the array. The positions are the case numbers in
        // OnClick and ShowDisplay, so changing the order of a name array means changing the switch
        // that reads it.
        Ref<HallPageScreen::NameTable> TableOf(const char* const* names, int32_t count)
        {
            Ref<HallPageScreen::NameTable> table = New<HallPageScreen::NameTable>();
            for (int32_t i = 0; i < count; ++i)
                table->set_Item(game::Text(names[i]), i);
            return table;
        }

        int32_t Lookup(const Ref<HallPageScreen::NameTable>& table, const StringRef& name)
        {
            int32_t position = -1;
            // A null name is caught first because a dictionary does not accept a null key. The -1
            // is returned explicitly, since a failed TryGetValue may set the output to 0, which
            // would look like the first name.
            return name.Get() != nullptr && table->TryGetValue(name, position) ? position : -1;
        }

        void Notice(const char* text, int32_t style) { NoticeService::get_Instance()->ShowStyled(game::Text(text), style); }

        // The record's state group: 1 first, then -1, then 0.
        int32_t GroupOf(int32_t state) { return state == 1 ? 0 : state == -1 ? 1 : 2; }

        Ref<MorvaEngine::Sprite> RecordSprite(const StringRef& number)
        {
            // The number is part of both the path and the asset name. It is passed as text because
            // one caller has it as a number in a record and the other as one of the detail texts.
            const StringRef path = String::Concat(UiShared::bundlePrefix, game::Text(HallPageScreen::kRecordPicturePath), number,
                                                  game::Text(HallPageScreen::kRecordPictureSuffix));
            return As<MorvaEngine::Sprite>(AssetLoader::Load(path, String::Concat(game::Text(HallPageScreen::kRecordPictureName), number), 3, false));
        }
    }

    void HallPageScreen::StaticConstructor()
    {
        // These arrays are indexed by row in ShowDisplay: one list title and two kind titles. A
        // list with more rows than titles would read past the end.
        listTitles = Array<StringRef>::New(1);
        listTitles->at(0) = game::Text(kListTitle);
        kindTitles = Array<StringRef>::New(2);
        for (int32_t i = 0; i < 2; ++i)
            kindTitles->at(i) = game::Text(kKindTitles[i]);
    }

    HallPageScreen::HallPageScreen()
    {
        indices = New<System::Collections::Generic::List<int32_t>>();
        records = New<RecordList>();
        // The order matters: ShowDisplay takes label 0 for an unavailable feature and label 1 for
        // an available one.
        stateLabels = Array<StringRef>::New(2);
        for (int32_t i = 0; i < 2; ++i)
            stateLabels->at(i) = game::Text(kStateLabels[i]);
        children = New<System::Collections::Generic::List<Ref<ChildPanel>>>();
        // A negative index means that the panel has not been created yet. GetRewardPanel and
        // GetTextPanel test for it.
        rewardPanelIndex = -1;
        textPanelIndex = -1;
        rewardPanelName = game::Text(kRewardPanelName);
        textPanelName = game::Text(kTextPanelName);
        prefabPath = game::Text(kPrefabPath);
    }

    Ref<HallPageScreenCtrl> HallPageScreen::get_Ctrl()
    {
        // The cast is done on first use and kept. While it gives null it is tried again at the
        // next call.
        if (ctrl.Get() == nullptr)
            ctrl = As<HallPageScreenCtrl>(view);
        return ctrl;
    }

    // [SECTION] Named calls
    void HallPageScreen::OnOpen() { OnNamedCall(openTag, openArgs); }

    // Chooses the page's content by name; a name that matches none of the four does nothing. The
    // arguments are read by the reward and text panel branches only.
    void HallPageScreen::OnNamedCall(StringRef name, Ref<System::Object> arguments)
    {
        if (IsPageText(name, ClientUi::kRewardCall))
        {
            GameSound::get_Instance()->Play(game::Text(kRewardSound), GameSound::kEffectsChannel, 1.0f);
            Ref<RewardPanel> panel = GetRewardPanel();
            panel->get_gameObject()->SetActive(true);
            ObjectArray args = Cast<Array<Ref<System::Object>>>(arguments);
            // The reward arguments are an object array: a boxed amount, then optionally a title,
            // then optionally an array of rewards. The amount is required.
            amount = Unbox<int32_t>(args->at(0));
            // With a single argument the title is set to null, so a title from an earlier reward
            // does not stay.
            title = args->get_Length() > 1 ? As<String>(args->at(1)) : StringRef();
            if (args->get_Length() > 2)
            {
                rewards = Cast<Array<Ref<System::Object>>>(args->at(2));
                Ref<System::Collections::Generic::List<int32_t>> ids = New<System::Collections::Generic::List<int32_t>>();
                // Each reward is an integer array with its id first, so an entry of 1, 3 adds id
                // 1. Reward number i goes into holder number i, so there must be at least as many
                // holders as rewards.
                for (int32_t i = 0; i < rewards->get_Length(); ++i)
                {
                    panel->holders->at(i)->SetRootValue(rewards->at(i));
                    ids->Add(Cast<Array<int32_t>>(rewards->at(i))->at(0));
                }
                // The slots are arranged once, when the ids of all the rewards are known.
                panel->ArrangeSlots(ids);
            }
            // The reward closes by itself: CloseAfter waits for this time and then closes the
            // page's own panel.
            StartCoroutine(CloseAfter(kRewardSeconds));
        }
        else if (IsPageText(name, LobbyWebService::kScreenA))
        {
            for (int32_t i = 0; i < listTitles->get_Length(); ++i)
                indices->Add(i);
            // The rows carry only their index, and ShowDisplay turns it into a title from
            // listTitles.
            ListViewUtil::Fill(get_PageList(), indices->ToArray(), Ref<GameObject>(), 0);
        }
        else if (IsPageText(name, HallController::kScenePage))
        {
            UiShared::OnViewChanged(2);
            Ref<TextPanel> panel = GetTextPanel();
            panel->get_gameObject()->SetActive(true);
            // Arguments that are not an object array become null here, where the reward branch
            // uses a checked cast instead.
            panel->arguments = As<Array<Ref<System::Object>>>(arguments);
        }
        else if (IsPageText(name, LobbyWebService::kScreenB))
        {
            // Both callbacks hold this reference, so the screen object stays referenced until the
            // replies arrive. The two requests are independent and may finish in either order, as
            // one fills the detail texts and the other the records.
            Ref<HallPageScreen> self(this);
            StartCoroutine(LobbyWebService::PostForList(
                LobbyWebService::TextsCallback::Create([self](Ref<Array<StringRef>> texts) { self->SetDetailTexts(texts); })));
            StartCoroutine(LobbyWebService::PostForRecords(
                LobbyWebService::RecordsCallback::Create([self](Ref<Array<Ref<WebListRecord>>> list) { self->SetRecords(list); })));
        }
    }

    // [SECTION] Child panels
    int32_t HallPageScreen::AddChild(StringRef name)
    {
        Ref<PanelBase> panel = AssetLoader::InstantiateChild(String::Concat(prefabPath, name, game::Text(kPrefabSuffix)), get_ChildParent(),
                                                            Ref<System::Object>(this));
        // Children are only appended, so the position returned here stays valid as an index for
        // the life of the screen.
        children->Add(As<ChildPanel>(panel));
        return children->get_Count() - 1;
    }

    Ref<RewardPanel> HallPageScreen::GetRewardPanel()
    {
        // The panel is created by the first caller and reused afterwards, so all callers share one
        // instance and its state.
        if (rewardPanelIndex < 0)
            rewardPanelIndex = AddChild(rewardPanelName);
        return As<RewardPanel>(children->get_Item(rewardPanelIndex));
    }

    Ref<TextPanel> HallPageScreen::GetTextPanel()
    {
        // ShowDisplay also comes through here for the state text, so drawing a row can create the
        // text panel. That happens after UpdateItem has finished its loop over the children.
        if (textPanelIndex < 0)
            textPanelIndex = AddChild(textPanelName);
        return As<TextPanel>(children->get_Item(textPanelIndex));
    }

    bool HallPageScreen::OnHookA(Ref<System::Object> a, Ref<System::Object> b)
    {
        // The children are asked in the order they were created, and the first to answer true ends
        // the search. With no children the result is false.
        for (int32_t i = 0; i < children->get_Count(); ++i)
            if (children->get_Item(i)->OnHookA(a, b))
                return true;
        return false;
    }

    bool HallPageScreen::OnHookB(Ref<System::Object> a, Ref<System::Object> b)
    {
        // This follows the same rule as OnHookA: one child that answers true keeps the call from
        // those after it.
        for (int32_t i = 0; i < children->get_Count(); ++i)
            if (children->get_Item(i)->OnHookB(a, b))
                return true;
        return false;
    }

    // [SECTION] Web replies
    void HallPageScreen::SortRecords(Ref<RecordList> list)
    {
        // Three passes, one for each group, keep the order of the reply within a group. States 0,
        // -1, 1, -1 come out as the third, second, fourth and first record.
        Ref<RecordList> sorted = New<RecordList>(list->get_Count());
        for (int32_t group = 0; group < 3; ++group)
            for (int32_t i = 0; i < list->get_Count(); ++i)
                if (GroupOf(list->get_Item(i)->number3) == group)
                    sorted->Add(list->get_Item(i));
        // The result is written back into the list that was passed in, so the caller's reference
        // to it stays good.
        list->Clear();
        list->AddRange(sorted);
    }

    void HallPageScreen::SetRecords(Ref<Array<Ref<WebListRecord>>> received)
    {
        // The old records go first, so a null or empty reply leaves none and the empty text is
        // shown.
        records->Clear();
        if (received.Get() != nullptr && received->get_Length() > 0)
        {
            for (int32_t i = 0; i < received->get_Length(); ++i)
                records->Add(received->at(i));
            // Sorting has to come before the list is filled. A row finds its record by its index
            // in records, so a later change of order would make rows show and claim the wrong
            // record.
            SortRecords(records);
            ObjectArray shown = Array<Ref<System::Object>>::New(records->get_Count());
            for (int32_t i = 0; i < records->get_Count(); ++i)
                shown->at(i) = records->get_Item(i);
            ListViewUtil::Fill(get_RecordList(), shown, Ref<GameObject>(), 0);
        }
        get_EmptyText()->set_enabled(records->get_Count() == 0);
    }

    void HallPageScreen::SetDetailTexts(Ref<Array<StringRef>> texts)
    {
        // The old texts are dropped before the reply is examined, so they cannot outlast a reply
        // that brings none.
        detailTexts = nullptr;
        // A null reply is logged as an error. An empty array or an empty first text is an ordinary
        // reply without detail and ends in the same display without a log line.
        if (texts.Get() == nullptr)
        {
            Debug::LogError(game::Text(kNoTextsError));
            detailShown = false;
        }
        else if (texts->get_Length() > 0 && !String::IsNullOrEmpty(texts->at(0)))
        {
            detailTexts = texts;
            detailShown = true;
        }
        else
            detailShown = false;
        Ref<Array<Ref<GameObject>>> objects = get_DetailObjects();
        // The two objects exclude each other: the first is shown with detail texts, the second
        // without them.
        objects->at(0)->SetActive(detailTexts.Get() != nullptr && detailTexts->get_Length() > 0);
        objects->at(1)->SetActive(!detailShown);
        // The rows are notified last, because ShowDetailRow reads detailTexts and needs the new
        // value.
        GameUi::NotifyChildren(objects->at(0));
    }

    // Handles the replies that OnReplyA and OnReplyB have in common: success gives the caller's
    // notice, the reward reply opens a reward, and any other text gives the failure notice and is
    // logged.
    void HallPageScreen::Reply(StringRef reply, const char* success, int32_t successStyle, const char* failed)
    {
        if (IsPageText(reply, kSuccessReply))
            Notice(success, successStyle);
        else if (IsPageText(reply, kRewardReply))
        {
            // This builds an array holding one integer array, 1 and 3. It has the form the reward
            // branch of OnNamedCall reads as its third argument, where the first number is the id.
            ObjectArray entries = Array<Ref<System::Object>>::New(1);
            Ref<Array<int32_t>> entry = Array<int32_t>::New(2);
            entry->at(0) = 1;
            entry->at(1) = 3;
            entries->at(0) = entry;
            ClientUi::NotifyPanelAndLoadScene(get_gameObject(), 0, game::Text(kRewardTitle), entries);
        }
        else
        {
            Notice(failed, 1);
            Debug::LogError(String::Concat(game::Text(kReplyErrorPrefix), reply));
        }
    }

    void HallPageScreen::OnReplyA(StringRef reply)
    {
        Reply(reply, kClaimedNotice, 2, kClaimFailedNotice);
        // The record rows are notified after any reply, whether it was a success or not.
        GameUi::NotifyChildren(get_RecordList()->get_gameObject());
    }

    void HallPageScreen::OnReplyB(StringRef reply)
    {
        Reply(reply, kCodeNotice, 1, kCodeFailedNotice);
        GameUi::NotifyChildren(get_DetailObjects()->at(0));
    }

    // Does not go through Reply, since this request has an outcome of its own: kStateText0 gets a
    // separate notice and is not logged as an error.
    void HallPageScreen::OnReplyC(StringRef reply)
    {
        if (IsPageText(reply, kSuccessReply))
            Notice(kSignedNotice, 2);
        else if (IsPageText(reply, TableViewBase::kStateText0))
            Notice(kSignedBeforeNotice, 0);
        else
        {
            Notice(kSignFailedNotice, 1);
            Debug::LogError(String::Concat(game::Text(kReplyErrorPrefix), reply));
        }
        GameUi::NotifyChildren(get_DetailObjects()->at(0));
    }

    // [SECTION] Clicks and closing
    void HallPageScreen::CloseOwnPanel()
    {
        // The qualified call runs PanelBase's own Close even if the panel's class overrides it.
        if (Ref<PanelBase> panel = get_gameObject()->GetComponent<PanelBase>(); MorvaEngine::Object::op_Implicit(panel))
            panel->PanelBase::Close();
    }

    // This works only for an item that belongs to a list row, since each link of the chain is
    // followed without a test. ShowDisplay therefore calls it only in the cases that need a row
    // index.
    int32_t HallPageScreen::EntryIndex(Ref<UiItem> item) { return item->listItem->entry->index; }

    void HallPageScreen::OnClick(Ref<UiItem> item, StringRef argument)
    {
        // A child that handles the click ends it here, so a name used by both a child and the page
        // goes to the child.
        for (int32_t i = 0; i < children->get_Count(); ++i)
            if (children->get_Item(i)->OnItemClick(item, argument))
                return;
        // The table is built at the first click that reaches the page and kept for later ones.
        if (clickNames.Get() == nullptr)
            clickNames = TableOf(kClickNames, 9);
        Ref<HallPageScreen> self(this);
        // Wraps one of the reply methods as a web callback. The callback copies the screen
        // reference, so the object stays referenced while the request is under way.
        auto handler = [self](void (HallPageScreen::*reply)(StringRef)) {
            return LobbyWebService::TextCallback::Create([self, reply](StringRef text) { (self.Get()->*reply)(text); });
        };
        // The case numbers are positions in kClickNames. Positions 0 and 2 and unknown names,
        // which give -1, do nothing.
        switch (Lookup(clickNames, item->actionName))
        {
            case 1:
                // The request names the record by its number1, found through the row index, so it
                // depends on records still being in the order shown.
                StartCoroutine(LobbyWebService::PostTextB(handler(&HallPageScreen::OnReplyA),
                                                          System::ToString(records->get_Item(EntryIndex(item))->number1)));
                break;
            case 3:
                Debug::LogError(game::Text(kSignLog));
                StartCoroutine(LobbyWebService::PostSimpleA(handler(&HallPageScreen::OnReplyC)));
                break;
            case 4:
            {
                const StringRef code = get_CodeInput()->get_text();
                Debug::LogError(code);
                StartCoroutine(LobbyWebService::PostText(handler(&HallPageScreen::OnReplyB), code));
                break;
            }
            case 5: ClosePage(EntryIndex(item)); break;
            case 6:
            case 8: CloseOwnPanel(); break;
            // The view change is announced before the panel is closed; cases 6 and 8 close it
            // without announcing anything.
            case 7:
                UiShared::OnViewChanged(3);
                CloseOwnPanel();
                break;
            default: break;
        }
    }

    // The row index decides what follows the close: 1 opens screen B on the same game object and 2
    // reports view 1. Other rows, row 0 among them, leave the page open.
    void HallPageScreen::ClosePage(int32_t kind)
    {
        if (kind == 1)
        {
            CloseOwnPanel();
            LobbyWebService::OpenScreenB(get_gameObject());
        }
        else if (kind == 2)
        {
            CloseOwnPanel();
            UiShared::OnViewChanged(1);
        }
    }

    Ref<System::Collections::IEnumerator> HallPageScreen::CloseAfter(float seconds)
    {
        // This copy lives in the coroutine's frame and keeps the screen object referenced during
        // the wait.
        Ref<HallPageScreen> self(this);
        co_yield New<MorvaEngine::WaitForSeconds>(seconds);
        self->CloseOwnPanel();
    }

    // [SECTION] Item display
    void HallPageScreen::UpdateItem(Ref<UiItem> item)
    {
        // The drawers are tried in a fixed order: the children, then the reward entry, then the
        // page's own names and rows. The first child or reward entry that accepts the item ends
        // the drawing.
        for (int32_t i = 0; i < children->get_Count(); ++i)
            if (children->get_Item(i)->OnItemDisplay(item))
                return;
        if (RewardEntryDisplay::Apply(item, nullptr, String::Empty()))
            return;
        // The display name and the row type are separate tests, so an item with both is drawn by
        // ShowDisplay first and by its row method after that.
        if (item->keyText.Get() != nullptr)
        {
            if (displayNames.Get() == nullptr)
                displayNames = TableOf(kDisplayNames, 13);
            ShowDisplay(item, Lookup(displayNames, item->keyText));
        }
        if (IsPageText(item->guideKey, kRecordRow))
            ShowRecordRow(item);
        else if (IsPageText(item->guideKey, kDetailRow))
            ShowDetailRow(item);
    }

    void HallPageScreen::ShowDisplay(Ref<UiItem> item, int32_t position)
    {
        // The helpers fill either the sprite or the text of the item and pass null for the other
        // one.
        auto sprite = [&](StringRef name) { GameUi::SetItemVisual(item, name, nullptr, false, nullptr, 3); };
        auto text = [&](StringRef value) { GameUi::SetItemVisual(item, nullptr, value, false, nullptr, 3); };
        // Only rows 0 and 2 stand for a feature. For any other row the result is null, and cases 5
        // and 6 leave the item as it is.
        auto feature = [&](int32_t index) -> const char* {
            return index == 2 ? LobbyWebService::kFeature2 : index == 0 ? LobbyWebService::kFeature1 : nullptr;
        };
        // The case numbers are positions in kDisplayNames. The table has 13 names and the cases
        // end at 11, so position 12 and the -1 of an unknown name draw nothing.
        switch (position)
        {
            case 0:
                // The sprite name is put together from a prefix, a fixed text, the amount and a
                // suffix, so a sprite must exist for each amount that is shown.
                sprite(String::Concat(UiShared::namePrefixA, game::Text(kSpriteTexts[0]), System::ToString(amount), game::Text(kSpriteSuffix)));
                break;
            case 1: text(title); break;
            case 2:
                sprite(String::Concat(UiShared::namePrefixB, game::Text(kSpriteTexts[1]), System::ToString(EntryIndex(item)), game::Text(kSpriteSuffix)));
                break;
            case 3: text(listTitles->at(EntryIndex(item))); break;
            case 4: text(kindTitles->at(EntryIndex(item))); break;
            case 5:
                if (const char* name = feature(EntryIndex(item)))
                    item->get_gameObject()->GetComponent<MorvaEngine::UI::Button>()->set_interactable(LobbyWebService::MayOpenFeature(game::Text(name)));
                break;
            case 6:
                if (const char* name = feature(EntryIndex(item)))
                {
                    const bool available = LobbyWebService::MayOpenFeature(game::Text(name));
                    // The graphic is optional, so an item without one still gets its label below.
                    if (MorvaEngine::Object::op_Implicit(item->ColourGraphic))
                        item->ColourGraphic->set_color(available ? UiShared::availableColor : UiShared::unavailableColor);
                    text(stateLabels->at(available ? 1 : 0));
                }
                break;
            case 7:
                // The row's data must be an array of texts. This case shows the first, followed by
                // the text panel's state text, and case 8 shows the second.
                text(String::Concat(Cast<Array<StringRef>>(item->GetData())->at(0), GetTextPanel()->get_StateText()));
                break;
            case 8: text(String::Concat(Cast<Array<StringRef>>(item->GetData())->at(1), game::Text(kValueSuffix))); break;
            case 9:
                // The icon number is the reverse of the flag: a true state gives 0 and a false one
                // gives 1.
                sprite(String::Concat(game::Text(kTextIconPrefix), System::ToString(GetTextPanel()->state ? 0 : 1), game::Text(kSpriteSuffix)));
                break;
            case 10:
                Debug::Log(game::Text(kCounterLog), item);
                text(String::Concat(System::ToString(counterA), GetTextPanel()->get_StateText()));
                break;
            case 11:
                Debug::Log(String::Concat(game::Text(kCounterBLog), item->get_gameObject()->get_name()));
                text(String::Concat(System::ToString(counterB), game::Text(kValueSuffix)));
                break;
            default: break;
        }
    }

    void HallPageScreen::ShowRecordRow(Ref<UiItem> item)
    {
        Ref<WebListRecord> record = records->get_Item(EntryIndex(item));
        Ref<Array<StringRef>> parameters = item->parameters;
        // The first parameter says which part of the row this item is. Without parameters it is
        // null and the item is left unchanged.
        const StringRef first = parameters.Get() != nullptr && parameters->get_Length() > 0 ? parameters->at(0) : StringRef();
        Ref<MorvaEngine::UI::Button> button = item->get_gameObject()->GetComponent<MorvaEngine::UI::Button>();
        if (IsPageText(first, kPictureName))
        {
            Debug::Log(game::Text(kPictureLog));
            // The picture is chosen by number4, while the value shown and the request sent on a
            // click use number1.
            item->get_gameObject()->GetComponent<GameImage>()->set_sprite(RecordSprite(System::ToString(record->number4)));
        }
        else if (IsPageText(first, kNameName))
            GameUi::SetItemVisual(item, nullptr, record->text2, false, nullptr, 3);
        else if (IsPageText(first, kValueName))
            GameUi::SetItemVisual(item, nullptr, System::ToString(record->number1), false, nullptr, 3);
        else if (IsPageText(first, kClaimName))
        {
            // The state decides between three parts of the row: -1 enables the claim part, 1 the
            // done part and 0 the locked part. A record therefore has at most one of them enabled.
            const bool open = record->number3 == -1;
            button->set_interactable(open);
            // Inactive children are included, so the pictures under the button all switch together
            // with it. Texts are not touched.
            Ref<Array<Ref<MorvaEngine::Component>>> images = item->GetComponentsInChildren(TypeOf<MorvaEngine::UI::Image>(), true);
            for (int32_t i = 0; i < images->get_Length(); ++i)
                Cast<MorvaEngine::UI::Image>(images->at(i))->set_enabled(open);
        }
        else if (IsPageText(first, kDoneName))
        {
            const bool done = record->number3 == 1;
            button->set_interactable(done);
            item->ColourGraphic->set_enabled(done);
        }
        else if (IsPageText(first, kLockedName))
            item->image->set_enabled(record->number3 == 0);
    }

    void HallPageScreen::ShowDetailRow(Ref<UiItem> item)
    {
        // Rows can be drawn before the reply has arrived, so missing texts or parameters end the
        // method early. After this test the first text and the first parameter can be read.
        if (detailTexts.Get() == nullptr || detailTexts->get_Length() == 0 || item->parameters.Get() == nullptr ||
            item->parameters->get_Length() == 0)
            return;
        Ref<Array<Ref<GameObject>>> group = get_ButtonGroup();
        bool flag;
        // This first text means that there is no detail: both buttons are hidden, and the flag
        // makes the picture, name and value disappear as well.
        if (IsPageText(detailTexts->at(0), kNoDetailText))
        {
            group->at(0)->SetActive(false);
            group->at(1)->SetActive(false);
            flag = false;
        }
        else
        {
            // Past the first text, the detail needs three more: the name at 1, the picture number
            // at 2 and the state at 3. A state of kStateText0 shows the second button, any other
            // state the first.
            const bool open = !IsPageText(detailTexts->at(3), TableViewBase::kStateText0);
            // The buttons are set again for each detail row drawn. The values come from the texts
            // alone, so the repetition changes nothing.
            group->at(0)->SetActive(open);
            group->at(1)->SetActive(!open);
            flag = true;
        }
        const StringRef first = item->parameters->at(0);
        if (IsPageText(first, kPictureName))
        {
            Ref<GameImage> image = item->get_gameObject()->GetComponent<GameImage>();
            // The picture is loaded only when there is a detail; otherwise the old sprite stays
            // but is not visible.
            image->set_enabled(flag);
            if (flag)
                image->set_sprite(RecordSprite(detailTexts->at(2)));
        }
        else if (IsPageText(first, kNameName))
        {
            item->label->set_enabled(flag);
            if (flag)
                GameUi::SetItemVisual(item, nullptr, detailTexts->at(1), false, nullptr, 3);
        }
        else if (IsPageText(first, kValueName))
        {
            // The label is disabled, not emptied, when there is no detail. The hint part below
            // does the opposite and is visible only then.
            item->label->set_enabled(flag);
            if (flag)
                GameUi::SetItemVisual(item, nullptr, String::Concat(game::Text(kValuePrefix), detailTexts->at(0)), false, nullptr, 3);
        }
        else if (IsPageText(first, kHintName))
            item->label->set_enabled(!flag);
    }

    // The prefab carries this controller with its references. The screen class is named here for
    // AttachView, and get_Ctrl reaches the references by casting the screen's view back to the
    // controller.
    void HallPageScreenCtrl::Awake() { AttachView(TypeOf<HallPageScreen>()); }
}

QUORAX_REGISTER(game::HallPageScreenCtrl, game::kGameImage)
{
    QUORAX_FIELD(childParent);
    QUORAX_FIELD(codeInput);
    QUORAX_FIELD(detailObjects);
    QUORAX_FIELD(buttonGroup);
    QUORAX_FIELD(pageList);
    QUORAX_FIELD(recordList);
    QUORAX_FIELD(emptyText);
    QUORAX_FIELD(extraA);
    QUORAX_FIELD(extraB);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Awake, QUORAX_PRIVATE);
}

QUORAX_REGISTER(game::HallPageScreen, game::kGameImage)
{
    QUORAX_FIELD(ctrl);
    QUORAX_FIELD(amount);
    QUORAX_FIELD(title);
    QUORAX_FIELD(rewards);
    QUORAX_FIELD(counterA);
    QUORAX_FIELD(counterB);
    QUORAX_FIELD(detailShown);
    QUORAX_FIELD(indices);
    QUORAX_FIELD(records);
    QUORAX_FIELD(detailTexts);
    QUORAX_FIELD(stateLabels);
    QUORAX_FIELD(children);
    QUORAX_FIELD(rewardPanelIndex);
    QUORAX_FIELD(textPanelIndex);
    QUORAX_FIELD(rewardPanelName);
    QUORAX_FIELD(textPanelName);
    QUORAX_FIELD(prefabPath);
    QUORAX_FIELD(listTitles);
    QUORAX_FIELD(kindTitles);
    QUORAX_FIELD(displayNames);
    QUORAX_FIELD(clickNames);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Ctrl);
    QUORAX_METHOD(get_ChildParent);
    QUORAX_METHOD(get_CodeInput);
    QUORAX_METHOD(get_DetailObjects);
    QUORAX_METHOD(get_ButtonGroup);
    QUORAX_METHOD(get_PageList);
    QUORAX_METHOD(get_RecordList);
    QUORAX_METHOD(get_EmptyText);
    QUORAX_METHOD(get_ExtraA);
    QUORAX_METHOD(get_ExtraB);
    QUORAX_METHOD(OnOpen);
    QUORAX_METHOD(OnNamedCall);
    QUORAX_METHOD(UpdateItem);
    QUORAX_METHOD(OnClick);
    QUORAX_METHOD(OnHookA);
    QUORAX_METHOD(OnHookB);
    QUORAX_METHOD(AddChild);
    QUORAX_METHOD(GetRewardPanel);
    QUORAX_METHOD(GetTextPanel);
    QUORAX_METHOD(SetRecords);
    QUORAX_METHOD(SetDetailTexts);
    QUORAX_METHOD(OnReplyA);
    QUORAX_METHOD(OnReplyB);
    QUORAX_METHOD(OnReplyC);
    QUORAX_METHOD(ClosePage);
    QUORAX_METHOD(CloseAfter);
    QUORAX_METHOD(SortRecords);
    QUORAX_METHOD(CloseOwnPanel, QUORAX_PRIVATE);
    QUORAX_METHOD(EntryIndex, QUORAX_PRIVATE);
    QUORAX_METHOD(ShowRecordRow, QUORAX_PRIVATE);
    QUORAX_METHOD(ShowDetailRow, QUORAX_PRIVATE);
    QUORAX_METHOD(ShowDisplay, QUORAX_PRIVATE);
    QUORAX_METHOD(Reply, QUORAX_PRIVATE);
}

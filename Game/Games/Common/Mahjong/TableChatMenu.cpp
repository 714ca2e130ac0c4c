/*
 * Turns item clicks and table events into chat sends, table requests and panel changes, and keeps
 * the hint's dismissal in a file. Start settles hintEnabled from that file and then subscribes
 * four handlers, which OnDestroy takes off again. Clicks enter through OnItemClick, which acts on
 * the table directly or goes through helpers such as SendTypedChat and TogglePhrases. Opening a
 * panel runs HideSubPanels first, so the phrase list, the info panel and the hub's sub-panel
 * replace one another. The menu's own scene references are tested before use, and a step whose
 * object is unset is skipped.
 */
#include "Game/Games/Common/Mahjong/TableChatMenu.h"

#include <iterator>

#include "Game/Common/ConfigTable.h"
#include "Game/Session/GameBase.h"
#include "Game/Common/GameRoot.h"
#include "Game/Common/ListView.h"
#include "Game/Common/Services/DelayedStartEvents.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/Common/Mahjong/TileBoard.h"
#include "Game/Games/Common/Mahjong/MahjongTable.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Games/Common/TableTexts.h"
#include "Game/Common/SeatUtil.h"
#include "Game/UI/NameDispatch.h"
#include "Game/Common/PanelBase.h"
#include "Game/Common/MahjongRoundState.h"
#include "Game/UI/ScrollingTextList.h"
#include "Managed/Api/Application/Application.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using namespace table_texts;
    using MorvaEngine::Object;
    using System::String;

    namespace table_chat_menu
    {
        // Makes a managed string on each call, so results are compared by content through
        // op_Equality, not by reference.
        Ref<String> ChatText(const char* text) { return Ref<String>(QuoraxStringNew(text)); }

        void SetActive(Ref<MorvaEngine::GameObject> object, bool on)
        {
            if (Object::op_Implicit(object))
                object->SetActive(on);
        }

        // For references held as a component, such as infoPanel: it switches the whole object the
        // component sits on, not the component alone.
        void SetActive(Ref<MorvaEngine::Component> component, bool on)
        {
            if (Object::op_Implicit(component))
                component->get_gameObject()->SetActive(on);
        }

        // Stops at the first match. The match is case-sensitive, and an empty entry in
        // kChatForbidden would match every text.
        bool HoldsForbidden(Ref<String> text)
        {
            for (const char* part : kChatForbidden)
                if (text->Contains(ChatText(part)))  // ordinal
                    return true;
            return false;
        }

        // Shared by all menus: ItemActionOf gets it together with the names at each click.
        Ref<NameActionTable> s_ChatMenuTable;
    }
    using namespace table_chat_menu;

    // Created here because Start and the kHintDone click use hintFile without a null test.
    TableChatMenu::TableChatMenu() { hintFile = New<ConfigTable>(); }

    // Joins the two parts without adding a separator, so kHintFile has to begin with one for the
    // file to lie inside the directory.
    Ref<String> TableChatMenu::GetHintPath()
    {
        return String::Concat(MorvaEngine::Application::get_persistentDataPath(), ChatText(kHintFile));
    }

    // A record of 7, 3 shows "7". An empty or null record clears the text, so a figure from an
    // earlier call does not stay on screen.
    void TableInfoPanel::Show(Ref<Array<int32_t>> record)
    {
        if (!Object::op_Implicit(text))
            return;
        text->set_text(record.Get() != nullptr && record->get_Length() > 0 ? System::ToString(record->at(0)) : String::Empty());
    }

    // [SECTION] Start and destroy
    void TableChatMenu::Start()
    {
        if (hintFile->Load(GetHintPath(), true))
        {
            Ref<String> value = hintFile->GetValue(ChatText(kHintKey));
            // The comparison accepts null: a null value equals neither setting and so ends in the
            // rewrite below, with the hint enabled.
            if (String::op_Equality(value, ChatText(kHintOff)))
                hintEnabled = false;
            else
            {
                if (!String::op_Equality(value, ChatText(kHintOn)))
                {
                    hintFile->SetValue(ChatText(kHintKey), ChatText(kHintOn));
                    hintFile->Save(GetHintPath());
                }
                hintEnabled = true;
            }
        }
        // Comes last, so that hintEnabled is settled before a delayed start event can call
        // ShowHint.
        Subscribe(true);
    }

    void TableChatMenu::OnDestroy() { Subscribe(false); }

    // Adds or removes all four handlers together; an event added in one half needs its counterpart
    // in the other, or the static event would keep a handler bound to a destroyed menu.
    void TableChatMenu::Subscribe(bool on)
    {
        Ref<TableChatMenu> self(this);
        // Bound once and kept, so removal passes the same delegates that were added. The test
        // covers all four, since they are created together, and it runs for removal too, so no
        // null handler is passed if Start never ran.
        if (firstHandler.Get() == nullptr)
        {
            firstHandler = System::Action<>::Bind<&TableChatMenu::ShowHint>(self);
            secondHandler = System::Action<>::Bind<&TableChatMenu::ShowHintExtra>(self);
            seatedHandler = System::Action<>::Bind<&TableChatMenu::HideInfo>(self);
            tableHandler = System::Action<>::Bind<&TableChatMenu::HideHintExtra>(self);
        }
        if (on)
        {
            MahjongTable::add_TableNotice(tableHandler);
            GameBase::add_SeatedStateChanged(seatedHandler);
            DelayedStartEvents::add_FirstDelayElapsed(firstHandler);
            DelayedStartEvents::add_SecondDelayElapsed(secondHandler);
            return;
        }
        MahjongTable::remove_TableNotice(tableHandler);
        GameBase::remove_SeatedStateChanged(seatedHandler);
        DelayedStartEvents::remove_FirstDelayElapsed(firstHandler);
        DelayedStartEvents::remove_SecondDelayElapsed(secondHandler);
    }

    // [SECTION] Input and chat
    void TableChatMenu::set_InputEnabled(bool value)
    {
        // Stored before the field test, because SendTypedChat reads the flag even when the field
        // was unset here.
        inputEnabled = value;
        if (!Object::op_Implicit(inputField))
            return;
        inputField->get_gameObject()->SetActive(value);
        // The placeholder takes the opposite state, so one of the two stands in the input's place.
        SetActive(inputPlaceholder, !value);
    }

    void TableChatMenu::SendTypedChat()
    {
        // A disabled input returns without a notice, unlike the two refusals below.
        if (!inputEnabled || !Object::op_Implicit(inputField))
            return;
        Ref<String> text = inputField->get_text();
        if (String::IsNullOrEmpty(text))
        {
            NoticeService::get_Instance()->Show(ChatText(kChatEmptyNotice));
            return;
        }
        // A refused text stays in the field for the user to edit; the field is cleared only after
        // a send.
        if (HoldsForbidden(text))
        {
            NoticeService::get_Instance()->Show(ChatText(kChatRefusedNotice));
            return;
        }
        LevelLog::Error(ChatText(kChatSendLog));  // the send line is logged at level 2
        get_Table()->SendChatText(text);
        inputField->set_text(String::Empty());
        SetActive(phrasePanel, false);
    }

    // Closes everything a newly opened panel would compete with, including the panel about to
    // open, so callers must run it before they show theirs.
    void TableChatMenu::HideSubPanels()
    {
        SetActive(phrasePanel, false);
        SetActive(infoPanel, false);
        Ref<TableUiHub> owner = get_Hub();
        if (Object::op_Implicit(owner) && Object::op_Implicit(owner->subPanel))
            owner->subPanel->Close();
    }

    // The line travels as the entry's secondText; without a chat log it is dropped.
    void TableChatMenu::AddChatLine(Ref<String> line)
    {
        if (!Object::op_Implicit(chatLog))
            return;
        Ref<TextListEntry> entry = New<TextListEntry>();
        entry->secondText = line;
        chatLog->AddRecord(entry);
    }

    // [SECTION] The hint
    Ref<ChatHint> TableChatMenu::HintAt(int32_t index)
    {
        if (!Object::op_Implicit(hintRoot))
            return nullptr;
        Ref<Array<Ref<ChatHint>>> hints = hintRoot->GetComponents<ChatHint>();
        // Element 0 is the hint and element 1 its extra part. A holder with a single element gives
        // null for index 0 too, so neither part is shown; elements past the second are ignored.
        return hints.Get() != nullptr && hints->get_Length() >= 2 ? hints->at(index) : Ref<ChatHint>();
    }

    // The flag is read when the event arrives, so a hint dismissed before the delay ends does not
    // appear.
    void TableChatMenu::ShowHint()
    {
        if (!hintEnabled)
            return;
        if (Ref<ChatHint> hint = HintAt(0); Object::op_Implicit(hint))
            hint->get_gameObject()->SetActive(true);
    }

    void TableChatMenu::HideHint()
    {
        if (Ref<ChatHint> hint = HintAt(0); Object::op_Implicit(hint))
            hint->get_gameObject()->SetActive(false);
    }

    // The extra part is driven through its virtual Show and Hide, so a derived ChatHint decides
    // how it appears, whereas the hint itself is switched by its object.
    void TableChatMenu::ShowHintExtra()
    {
        if (Ref<ChatHint> hint = HintAt(1); Object::op_Implicit(hint))
            hint->Show();
    }

    void TableChatMenu::HideHintExtra()
    {
        if (Ref<ChatHint> hint = HintAt(1); Object::op_Implicit(hint))
            hint->Hide();
    }

    void TableChatMenu::HideInfo() { SetActive(infoPanel, false); }

    // [SECTION] The click hook
    void TableChatMenu::TogglePhrases()
    {
        if (Object::op_Implicit(phrasePanel) && phrasePanel->get_activeSelf())
        {
            phrasePanel->SetActive(false);
            return;
        }
        // Must precede the next line, because it hides phrasePanel as well.
        HideSubPanels();
        SetActive(phrasePanel, true);
        Ref<SeatUtil::Texts> phrases = SeatUtil::CurrentNameList();
        const int32_t count = phrases.Get() != nullptr ? phrases->get_Length() : 0;
        // The list is filled with phrase indices, not texts: three phrases give 0, 1, 2, and no
        // phrase list gives an empty array.
        Ref<Array<int32_t>> numbers = Array<int32_t>::New(count);
        for (int32_t i = 0; i < count; ++i)
            numbers->at(i) = i;
        if (Object::op_Implicit(phraseList))
            ListViewUtil::Fill(phraseList, numbers, nullptr, 0);
    }

    // Returns true for each recognised item, even when a missing object or null data left nothing
    // to do; false means the name is not one of this menu's.
    bool TableChatMenu::OnItemClick(Ref<UiItem> item)
    {
        Ref<MahjongTable> table = get_Table();
        switch (ItemActionOf(item, s_ChatMenuTable, kChatMenuNames, static_cast<int32_t>(std::size(kChatMenuNames))))
        {
            case kSend:
                SendTypedChat();
                return true;
            case kMenu:
            {
                // The sub-panel is closed here and then shown, so a second click on the item
                // leaves it open instead of toggling it.
                HideSubPanels();
                Ref<TableUiHub> owner = get_Hub();
                if (Object::op_Implicit(owner) && Object::op_Implicit(owner->subPanel))
                    owner->subPanel->Show();
                return true;
            }
            case kLeave:
                table->ShowVariantHelp();
                return true;
            case kRequest12:
            {
                // The request has three elements: 12, the viewing seat after ScaleForMode, and 1.
                Ref<Array<int32_t>> action = Array<int32_t>::New(3);
                action->at(0) = kQuickRequest;
                action->at(1) = SeatUtil::ScaleForMode(table->viewSeat);
                action->at(2) = kFromChatPanel;
                table->SendAction(action);
                return true;
            }
            case kTableOperation:
                table->OnMenuOperation();
                return true;
            case kPanelSwitch:
                table->panelSwitch = !table->panelSwitch;
                // Switching off also hides the info panel; switching on only sets the flag, and
                // the panel waits for the kInfo click.
                if (!table->panelSwitch)
                    SetActive(infoPanel, false);
                return true;
            case kPhrases:
                TogglePhrases();
                return true;
            case kDelayedAction:
                // Without a game root only this step is skipped; the table's own operation below
                // still runs.
                if (Ref<GameRoot> root = GameRoot::get_Instance(); Object::op_Implicit(root))
                    root->BeginDelayedAction();
                table->OnDelayedOperation();
                return true;
            case kInfo:
            {
                HideSubPanels();
                SetActive(infoPanel, true);
                Ref<TableInfoPanel> info = As<TableInfoPanel>(infoPanel);
                Ref<TableScene> scene = table->GetScene();
                // The panel is already open by now, so a failed test only leaves its text as it
                // was. The tests run left to right, each guarding the next access.
                if (Object::op_Implicit(info) && Object::op_Implicit(scene) && Object::op_Implicit(scene->board) && scene->board->round.Get() != nullptr)
                    info->Show(scene->board->round->get_Codes());
                return true;
            }
            case kPhraseItem:
            {
                Ref<System::Object> data = item->GetData();
                if (data.Get() == nullptr)
                    return true;
                // The table receives the number as decimal text, so data 2 is sent as "2".
                table->SendChatPhrase(System::ToString(Unbox<int32_t>(data)));
                return true;
            }
            case kClosePhrases:
                SetActive(phrasePanel, false);
                return true;
            case kChatLog:
                if (Object::op_Implicit(chatLog))
                    chatLog->get_gameObject()->SetActive(!chatLog->get_gameObject()->get_activeSelf());
                return true;
            case kHintDone:
                // Saved at once, so the next Start reads kHintOff. Clearing hintEnabled covers the
                // current session, in case the first delay event is still to come.
                hintFile->SetValue(ChatText(kHintKey), ChatText(kHintOff));
                hintFile->Save(GetHintPath());
                HideHint();
                hintEnabled = false;
                return true;
            default:
                return false;
        }
    }
}

QUORAX_REGISTER(game::ChatHint, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Show);
    QUORAX_METHOD(Hide);
}

QUORAX_REGISTER(game::TableInfoPanel, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(text);
    QUORAX_METHOD(Show);
}

// Lists all the public fields; the private helpers and the four handlers are not part of it.
QUORAX_REGISTER(game::TableChatMenu, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(infoPanel);
    QUORAX_FIELD(phrasePanel);
    QUORAX_FIELD(phraseList);
    QUORAX_FIELD(inputField);
    QUORAX_FIELD(hintRoot);
    QUORAX_FIELD(inputEnabled);
    QUORAX_FIELD(inputPlaceholder);
    QUORAX_FIELD(chatLog);
    QUORAX_FIELD(hintEnabled);
    QUORAX_FIELD(hintFile);
    QUORAX_METHOD(Start);
    QUORAX_METHOD(OnDestroy);
    QUORAX_METHOD(OnItemClick);
    QUORAX_METHOD(get_InputEnabled);
    QUORAX_METHOD(set_InputEnabled);
    QUORAX_METHOD(SendTypedChat);
    QUORAX_METHOD(HideSubPanels);
    QUORAX_METHOD(AddChatLine);
    QUORAX_METHOD(ShowHint);
    QUORAX_METHOD(HideHint);
    QUORAX_METHOD(ShowHintExtra);
    QUORAX_METHOD(HideHintExtra);
}

/*
 * Drives a test screen that tries out notices, message boxes, a panel call and card lists. The
 * controller attaches the screen, and OnOpen loads the table and draws a set of random entries
 * that both lists then share. A click travels from ClickHookA, which turns the first part of the
 * item's name into a number, to OnClick, which acts on it. Filling works the other way round: an
 * item with an entry as its data ends up in BindEntry, either through a list's item binder or
 * through CardListTestBinder.
 */
#include "Game/Lobby/UiTestScreen1.h"
#include "Game/Common/GameText.h"

#include "Game/Common/GameUi.h"
#include "Game/Common/ListView.h"
#include "Game/Common/MessageBoxArgs.h"
#include "Game/Common/TableHelpers.h"
#include "Game/Common/Services/UiTestScreenParts.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Lobby/Hall/HallController.h"
#include "Game/UI/ClientUi.h"
#include "Game/Common/DataTables.h"
#include "Managed/UI/Widgets/Toggle.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using System::String;
    using StringRef = Ref<System::String>;

    using namespace ui_test_screens;

    // [SECTION] CatalogItem
    StringRef CatalogItem::GetName() { return DataTables::GetText(kTable, kNameColumn, itemId + kRowBase); }
    // The bonus is added to the number in the same table row that GetName reads. Item ids start at
    // 0 and kRowBase shifts them to the table's rows, so a bonus of 5 on a row holding 30 gives
    // 35.
    int32_t CatalogItem::GetValue() { return bonus + DataTables::GetInt(kTable, kNumberColumn, itemId + kRowBase); }

    // [SECTION] The controller
    void CardListTestController::Awake() { AttachView(TypeOf<CardListTestScreen>()); }

    // [SECTION] The screen
    Ref<CardListTestController> CardListTestScreen::get_View()
    {
        // Only a successful cast is kept. While the view is missing or of another type, each call
        // tries again and returns null.
        if (!cachedView)
            cachedView = As<CardListTestController>(view);
        return cachedView;
    }

    void CardListTestScreen::OnOpen()
    {
        // The table has to be loaded before entries are bound, because names and values are looked
        // up in it then and not stored in the entry.
        DataTables::Load(game::Text(kTableFolder), CatalogItem::kTable, true);
        entries = Array<Ref<CatalogItem>>::New(kCardCount);
        for (int32_t i = 0; i < kCardCount; ++i)
        {
            Ref<CatalogItem> entry = New<CatalogItem>();
            // Each id is drawn on its own, so the same card can turn up more than once.
            entry->itemId = BaseFun::RandomRange(0, kCardValues);
            entry->bonus = BaseFun::RandomRange(0, kScoreValues);
            entries->at(i) = entry;
        }
        // A missing controller or list only skips this binding; the entries are there all the
        // same.
        if (Ref<CardListTestController> v = get_View(); v && v->boundList)
            v->boundList->itemBinder = ItemBinder::Bind<&CardListTestScreen::BindEntry>(Ref<CardListTestScreen>(this));
    }

    void CardListTestScreen::ClickHookA(Sender sender, Text)
    {
        // A sender that is not a UiItem is ignored.
        Ref<UiItem> item = As<UiItem>(sender);
        if (!item)
            return;
        if (!s_ClickTable)
            s_ClickTable = MakeNameTable(kClickNames, kClickCount);
        Ref<Array<StringRef>> parts = item->get_NameParts();
        int32_t click = -1;
        // Only the first name part decides, so items that differ in later parts share an action.
        // The length test protects at(0), and an unknown name ends here without a call.
        if (parts->get_Length() > 0 && s_ClickTable->TryGetValue(parts->at(0), click))
            OnClick(click, item);
    }

    void CardListTestScreen::OnClick(int32_t click, Ref<UiItem> item)
    {
        // The show and hide cases use v directly and need an attached view; the notice, box and
        // panel call cases work without one.
        Ref<CardListTestController> v = get_View();
        switch (click)
        {
        case kPlainNotice:
            NoticeService::get_Instance()->Show(game::Text(kNoticeText));
            break;
        case kTimedNotice:
            NoticeService::get_Instance()->ShowTimed(game::Text(kNoticeText), kTimedSeconds);
            break;
        case kStyledNotice:
            NoticeService::get_Instance()->ShowStyled(game::Text(kNoticeText), kNoticeStyle);
            break;
        case kOwnedBox:
        {
            Ref<Array<Ref<System::Object>>> arguments = Array<Ref<System::Object>>::New(1);
            arguments->at(0) = Box(kBoxArgument);
            // kBoxKey marks the box as this screen's own: OnNumberedClick checks for it and logs
            // the boxed argument put in here.
            GameUi::ShowMessageBoxFor(item, game::Text(kBoxKey), game::Text(kBoxTitle), game::Text(kBoxText), kBoxValue, kBoxMode, arguments);
            break;
        }
        case kPanelCall:
        {
            LevelLog::Info(game::Text(kCallLog));
            Ref<Array<Ref<System::Object>>> pairs = Array<Ref<System::Object>>::New(2);
            // The loop bound and the array length are both 2, one IntPair for each row of
            // kCallPairs.
            for (int32_t i = 0; i < 2; ++i)
                pairs->at(i) = New<IntPair>(kCallPairs[i][0], kCallPairs[i][1]);
            ClientUi::NotifyPanelAndLoadScene(get_gameObject(), kCallAmount, pairs);
            break;
        }
        case kShowA:
            ShowObject(v->panelA, true);
            // List A is filled without being given an item binder here, whereas list B gets
            // BindEntry just before its fill.
            ListViewUtil::Fill(v->listA, AsItems(entries), nullptr, 0);
            break;
        case kHideA:
            ShowObject(v->panelA, false);
            break;
        case kShowB:
            ShowObject(v->panelB, true);
            // Set before Fill, so that the items made by the fill already find the binder.
            v->listB->itemBinder = ItemBinder::Bind<&CardListTestScreen::BindEntry>(Ref<CardListTestScreen>(this));
            ListViewUtil::Fill(v->listB, AsItems(entries), nullptr, 0);
            break;
        case kHideB:
            ShowObject(v->panelB, false);
            break;
        default:
            break;
        }
    }

    void CardListTestScreen::BindEntry(Ref<UiItem> item)
    {
        // Covers both a null item and one whose data is not a catalog entry; such items keep their
        // look.
        Ref<CatalogItem> entry = item ? As<CatalogItem>(item->GetData()) : Ref<CatalogItem>();
        if (!entry)
            return;
        // The first name part says which piece of the entry an item shows: the card picture, the
        // name, the bonus or the total. For itemId 7 the picture's name is the prefix followed by
        // "7". Items with other names are left alone.
        if (FirstNamePartIs(item, kEntryNames[0]))
            GameUi::SetItemVisual(item, String::Concat(game::Text(kCardSpritePrefix), System::ToString(entry->itemId)), nullptr, false, game::Text(kCardAtlas),
                                  kSpriteKind);
        else if (FirstNamePartIs(item, kEntryNames[1]))
            GameUi::SetItemVisual(item, nullptr, entry->GetName(), false, nullptr, kSpriteKind);
        else if (FirstNamePartIs(item, kEntryNames[2]))
            GameUi::SetItemVisual(item, nullptr, System::ToString(entry->bonus), false, nullptr, kSpriteKind);
        else if (FirstNamePartIs(item, kEntryNames[3]))
            GameUi::SetItemVisual(item, nullptr, System::ToString(entry->GetValue()), false, nullptr, kSpriteKind);
    }

    void CardListTestScreen::OnNumberedClick(int32_t number, Ref<System::Object> arguments)
    {
        Ref<MessageBoxArgs> box = As<MessageBoxArgs>(arguments);
        // Answers to other boxes arrive with another id and are passed over.
        if (!box || !String::op_Equality(box->boxId, game::Text(kBoxKey)))
            return;
        // Missing and empty arguments both become a null reference, so at(0) is not called on an
        // empty array.
        Ref<System::Object> first = box->arguments && box->arguments->get_Length() > 0 ? box->arguments->at(0) : Ref<System::Object>();
        StringRef shown = String::Concat(first);  // boxed numbers as their decimal text
        // Number 0 is logged as the first button, any other number with the second text.
        LevelLog::Info(String::Concat(game::Text(number == 0 ? kFirstButtonLog : kOtherButtonLog), System::ToString(number), game::Text(kArgumentSeparator), shown));
    }

    // [SECTION] The switch binder
    bool CardListTestBinder::Bind(Ref<UiItem> item)
    {
        // The base binder goes first, and an item it accepts is not bound again here.
        if (SwitchItemBinder::Bind(item))
            return true;
        // The entry check looks like a repeat of the one in BindEntry but is needed: BindEntry
        // returns nothing, so without it an item left unbound would be reported as bound. The
        // screen test also covers one that has been destroyed.
        if (!item || !item->GetComponent<MorvaEngine::UI::Toggle>() || !As<CatalogItem>(item->GetData()) || !MorvaEngine::Object::op_Implicit(screen))
            return false;
        screen->BindEntry(item);
        return true;
    }
}

QUORAX_REGISTER(game::CatalogItem, game::kGameImage)
{
    QUORAX_FIELD(itemId);
    QUORAX_FIELD(bonus);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(GetName);
    QUORAX_METHOD(GetValue);
}

QUORAX_REGISTER(game::CardListTestController, game::kGameImage)
{
    QUORAX_FIELD(listA);
    QUORAX_FIELD(panelA);
    QUORAX_FIELD(listB);
    QUORAX_FIELD(panelB);
    QUORAX_FIELD(boundList);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Awake);
}

QUORAX_REGISTER(game::CardListTestScreen, game::kGameImage)
{
    QUORAX_FIELD(entries);
    // Not serialized because it is derived: get_View works it out again from the view.
    QUORAX_FIELD(cachedView, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(s_ClickTable, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(OnOpen);
    QUORAX_METHOD(ClickHookA);
    QUORAX_METHOD(OnClick);
    QUORAX_METHOD(OnNumberedClick);
    QUORAX_METHOD(BindEntry);
    QUORAX_METHOD(get_View);
}

QUORAX_REGISTER(game::CardListTestBinder, game::kGameImage)
{
    // The screen whose BindEntry does the work; while it is not set, Bind returns false for items
    // the base binder does not take.
    QUORAX_FIELD(screen);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Bind);
}

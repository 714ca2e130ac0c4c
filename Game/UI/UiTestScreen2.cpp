#include "Game/UI/UiTestScreen2.h"
#include "Game/Common/GameText.h"

#include "Game/Common/GameRoot.h"
#include "Game/Common/GameUi.h"
#include "Game/Common/ListView.h"
#include "Game/Common/MessageBoxArgs.h"
#include "Game/Common/Services/UiTestScreenParts.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Common/Services/NoticeService.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/Api/Math/Random.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/Toggle.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace game
{
    using System::String;
    using StringRef = Ref<System::String>;
    using ObjectArray = Ref<Array<Ref<System::Object>>>;

    namespace ui_test_screen2
    {
        ObjectArray BoxArguments()
        {
            ObjectArray arguments = Array<Ref<System::Object>>::New(2);
            arguments->at(0) = Box(0);
            arguments->at(1) = Text(ListTestScreen::kBoxArgumentText);
            return arguments;
        }
    }
    using namespace ui_test_screen2;
    using namespace ui_test_screens;

    // [SECTION] TestKind
    StringRef TestKind::get_KindName() { return Text(kind >= 1 && kind <= 4 ? kKindNames[kind - 1] : kDefaultKindName); }

    StringRef TestKind::ToString() { return String::Concat(Text(kKindPrefix), System::ToString(amount), Text(kKindSeparator), get_KindName()); }

    // [SECTION] The controller
    void ListTestController::Awake() { AttachView(TypeOf<ListTestScreen>()); }

    // [SECTION] The screen
    Ref<ListTestController> ListTestScreen::get_View()
    {
        if (!cachedView)
            cachedView = As<ListTestController>(view);
        return cachedView;
    }

    void ListTestScreen::ClickHookA(Sender sender, Text)
    {
        Ref<UiItem> item = As<UiItem>(sender);
        if (!item)
            return;
        if (!s_ClickTable)
            s_ClickTable = MakeNameTable(kClickNames, kClickCount);
        int32_t click = -1;
        if (s_ClickTable->TryGetValue(item->get_name(), click))
            OnClick(click, item);
    }

    void ListTestScreen::OnClick(int32_t click, Ref<UiItem> item)
    {
        Ref<ListTestController> v = get_View();
        switch (click)
        {
        case kLoadScene:
            GameRoot::LoadScene(game::Text(kScene), kSceneMode, game::Text(kFollowUpScene));
            break;
        case kShowA:
        case kHideA:
            ShowObject(v->objectA, click == kShowA);
            break;
        case kOwnedBox3:
        case kOwnedBox4:
        {
            const int32_t which = click - kOwnedBox3;  // box 3 asks in mode 1, box 4 in mode 2
            GameUi::ShowMessageBoxFor(item, game::Text(kOwnedBoxKeys[which]), game::Text(kBoxTitle), game::Text(kBoxText), kBoxValue, which + 1,
                                      BoxArguments());
            break;
        }
        case kBoxMode1:
        case kBoxMode2:
            GameUi::ShowMessageBox(game::Text(kBoxKey), game::Text(kBoxTitle), game::Text(kBoxText), kBoxValue, click - kBoxMode1 + 1, BoxArguments());
            break;
        case kShowB:
        case kHideB:
            ShowObject(v->objectB, click == kShowB);
            break;
        case kPlainNotice:
            NoticeService::get_Instance()->Show(game::Text(kNoticeText));
            break;
        case kTimedNotice:
            NoticeService::get_Instance()->ShowTimed(game::Text(kNoticeText), kTimedSeconds);
            break;
        case kStyledNotice:
            NoticeService::get_Instance()->ShowStyled(game::Text(kNoticeText), kNoticeStyle);
            break;
        case kBuildPairs:
        {
            Ref<Array<Ref<TestPair>>> pairs = Array<Ref<TestPair>>::New(kPairCount);
            for (int32_t i = 0; i < kPairCount; ++i)
            {
                pairs->at(i) = New<TestPair>();
                pairs->at(i)->index = i;
                pairs->at(i)->amount = MorvaEngine::Random::Range(kAmountMin, kAmountEnd);
            }
            firstPair = pairs->at(0);
            ListViewUtil::Fill(v->listB, AsItems(pairs), nullptr, 0);
            break;
        }
        case kLogSelected:
            for (int32_t i = 0; i < v->listB->items->get_Count(); ++i)
            {
                Ref<ListEntry> entry = As<ListEntry>(v->listB->items->get_Item(i));
                if (entry && entry->selected)
                    LevelLog::Info(entry->data);
            }
            break;
        case kSelectFirst:
            if (Ref<ListEntry> entry = v->listB->FindEntry(firstPair))
                v->listB->ToggleEntry(entry);
            break;
        case kBuildRows:
        {
            Ref<Array<Ref<TestRow>>> rows = Array<Ref<TestRow>>::New(kRowCount);
            for (int32_t i = 0; i < kRowCount; ++i)
            {
                rows->at(i) = New<TestRow>();
                rows->at(i)->index = i;
            }
            ListViewUtil::Fill(v->listC, AsItems(rows), nullptr, 0);
            break;
        }
        case kNewLuckyNumber:
            luckyNumber = MorvaEngine::Random::Range(0, kLuckyEnd);
            break;
        default:
            break;
        }
    }

    void ListTestScreen::BindItem(Ref<UiItem> item)
    {
        if (!item)
            return;
        if (FirstNamePartIs(item, kLuckyItem))
            GameUi::SetItemVisual(item, nullptr, System::ToString(luckyNumber), false, nullptr, kSpriteKind);
        else if (FirstNamePartIs(item, kRowItem))
        {
            if (Ref<TestRow> row = As<TestRow>(item->GetData()))
                GameUi::SetItemVisual(item, String::Concat(game::Text(kRowSpritePrefix), System::ToString(row->index)), nullptr, false, nullptr,
                                      kSpriteKind);
        }
    }

    void ListTestScreen::OnNumberedClick(int32_t number, Ref<System::Object> arguments)
    {
        Ref<MessageBoxArgs> box = As<MessageBoxArgs>(arguments);
        if (box)
        {
            for (int32_t which = 0; which < 2; ++which)
            {
                if (!String::op_Equality(box->boxId, game::Text(kOwnedBoxKeys[which])))
                    continue;
                Ref<System::Object> first = box->arguments && box->arguments->get_Length() > 0 ? box->arguments->at(0) : Ref<System::Object>();
                Ref<Array<StringRef>> parts = Array<StringRef>::New(10);
                parts->at(0) = game::Text(kBoxLogPrefixes[which]);
                parts->at(1) = game::Text(kBoxLogSeparators[0]);
                parts->at(2) = System::ToString(box->mode);
                parts->at(3) = game::Text(kBoxLogSeparators[1]);
                parts->at(4) = box->title;
                parts->at(5) = game::Text(kBoxLogSeparators[2]);
                parts->at(6) = box->boxId;
                parts->at(7) = game::Text(kBoxLogSeparators[3]);
                parts->at(8) = String::Concat(first);
                parts->at(9) = String::Concat(game::Text(kBoxLogTextSeparator), box->text);
                MorvaEngine::Debug::Log(String::Concat(parts));
            }
        }
        ScreenBase::OnNumberedClick(number, arguments);
    }

    void ListTestScreen::OnOpen()
    {
        LevelLog::Info(game::Text(kHookText));
        LevelLog::Warning(game::Text(kHookText));
        LevelLog::Error(game::Text(kHookText));
        LevelLog::Info(flag);
        ScreenBase::OnOpen();
    }

    void ListTestScreen::OnShow()
    {
        MorvaEngine::Debug::Log(game::Text(kHookText), get_gameObject());
        if (Ref<ListTestController> v = get_View(); v && v->listB)
        {
            v->listB->SetValueAndReset(kResetValue);
            v->listB->singleSelect = true;
        }
        ScreenBase::OnShow();
    }

    void ListTestScreen::HookK()
    {
        if (String::op_Equality(selectionText, game::Text(kSelectionText)) && values)
            for (int32_t i = 0; i < values->get_Length(); ++i)
                MorvaEngine::Debug::Log(String::Concat(System::ToString(i), game::Text(kValueSeparator), System::ToString(values->at(i))));
        ScreenBase::HookK();
    }

    // [SECTION] The switch binder
    bool ListTestBinder::Bind(Ref<UiItem> item)
    {
        if (SwitchItemBinder::Bind(item))
            return true;
        if (!item)
            return false;
        if (FirstNamePartIs(item, ListTestScreen::kDataItem))
        {
            Ref<System::Object> data = item->GetData();
            GameUi::SetItemVisual(item, nullptr, String::Concat(data), false, nullptr, ListTestScreen::kSpriteKind);
            return true;
        }
        if (FirstNamePartIs(item, ListTestScreen::kMarkItem))
        {
            Ref<MorvaEngine::UI::Toggle> toggle = item->GetComponent<MorvaEngine::UI::Toggle>();
            if (toggle && toggle->get_isOn() && MorvaEngine::Object::op_Implicit(item->image))
                item->image->set_enabled(true);
            return true;
        }
        return false;
    }
}

QUORAX_REGISTER(game::TestRow, game::kGameImage)
{
    QUORAX_FIELD(index);
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(game::TestPair, game::kGameImage)
{
    QUORAX_FIELD(index);
    QUORAX_FIELD(amount);
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(game::TestKind, game::kGameImage)
{
    QUORAX_FIELD(kind);
    QUORAX_FIELD(amount);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_KindName);
    QUORAX_METHOD(ToString);
}

QUORAX_REGISTER(game::ListTestController, game::kGameImage)
{
    QUORAX_FIELD(objectA);
    QUORAX_FIELD(objectB);
    QUORAX_FIELD(listC);
    QUORAX_FIELD(listB);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Awake);
}

QUORAX_REGISTER(game::ListTestScreen, game::kGameImage)
{
    QUORAX_FIELD(flag);
    QUORAX_FIELD(selectionText);
    QUORAX_FIELD(values);
    QUORAX_FIELD(firstPair);
    QUORAX_FIELD(luckyNumber);
    QUORAX_FIELD(cachedView, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(s_ClickTable, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(ClickHookA);
    QUORAX_METHOD(OnClick);
    QUORAX_METHOD(OnNumberedClick);
    QUORAX_METHOD(OnOpen);
    QUORAX_METHOD(OnShow);
    QUORAX_METHOD(HookK);
    QUORAX_METHOD(BindItem);
    QUORAX_METHOD(get_View);
}

QUORAX_REGISTER(game::ListTestBinder, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Bind);
}

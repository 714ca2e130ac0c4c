#pragma once
// [SECTION] HallPageScreen: the screen of the hall's small pages, which act by the named
// call they were opened with:
//   - the reward call (ClientUi.kRewardCall): a sound, the amount, title and reward entries on
//     the reward panel, its slots arranged; the page closes itself after 2 s;
//   - call B (LobbyWebService.kScreenA): the page list's one index appended and shown;
//   - call C (HallController.kScenePage): the 3D view hidden, the arguments on the text panel;
//   - call D (LobbyWebService.kScreenB): the detail texts and the records fetched.
// Its child panels are made from prefabs when first needed and see every click, item display
// and value hook first. Records are shown state 1 first, then -1, then 0. The paired
// controller HallPageScreenCtrl holds the prefab's references; the screen's accessors read
// them through it (none: NullReferenceException).
// Main thread only.

#include "Game/Common/ControllerBase.h"
#include "Game/Common/PanelBase.h"

namespace System::Collections
{
    class IEnumerator;
    namespace Generic
    {
        template<class T> class List;
        template<class K, class V> class Dictionary;
    }
}

namespace MorvaEngine
{
    class Behaviour;
    class Transform;
    namespace UI
    {
        class InputField;
    }
}

namespace game
{
    class ChildPanel;
    class ListView;
    class RewardPanel;
    class TextPanel;
    class WebListRecord;

    class HallPageScreenCtrl : public ControllerBase
    {
        QUORAX_CLASS(HallPageScreenCtrl, "", "HallPageScreenCtrl", ControllerBase)

    public:
        HallPageScreenCtrl() {}
        void Awake();

        Ref<MorvaEngine::Transform> childParent;
        Ref<MorvaEngine::UI::InputField> codeInput;
        Ref<Array<Ref<MorvaEngine::GameObject>>> detailObjects;  // the detail panel, the no-detail hint
        Ref<Array<Ref<MorvaEngine::GameObject>>> buttonGroup;
        Ref<ListView> pageList;
        Ref<ListView> recordList;
        Ref<MorvaEngine::Behaviour> emptyText;
        Ref<MorvaEngine::Object> extraA;
        Ref<MorvaEngine::Object> extraB;
    };

    class HallPageScreen : public ScreenBase
    {
        QUORAX_CLASS(HallPageScreen, "", "HallPageScreen", ScreenBase)
        QUORAX_CCTOR(HallPageScreen)

    public:
        using StringRef = Ref<System::String>;
        using ObjectArray = Ref<Array<Ref<System::Object>>>;
        using RecordList = System::Collections::Generic::List<Ref<WebListRecord>>;
        using NameTable = System::Collections::Generic::Dictionary<StringRef, int32_t>;

        static constexpr const char* kRewardSound = "sound/reward";
        static constexpr float kRewardSeconds = 2.0f;
        static constexpr const char* kRewardPanelName = "RewardPanel";
        static constexpr const char* kTextPanelName = "TextPanel";
        static constexpr const char* kPrefabPath = "ui/hall/";
        static constexpr const char* kPrefabSuffix = ".prefab";
        static constexpr const char* kListTitle = "每日签到";
        static constexpr const char* kKindTitles[2] = { "银行", "商城" };
        static constexpr const char* kStateLabels[2] = { "未开放", "已开放" };
        static constexpr const char* kSuccessReply = "success";
        static constexpr const char* kRewardReply = "reward";
        static constexpr const char* kRewardTitle = "奖励";
        static constexpr const char* kClaimedNotice = "已领取。";
        static constexpr const char* kClaimFailedNotice = "领取未成功。";
        static constexpr const char* kCodeNotice = "兑换码已接受。";
        static constexpr const char* kCodeFailedNotice = "兑换码无效。";
        static constexpr const char* kSignedNotice = "签到成功。";
        static constexpr const char* kSignedBeforeNotice = "今天已经签到过了。";
        static constexpr const char* kSignFailedNotice = "签到未成功。";
        static constexpr const char* kReplyErrorPrefix = "HallPageScreen: unexpected reply ";
        static constexpr const char* kNoTextsError = "HallPageScreen: no detail texts";
        static constexpr const char* kSignLog = "HallPageScreen: signing in";
        static constexpr const char* kCounterLog = "HallPageScreen: counter A";
        static constexpr const char* kCounterBLog = "HallPageScreen: counter B on ";
        static constexpr const char* kPictureLog = "HallPageScreen: record picture";
        static constexpr const char* kDisplayNames[13] = { "amountIcon", "title",      "pageIcon",  "pageTitle", "kindTitle",
                                                           "featureButton", "featureState", "textLine",  "textValue", "textIcon",
                                                           "counterA",   "counterB",   "none" };
        static constexpr const char* kClickNames[9] = { "btnNone", "btnClaim", "btnIdle",  "btnSign", "btnCode",
                                                        "btnPage", "btnClose", "btnBack3D", "btnDone" };
        static constexpr const char* kSpriteTexts[2] = { "amount_", "page_" };
        static constexpr const char* kSpriteSuffix = "_icon";
        static constexpr const char* kTextIconPrefix = "text_state_";
        static constexpr const char* kValueSuffix = " 金币";
        static constexpr const char* kRecordRow = "recordRow";
        static constexpr const char* kDetailRow = "detailRow";
        static constexpr const char* kPictureName = "picture";
        static constexpr const char* kNameName = "name";
        static constexpr const char* kValueName = "value";
        static constexpr const char* kClaimName = "claim";
        static constexpr const char* kDoneName = "done";
        static constexpr const char* kLockedName = "locked";
        static constexpr const char* kHintName = "hint";
        static constexpr const char* kRecordPicturePath = "pictures/";
        static constexpr const char* kRecordPictureSuffix = ".png";
        static constexpr const char* kRecordPictureName = "record_";
        static constexpr const char* kNoDetailText = "none";
        static constexpr const char* kValuePrefix = "价值：";

        HallPageScreen();

        Ref<HallPageScreenCtrl> get_Ctrl();
        Ref<MorvaEngine::Transform> get_ChildParent() { return get_Ctrl()->childParent; }
        Ref<MorvaEngine::UI::InputField> get_CodeInput() { return get_Ctrl()->codeInput; }
        Ref<Array<Ref<MorvaEngine::GameObject>>> get_DetailObjects() { return get_Ctrl()->detailObjects; }
        Ref<Array<Ref<MorvaEngine::GameObject>>> get_ButtonGroup() { return get_Ctrl()->buttonGroup; }
        Ref<ListView> get_PageList() { return get_Ctrl()->pageList; }
        Ref<ListView> get_RecordList() { return get_Ctrl()->recordList; }
        Ref<MorvaEngine::Behaviour> get_EmptyText() { return get_Ctrl()->emptyText; }
        Ref<MorvaEngine::Object> get_ExtraA() { return get_Ctrl()->extraA; }
        Ref<MorvaEngine::Object> get_ExtraB() { return get_Ctrl()->extraB; }

        void OnOpen() override;
        void OnNamedCall(StringRef name, Ref<System::Object> arguments);
        void UpdateItem(Ref<UiItem> item);
        void OnClick(Ref<UiItem> item, StringRef argument);
        bool OnHookA(Ref<System::Object> a, Ref<System::Object> b);
        bool OnHookB(Ref<System::Object> a, Ref<System::Object> b);
        int32_t AddChild(StringRef name);
        Ref<RewardPanel> GetRewardPanel();
        Ref<TextPanel> GetTextPanel();
        void SetRecords(Ref<Array<Ref<WebListRecord>>> received);
        void SetDetailTexts(Ref<Array<StringRef>> texts);
        void OnReplyA(StringRef reply);
        void OnReplyB(StringRef reply);
        void OnReplyC(StringRef reply);
        void ClosePage(int32_t kind);
        Ref<System::Collections::IEnumerator> CloseAfter(float seconds);
        static void SortRecords(Ref<RecordList> list);

        Ref<HallPageScreenCtrl> ctrl;
        int32_t amount;
        StringRef title;
        ObjectArray rewards;
        int32_t counterA;
        int32_t counterB;
        bool detailShown;
        Ref<System::Collections::Generic::List<int32_t>> indices;
        Ref<RecordList> records;
        Ref<Array<StringRef>> detailTexts;
        Ref<Array<StringRef>> stateLabels;
        Ref<System::Collections::Generic::List<Ref<ChildPanel>>> children;
        int32_t rewardPanelIndex;
        int32_t textPanelIndex;
        StringRef rewardPanelName;
        StringRef textPanelName;
        StringRef prefabPath;

        static inline Ref<Array<StringRef>> listTitles;
        static inline Ref<Array<StringRef>> kindTitles;
        static inline Ref<NameTable> displayNames;
        static inline Ref<NameTable> clickNames;

    private:
        void CloseOwnPanel();
        int32_t EntryIndex(Ref<UiItem> item);
        void ShowRecordRow(Ref<UiItem> item);
        void ShowDetailRow(Ref<UiItem> item);
        void ShowDisplay(Ref<UiItem> item, int32_t position);
        void Reply(StringRef reply, const char* success, int32_t successStyle, const char* failed);
    };
}

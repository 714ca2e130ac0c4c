#pragma once
// [SECTION] The lobby's small components, used by the club and hall screens.
//   - ReliefPanel: a player low on coins claims the daily relief over HTTP (60017, no body).
//     Only a reply of exactly five integers is read: v0 >= 1 is success (v0..v3 the server's
//     year, month, day and claims of that day, v4 the amount added to the coins once); -3
//     and -1 show a message box each; -2 shows a third and ends claims for the day (today
//     recorded with three claims); 0 and below -3 change nothing. Whether a claim is offered
//     is DailyState.CanClaimRelief.
//   - ClubTableDetailPanel: shows the table detail record held by its source's parameter
//     node, checked every fifth frame; players sharing the largest number (at least 0) are
//     all marked best. Its rows come from a RowPool, which reuses rows before it creates
//     new ones from the club screen's row templates (else the session controller's) and
//     trims to the rows used.
//   - TwoStateMarker: one of two objects shown by a state 0 or 1.
//   - SeatPlayerView: a table seat's chat bubble, shown for four seconds.
// Fixed texts are lobby_texts::small's. Main thread only.

#include "Game/Common/PanelBase.h"
#include "Game/Session/Room/RowTemplates.h"

namespace System
{
    namespace Collections
    {
        class IEnumerator;
        namespace Generic
        {
            template<class T> class List;
        }
    }
}

namespace MorvaEngine
{
    class Behaviour;
    namespace UI
    {
        class Text;
    }
}

namespace game
{
    class ClubTableDetail;
    class ClubTablePlayer;
    class PackHead;
    class ParamNode;
    class UiItem;

    class ReliefPanel final : public PanelBase
    {
        QUORAX_CLASS(ReliefPanel, "", "ReliefPanel", PanelBase)

    public:
        ReliefPanel() {}
        bool OnClick(Ref<UiItem> item);
        bool DisplayItem(Ref<UiItem> item) override;
        void RequestRelief();
        void OnReliefReply(Ref<PackHead> header, Ref<System::String> text);

        Ref<MorvaEngine::GameObject> reliefTarget;  // the screen that gets the relief effect
    };

    class ClubTableRow final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(ClubTableRow, "", "ClubTableRow", MorvaEngine::ManagedBehaviour)

    public:
        ClubTableRow() {}
        void Set(Ref<ClubTablePlayer> shownEntry, bool best);

        Ref<MorvaEngine::UI::Text> nameText;
        Ref<MorvaEngine::Behaviour> bestMarker;
        Ref<MorvaEngine::UI::Text> numberText;
        Ref<ClubTablePlayer> entry;
    };

    class RowPool final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(RowPool, "", "RowPool", MorvaEngine::ManagedBehaviour)

    public:
        using RowList = System::Collections::Generic::List<Ref<ClubTableRow>>;

        RowPool();
        void Reset();
        Ref<ClubTableRow> GetNext();
        void Trim();
        void TrimUnused();
        // The templates rows are made from: the club screen's while one lives, else the
        // session controller's; null when neither lives.
        static Ref<RowTemplates> FindTemplates();

        Ref<RowList> rows;
        int32_t used;
    };

    class ClubTableDetailPanel final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(ClubTableDetailPanel, "", "ClubTableDetailPanel", MorvaEngine::ManagedBehaviour)

    public:
        ClubTableDetailPanel() {}
        void Update();
        void Refresh();
        void Clear() { shown = nullptr; }
        static Ref<ClubTableRow> CreateRow(Ref<RowTemplates> holder);
        static void AttachRow(Ref<RowTemplates> holder, Ref<ClubTableRow> row);
        static bool DestroyRow(Ref<ClubTableRow> row);

        Ref<MorvaEngine::GameObject> memberMarker;
        Ref<MorvaEngine::UI::Text> valueTextA;
        Ref<MorvaEngine::UI::Text> valueTextB;
        Ref<MorvaEngine::UI::Text> gameNameText;
        Ref<RowPool> rowPool;
        Ref<ParamNode> source;
        Ref<ClubTableDetail> shown;
        int32_t frameCounter;
    };

    class TwoStateMarker final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(TwoStateMarker, "", "TwoStateMarker", MorvaEngine::ManagedBehaviour)

    public:
        TwoStateMarker() {}
        void Show(int32_t state);
        void Hide();

        Ref<MorvaEngine::GameObject> stateZeroObject;
        Ref<MorvaEngine::GameObject> stateOneObject;
    };

    class SeatPlayerView final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(SeatPlayerView, "", "SeatPlayerView", MorvaEngine::ManagedBehaviour)

    public:
        SeatPlayerView() {}
        void ShowBubble(Ref<System::String> text);
        Ref<System::Collections::IEnumerator> BubbleRoutine(Ref<System::String> text);

        Ref<MorvaEngine::GameObject> bubble;
        Ref<MorvaEngine::UI::Text> bubbleText;
    };
}

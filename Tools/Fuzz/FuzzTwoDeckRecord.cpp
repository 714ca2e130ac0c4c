// What the 108-card table is handed from outside: the texts of its 5004 table messages,
// each meant to be the Base64 form of the 8296-byte table record. The input is split at
// newlines; each line goes through the rules' intake in turn, with a view that records the
// hook and hand-end calls. Whatever came, no managed error may leave the intake (bad texts
// are dropped, a handler's failure is logged), and the stored record's lists and pattern
// keep their counts within their arrays.
#include <string>

#include "Game/Games/TwoDeck/TwoDeckRules.h"
#include "Game/Games/TwoDeck/TwoDeckTableView.h"
#include "Managed/Api/Tests/FakeEngine/FakeEngine.h"
#include "Platform/Quorax/QuoraxException.h"
#include "Tools/Fuzz/FuzzSupport.h"
#include "Tools/Fuzz/ManagedFuzzSupport.h"

using quorax::Ref;

namespace
{
    void IgnoreTwoDeckLog(int32_t, QuoraxObject*, QuoraxObject*) {}

    class FuzzTwoDeckView final : public game::twodeck::TwoDeckTableView
    {
        QUORAX_CLASS(FuzzTwoDeckView, "", "FuzzTwoDeckView", game::twodeck::TwoDeckTableView)

    public:
        FuzzTwoDeckView() {}
        void OnRecordReceived() override { ++hooks; }
        void OnHandEnd() override { ++handEnds; }
        void PlaceSeatCards(int32_t row) override
        {
            if (row < 1 || row > game::twodeck::TableRecord::kSeatCount)
                fuzz::Fail("seat cards placed for a row that is not a seat");
        }
        int32_t SeatCount() override { return 4; }
        int32_t hooks = 0;
        int32_t handEnds = 0;
    };

    void CheckList(const game::twodeck::CardList& list)
    {
        if (list.count < 0 || list.count > game::twodeck::CardList::kCapacity)
            fuzz::Fail("a stored card list's count is outside its array");
        if (list.cards.Get() == nullptr || list.cards->get_Length() != game::twodeck::CardList::kCapacity)
            fuzz::Fail("a stored card list lost its array");
    }

    void CheckRecord(const game::twodeck::TableRecord& r)
    {
        CheckList(r.actorCards);
        CheckList(r.trickWinnerCards);
        CheckList(r.kitty);
        for (int32_t s = 1; s <= game::twodeck::TableRecord::kSeatCount; ++s)
        {
            CheckList(game::twodeck::BySeat(r.seats, s).hand);
            CheckList(game::twodeck::BySeat(r.seats, s).played);
            CheckList(game::twodeck::BySeat(r.seatLists, s));
        }
        if (r.leadPattern.count < 0 || r.leadPattern.count > game::twodeck::PatternList::kCapacity)
            fuzz::Fail("the stored pattern's count is outside its array");
        if (r.playerCount > game::twodeck::TwoDeckRules::kMaxSeat || r.turnSeat > game::twodeck::TwoDeckRules::kMaxSeat)
            fuzz::Fail("a stored seat field is past the last seat");
    }
}

QUORAX_REGISTER(FuzzTwoDeckView, "FuzzTwoDeckRecord.dll") { QUORAX_CONSTRUCTOR(); }

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    // The engine's own heaps: the guard-page allocator's one mapping per allocation exhausts
    // the mapping limit within a few thousand hosted inputs.
    fuzz::StartEngine(fuzz::kStartManagedRuntime, (*argv)[0], false);
    QuoraxAddInternalCall("MorvaEngine.DebugLogHandler::Internal_Log(MorvaEngine.LogType,System.String,MorvaEngine.Object)",
                          reinterpret_cast<const void*>(&IgnoreTwoDeckLog));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fake_engine::FakeEngine& engine = fake_engine::FakeEngine::Get();
    engine.Install();
    {
        Ref<game::twodeck::TwoDeckRules> rules = quorax::New<game::twodeck::TwoDeckRules>();
        rules->mySeatValue = 1;
        Ref<MorvaEngine::Component> c = engine.AddComponent(engine.CreateGameObject("Table"), quorax::ClassOf<FuzzTwoDeckView>());
        Ref<FuzzTwoDeckView> view = quorax::Cast<FuzzTwoDeckView>(c);
        rules->set_View(view);
        int32_t texts = 0;
        size_t start = 0;
        while (start <= size)
        {
            size_t end = start;
            while (end < size && data[end] != '\n')
                ++end;
            Ref<System::String> text(QuoraxStringNewLength(reinterpret_cast<const char*>(data + start), end - start));
            try
            {
                rules->OnTableData(text);
            }
            catch (const QuoraxExceptionWrapper&)
            {
                fuzz::Fail("a managed error left the record intake");
            }
            ++texts;
            if (rules->receivedCount != texts)
                fuzz::Fail("a text was not counted");
            if (rules->record.seats.Get() != nullptr)
                CheckRecord(rules->record);
            start = end + 1;
        }
        rules->set_View(nullptr);
        rules->typedView = nullptr;
    }
    engine.Reset();
    fuzz::ReleaseFreedShadow();
    return 0;
}

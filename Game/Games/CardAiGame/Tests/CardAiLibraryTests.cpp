// The card-AI library calls against the tests' own libaicard.so: resolution (a missing
// library or entry, a later success, one lookup per call site), what the library receives,
// what comes back into the caller's record, and the refused short array.
// The resolver test runs first: it needs call sites that have not been resolved yet.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "Game/Common/GameUtil.h"
#include "Game/Games/CardAiGame/CardAiLibrary.h"
#include "Platform/Quorax/QuoraxPInvoke.h"
#include "Platform/Quorax/Tests/QuoraxTestSupport.h"

namespace card_ai_library_tests
{
    using namespace quorax;
    using game::CardAiLibrary;
    using game::CardAiRecord;

    int s_Lookups;
    void CountLookup(const QuoraxPInvokeSlot*) { ++s_Lookups; }

    std::string Missing(const char* entry) { return std::string("Unable to find method for p/invoke: '") + entry + "'"; }

    template<class F>
    std::string EntryPointError(F call)
    {
        return quorax_test::RaisedMessage<System::EntryPointNotFoundException>(call);
    }

    // The marker library's own view of its calls, through the handle the runtime opened.
    struct MarkerLibrary
    {
        void* handle = nullptr;
        int32_t Calls() const { return reinterpret_cast<int32_t (*)()>(dlsym(handle, "CardAiTestCalls"))(); }
        const uint8_t* Received() const { return reinterpret_cast<const uint8_t* (*)()>(dlsym(handle, "CardAiTestReceived"))(); }
    };

    TEST(CardAiLibraryTest, EntriesResolveOnceAndAMissReportsTheEntryAndTriesAgain)
    {
        char folder[] = "/tmp/card-ai-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(folder));
        QuoraxSetNativeLibraryDirectory(folder);
        QuoraxSetPInvokeResolveHook(&CountLookup);
        CardAiRecord record{};
        EXPECT_EQ(Missing("isOK"), EntryPointError([&] { CardAiLibrary::IsOk(record); }));
        EXPECT_EQ(Missing("getrecard"), EntryPointError([&] { CardAiLibrary::GetRecard(record); }));
        EXPECT_EQ(nullptr, record.header.values284.Get());  // nothing else changed

        // The library put in place: the next call finds it; this one lacks getrecard.
        const std::string placed = std::string(folder) + "/libaicard.so";
        std::filesystem::copy_file(MORVA_CARD_AI_PARTIAL_DIR "/libaicard.so", placed);
        EXPECT_EQ(7, CardAiLibrary::IsOk(record));
        EXPECT_EQ(Missing("getrecard"), EntryPointError([&] { CardAiLibrary::GetRecard(record); }));
        EXPECT_EQ(4, s_Lookups);
        EXPECT_EQ(7, CardAiLibrary::IsOk(record));
        EXPECT_EQ(4, s_Lookups);  // resolved: the slot is used directly

        QuoraxSetNativeLibraryDirectory(MORVA_CARD_AI_MARKER_DIR);
        EXPECT_EQ(7, CardAiLibrary::GetRecard(record));
        EXPECT_EQ(7, CardAiLibrary::ForwardGetRecard(record));
        EXPECT_EQ(5, s_Lookups);
        QuoraxSetPInvokeResolveHook(nullptr);
        std::filesystem::remove_all(folder);
    }

    class CardAiCallTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            QuoraxSetNativeLibraryDirectory(MORVA_CARD_AI_MARKER_DIR);
            CardAiRecord warmUp{};
            CardAiLibrary::GetRecard(warmUp);  // resolves the entry and opens the library
            ASSERT_NE(nullptr, library.handle = dlopen(MORVA_CARD_AI_MARKER_DIR "/libaicard.so", RTLD_NOW | RTLD_NOLOAD));
        }
        MarkerLibrary library;
    };

    TEST_F(CardAiCallTest, TheLibraryGetsTheLayoutAndItsMarkersComeBackWithTheResult)
    {
        CardAiRecord record{};
        record.header.byte0 = 11;
        record.header.note.noteText = Ref<System::String>(QuoraxStringNew(std::string(250, 'q').c_str()));
        record.cardTable.cardCount = 3;  // the card list's entries stay absent
        const int32_t callsBefore = library.Calls();
        EXPECT_EQ(7, CardAiLibrary::GetRecard(record));
        EXPECT_EQ(callsBefore + 1, library.Calls());

        const uint8_t* received = library.Received();
        EXPECT_EQ(11, received[0]);
        for (int32_t i = 312; i < 312 + 199; ++i)
            ASSERT_EQ('q', received[i]) << i;
        EXPECT_EQ(0, received[511]);
        EXPECT_EQ(3, received[524]);
        for (int32_t i = 528; i < 1608; ++i)
            ASSERT_EQ(0, received[i]) << i;  // 1080 zero bytes after the leading value

        EXPECT_EQ(4, record.header.byte0);
        EXPECT_EQ(1, record.header.firstBidSeat);
        EXPECT_EQ("marked", quorax_test::Utf8(record.header.note.noteText));
        EXPECT_EQ(54, record.cardTable.cardCount);
        EXPECT_EQ(0xA5, record.cardTable.cards->at(0).value & 0xFF);
        EXPECT_EQ(0x5A, record.cardTable.cards->at(53).byte17);
        EXPECT_EQ(3, record.header.values284->get_Length());  // every array at its declared length
        EXPECT_EQ(3, record.header.values296->get_Length());
        EXPECT_EQ(3, record.header.seatScores->get_Length());
        EXPECT_EQ(54, record.cardTable.cards->get_Length());
    }

    TEST_F(CardAiCallTest, LongerArraysComeBackAtTheirDeclaredLength)
    {
        CardAiRecord record{};
        record.header.values284 = Array<int32_t>::New(5);
        record.cardTable.cards = Array<game::aicard::CardInfo>::New(60);
        record.cardTable.cards->at(1).value = 9;
        CardAiLibrary::GetRecard(record);
        EXPECT_EQ(3, record.header.values284->get_Length());
        ASSERT_EQ(54, record.cardTable.cards->get_Length());
        EXPECT_EQ(9, record.cardTable.cards->at(1).value);
    }

    TEST_F(CardAiCallTest, AShortArrayStopsTheCallBeforeTheLibraryAndLeavesTheRecord)
    {
        CardAiRecord record{};
        record.header.byte0 = 11;
        record.header.values284 = Array<int32_t>::New(2);
        const int32_t callsBefore = library.Calls();
        EXPECT_EQ("Type could not be marshaled because the length of an embedded array instance does not match the declared length in the "
                  "layout.",
                  quorax_test::RaisedMessage<System::ArgumentException>([&] { CardAiLibrary::GetRecard(record); }));
        EXPECT_EQ(callsBefore, library.Calls());
        EXPECT_EQ(11, record.header.byte0);
        EXPECT_EQ(2, record.header.values284->get_Length());
        EXPECT_EQ(nullptr, record.cardTable.cards.Get());
    }

    // The shipped library judges records: one in no phase of play (byte 32, the phase, is 32
    // here) is no legal play, has no move to make, and comes back as it went.
    TEST(CardAiShippedLibraryTest, ARecordWithNoPlayIsRefusedAndLeftUnchanged)
    {
        void* library = dlopen(MORVA_CARD_AI_STAND_IN, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(nullptr, library) << dlerror();
        using Entry = int32_t (*)(void*);
        const Entry isOk = reinterpret_cast<Entry>(dlsym(library, "isOK"));
        const Entry getRecard = reinterpret_cast<Entry>(dlsym(library, "getrecard"));
        ASSERT_NE(nullptr, isOk);
        ASSERT_NE(nullptr, getRecard);
        uint8_t buffer[1608];
        for (int32_t i = 0; i < 1608; ++i)
            buffer[i] = (uint8_t)i;
        EXPECT_EQ(0, isOk(buffer));
        EXPECT_EQ(0, getRecard(buffer));
        for (int32_t i = 0; i < 1608; ++i)
            ASSERT_EQ((uint8_t)i, buffer[i]) << i;
    }
}

/*
 * Builds two sample records, turns each into JSON text, and times reading and writing that text
 * against rapidjson doing the same work. Compare drives one record: it first checks that both
 * sides produce the same text, then hands pairs of closures to Time, which sizes the blocks,
 * alternates them and reduces them to medians. The results are printed and not returned, and a
 * missed aim does not fail the run. The samples are managed objects, so the scripting runtime must
 * be up before TimeClubRecords is called.
 */
#include "Benchmarks/Lobby/ClubRecordTiming.h"

#include <stdio.h>
#include <time.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Pack/PackUtil.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Runtime/Objects/Serialize/RapidJson.h"

using quorax::Ref;

namespace lobby_bench
{
    namespace
    {
        constexpr int32_t kClubs = 100;
        constexpr int32_t kMessages = 50;
        // An odd count gives Median a true middle element: with 21 blocks it is index 10, with ten
        // values on either side.
        constexpr int kBlocks = 21;
        // 200e6 ns is 0.2 s, spent once on each closure before its block size is measured.
        constexpr double kWarmUpNs = 200e6;
        constexpr double kReadAim = 3.0;
        constexpr double kWriteAim = 2.0;

        Ref<System::String> Text(const std::string& s) { return Ref<System::String>(QuoraxStringNew(s.c_str())); }

        // The cast keeps one byte of each character, so the result is faithful for ASCII only. The
        // sample texts here are all ASCII; a name with other letters would break the comparisons
        // in Compare.
        std::string Narrow(const Ref<System::String>& text)
        {
            std::string out;
            out.reserve((size_t)text->get_Length());
            for (int32_t i = 0; i < text->get_Length(); ++i)
                out += (char)text->Chars()[i];
            return out;
        }

        // The fields vary with the index, so the entries are not copies of one another, and the
        // values are fixed from run to run so that the text is too.
        Ref<game::ClubListReply> ClubList()
        {
            Ref<game::ClubListReply> reply = quorax::New<game::ClubListReply>();
            reply->Clubs = quorax::New<System::Collections::Generic::List<Ref<game::ClubInfo>>>();
            for (int32_t i = 0; i < kClubs; ++i)
            {
                Ref<game::ClubInfo> club = quorax::New<game::ClubInfo>();
                // Above the 32-bit range, so reading and writing must carry the full 64 bits.
                club->ClubValue = 9000000000LL + i;
                club->CodeA = 1000 + i;
                club->CodeB = 2000 + i;
                club->ClubId = 50000 + i;
                club->Name = Text("club number " + std::to_string(i));
                club->TextB = Text("owner " + std::to_string(i));
                club->TextC = Text("welcome to the table, play nice");
                club->ValueA = i % 7;
                club->ValueB = 30 + i;
                // Multiples of one half are exact in binary: club 0 gets 0.5, club 1 gets 1, club
                // 2 gets 1.5. No rounding can disturb the text comparison.
                club->Number = 0.5 * (i + 1);
                // Four IDs a club, for example 120 to 123 for club 12. The list is not created
                // here, unlike Clubs above, so it relies on a new ClubInfo already having one.
                for (int32_t k = 0; k < 4; ++k)
                    club->IdList->Add(i * 10 + k);
                reply->Clubs->Add(club);
            }
            return reply;
        }

        Ref<game::Req70009> MessagePage()
        {
            Ref<game::Req70009> page = quorax::New<game::Req70009>();
            page->Int1 = 50001;
            page->Long1 = 1700000000123LL;
            page->Int2 = 3;
            page->Messages = quorax::New<System::Collections::Generic::List<Ref<game::ClubMessage>>>();
            for (int32_t i = 0; i < kMessages; ++i)
            {
                Ref<game::ClubMessage> message = quorax::New<game::ClubMessage>();
                message->Id = 700 + i;
                message->State = i % 3;
                message->Kind = 1 + i % 4;
                message->SenderId = 880100 + i;
                message->Text1 = Text("player " + std::to_string(i) + " joined the table and won a round");
                message->Long1 = 1700000000000LL + i * 1000;
                page->Messages->Add(message);
            }
            return page;
        }

        double NowNs()
        {
            // The monotonic clock is not set back when the system time is changed, so differences
            // between two readings stay valid. A single reading has no meaning as a date.
            timespec t;
            clock_gettime(CLOCK_MONOTONIC, &t);
            return (double)t.tv_sec * 1e9 + (double)t.tv_nsec;
        }

        // Runs per block so that one block of `run` lasts about 2 ms, after a warm-up: the
        // collector's first pass through its heap faults every fresh page in once per process
        // (some 3000 faults here), which is no part of a read's cost.
        int WarmUp(const std::function<void()>& run)
        {
            for (double start = NowNs(); NowNs() - start < kWarmUpNs;)
                run();
            // The passes double (1, 2, 4 and so on) until 2 ms have gone by in total, and the
            // count is doubled once more after the last pass. With a run of 100 us the passes end
            // after 1 + 2 + 4 + 8 + 16 = 31 runs, or 3.1 ms, and 32 is returned. It is at least 2,
            // even for a run longer than 2 ms.
            int perBlock = 1;
            for (double start = NowNs(); NowNs() - start < 2e6; perBlock *= 2)
                for (int i = 0; i < perBlock; ++i)
                    run();
            return perBlock;
        }

        // The clock is read once before and once after the whole block, so its own cost is spread
        // over perBlock runs. perBlock must be above zero.
        double BlockNs(const std::function<void()>& run, int perBlock)
        {
            const double start = NowNs();
            for (int i = 0; i < perBlock; ++i)
                run();
            return (NowNs() - start) / perBlock;
        }

        // Takes a copy, so sorting leaves the caller's blocks in measured order. The vector must
        // not be empty; with an even count the upper of the two middle values is returned.
        double Median(std::vector<double> values)
        {
            std::sort(values.begin(), values.end());
            return values[values.size() / 2];
        }

        struct Timing
        {
            double ns;           // one run of ours, the median over blocks
            double yardstickNs;  // one run of the yardstick, likewise
            double ratio;        // the median of the ratios of neighbouring blocks
        };

        // Blocks of ours and of the yardstick alternate, so that a loaded machine's drift falls
        // on both alike; each ratio compares two neighbouring blocks.
        Timing Time(const std::function<void()>& ours, const std::function<void()>& yardstick)
        {
            // Each side gets its own block size, since the two may differ widely in cost. BlockNs
            // divides by that size, so the times still compare run for run.
            const int oursPerBlock = WarmUp(ours);
            const int yardstickPerBlock = WarmUp(yardstick);
            std::vector<double> oursBlocks, yardstickBlocks, ratios;
            for (int b = 0; b < kBlocks; ++b)
            {
                oursBlocks.push_back(BlockNs(ours, oursPerBlock));
                yardstickBlocks.push_back(BlockNs(yardstick, yardstickPerBlock));
                // Must follow both pushes, as it pairs the newest block of each side. If the
                // machine slows between rounds from 10 against 5 to 20 against 10, both ratios are
                // still 2.
                ratios.push_back(oursBlocks.back() / yardstickBlocks.back());
            }
            return { Median(oursBlocks), Median(yardstickBlocks), Median(ratios) };
        }

        // Works for a record type that PackUtil can both write and read back. The text is made
        // once from the record, and all four timed closures work from it or from the objects
        // behind it.
        template<class T>
        void Compare(const char* name, const Ref<T>& record)
        {
            const Ref<System::String> json = game::PackUtil::ToJson(record);
            const std::string text = Narrow(json);
            rapidjson::Document document;
            document.Parse(text.c_str(), text.size());
            JsonStringBuffer check;
            JsonCompactWriter checkWriter(check);
            document.Accept(checkWriter);
            // A mismatch here or in the read-back check below only prints a line; the timing still
            // runs, so look for these lines before using the figures.
            if (document.HasParseError() || text != std::string(check.GetString(), check.GetSize()))
                printf("%s: the yardstick does not write the same text; its figures are not comparable\n", name);
            Ref<T> back = game::PackUtil::FromJson<T>(json);
            if (back.Get() == nullptr || Narrow(game::PackUtil::ToJson(back)) != text)
                printf("%s: the record does not read back to the same text\n", name);

            const Timing read = Time(
                [&] {
                    Ref<T> value = game::PackUtil::FromJson<T>(json);
                    // The empty assembly takes the pointer as input and claims to touch memory, so
                    // the compiler must treat the result as used and cannot drop the work. The
                    // other closures do the same.
                    asm volatile("" : : "r"(value.Get()) : "memory");
                },
                [&] {
                    // A new document for each run, so its allocations and its release count
                    // towards the yardstick.
                    rapidjson::Document d;
                    d.Parse(text.c_str(), text.size());
                    asm volatile("" : : "r"(&d) : "memory");
                });
            const Timing write = Time(
                [&] {
                    Ref<System::String> out = game::PackUtil::ToJson(record);
                    asm volatile("" : : "r"(out.Get()) : "memory");
                },
                [&] {
                    // The buffer starts empty on each run, so its growth is part of the cost. The
                    // document was parsed beforehand, so no parsing enters the writing figure.
                    JsonStringBuffer buffer;
                    JsonCompactWriter w(buffer);
                    document.Accept(w);
                    asm volatile("" : : "r"(buffer.GetString()) : "memory");
                });
            // The factor is the median of the paired ratios, so it can differ slightly from the
            // quotient of the two times printed beside it.
            printf("%s (%zu bytes): reading %.1f us against %.1f us (%.2fx, aim %.0fx); writing %.1f us against %.1f us (%.2fx, aim %.0fx)\n",
                   name, text.size(), read.ns / 1e3, read.yardstickNs / 1e3, read.ratio, kReadAim, write.ns / 1e3, write.yardstickNs / 1e3,
                   write.ratio, kWriteAim);
        }
    }

    void TimeClubRecords()
    {
        Compare("club list, 100 clubs", ClubList());
        Compare("message page, 50 messages", MessagePage());
        // Pushes the lines out at once, so they are not left in the buffer if standard output is
        // redirected and the process later ends abnormally.
        fflush(stdout);
    }
}

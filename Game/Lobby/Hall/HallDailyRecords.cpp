// HallScreen: the daily records, one JSON text per day from the 60050 answer, listed by date
// key with each date's entries.
#include "Game/Lobby/Hall/HallScreen.h"
#include "Game/Common/GameText.h"

#include "Game/Common/ListView.h"
#include "Game/Common/LobbyTexts.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Lobby/Hall/HallController.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Pack/PackUtil.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace game
{
    using System::String;
    using StringRef = HallScreen::StringRef;
    using ObjectArray = Ref<Array<Ref<System::Object>>>;
    namespace hall = lobby_texts::hall;

    namespace hall_records
    {
        // Stored records and the lookup of yesterday both get their keys here. If the two used
        // different formats, the ContainsKey test in ShowDailyRecords would not match.
        StringRef KeyOf(System::DateTime date) { return date.ToString(game::Text(hall::kRecordDateFormat)); }

        // Turns a day's inner JSON into rows for the detail list. Null or empty text, or a parse
        // that yields null, gives an array of length zero and not null.
        ObjectArray EntriesOf(StringRef itemsJson)
        {
            Ref<Array<Ref<DayRecordEntry>>> entries =
                String::IsNullOrEmpty(itemsJson) ? Ref<Array<Ref<DayRecordEntry>>>() : PackUtil::FromJson<Array<Ref<DayRecordEntry>>>(itemsJson);
            const int32_t count = entries.Get() != nullptr ? entries->get_Length() : 0;
            // The entries are copied into an object array because the list fill takes that type,
            // and ShowRecordsOfDate casts the stored value back to exactly it.
            ObjectArray out = Array<Ref<System::Object>>::New(count);
            for (int32_t i = 0; i < count; ++i)
                out->at(i) = entries->at(i);
            return out;
        }
    }

    // Yesterday's key decides whether the stored answer will do: on 10 May a record for 9 May must
    // be there. Otherwise a new query is sent, even if older days were just loaded into the lists.
    void HallScreen::ShowDailyRecords()
    {
        Ref<Array<StringRef>> records = RequestApi::get_Instance()->get_DailyRecords();
        if (records.Get() != nullptr && records->get_Length() > 0)
        {
            LoadDailyRecords();
            if (recordsByDate->ContainsKey(GetYesterdayKey()))
            {
                ShowRecordDates();
                if (recordDates->get_Count() > 0)
                    ShowRecordsOfDate(recordDates->get_Item(0));
                return;
            }
        }
        // The answer is stored; the lists show it the next time.
        SendUserQuery(1);
    }

    void HallScreen::LoadDailyRecords()
    {
        using namespace hall_records;
        // The date list is rebuilt on each load, while recordsByDate is kept from one load to the
        // next. A null answer therefore leaves no dates, but the entries already loaded stay.
        recordDates->Clear();
        Ref<Array<StringRef>> records = RequestApi::get_Instance()->get_DailyRecords();
        if (records.Get() == nullptr)
            return;
        for (int32_t i = 0; i < records->get_Length(); ++i)
        {
            Ref<DayRecord> day = PackUtil::FromJson<DayRecord>(records->at(i));
            // One unreadable day is logged with its raw text and skipped, so the other days still
            // load.
            if (day.Get() == nullptr)
            {
                LevelLog::Error(String::Concat(game::Text(hall::kBadDayRecordLog), records->at(i)));
                continue;
            }
            const StringRef key = KeyOf(day->date);
            // Dates keep the order of the answer, so index 0, which is opened first, is the first
            // readable record and not necessarily the latest.
            recordDates->Add(key);
            // A date keeps the entries it was first loaded with.
            if (!recordsByDate->ContainsKey(key))
                recordsByDate->Add(key, EntriesOf(day->itemsJson));
        }
        ShowRecordDates();
        if (recordDates->get_Count() > 0)
            ShowRecordsOfDate(recordDates->get_Item(0));
    }

    void HallScreen::ShowRecordDates()
    {
        const int32_t count = recordDates->get_Count();
        ObjectArray dates = Array<Ref<System::Object>>::New(count);
        for (int32_t i = 0; i < count; ++i)
            dates->at(i) = recordDates->get_Item(i);
        ListViewUtil::Fill(get_Controller()->recordsPanel->dateList, dates, nullptr, 0);
    }

    // Fills the detail list for one date key. A null key is not looked up, and an unknown key ends
    // in the same empty list, so rows of the date shown before do not stay behind.
    void HallScreen::ShowRecordsOfDate(StringRef key)
    {
        using namespace hall_records;
        Ref<System::Object> found;
        ObjectArray entries = key.Get() != nullptr && recordsByDate->TryGetValue(key, found) ? As<Array<Ref<System::Object>>>(found) : ObjectArray();
        // A date without entries shows an empty list.
        if (entries.Get() == nullptr)
            entries = Array<Ref<System::Object>>::New(0);
        ListViewUtil::Fill(get_Controller()->recordsPanel->detailList, entries, nullptr, 0);
    }

    // The day is taken from the device's local clock, and AddDays crosses month ends: on 1 March
    // the key is that of the last day of February.
    StringRef HallScreen::GetYesterdayKey() { return hall_records::KeyOf(System::DateTime::get_Now().AddDays(-1.0)); }

    // Stores and saves the answer without refilling either list view.
    void HallScreen::OnDailyRecords(Ref<Array<StringRef>> records)
    {
        RequestApi::get_Instance()->set_DailyRecords(records);
        SaveRecordFile();
    }
}

#pragma once
// The club replies' JSON form against rapidjson on the same text (aims: reading at most 3x,
// writing at most 2x): a 70005 list of 100 clubs and a 70009 page of 50 messages, read with
// PackUtil.FromJson against rapidjson parsing the text into a document, and written with
// PackUtil.ToJson against a rapidjson writer emitting that document (the same text, checked).
namespace lobby_bench
{
    void TimeClubRecords();
}

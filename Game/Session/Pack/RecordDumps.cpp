// [SECTION] The records' text dumps, for log lines. Three builds: a line per field, one
// text (pairs side by side, a separator between), and a composite format. Values: numbers
// in decimal, doubles in their "R" text, dates in their "o" text, bools and flags as fixed
// words, null texts as nothing, nested records by their own dump. Nothing parses these.

#include "Game/Session/Pack/PackDataTables.h"
#include "Game/Session/Pack/PackRecords.h"

#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/StringBuilder.h"

namespace game
{
    namespace
    {
        using StringRef = Ref<System::String>;

        // The labels' punctuation and the fixed texts of every dump.
        struct DumpTexts
        {
            const char16_t* labelEnd = u": ";
            const char16_t* separator = u", ";
            const char16_t* entry = u"#";       // before an element's index
            const char16_t* entryEnd = u" = ";  // between the index and the element
            const char16_t* missing = u"(none)";
            const char16_t* yes = u"yes";
            const char16_t* no = u"no";
            const char16_t* flagOn = u"on";
            const char16_t* flagOff = u"off";
            const char16_t* redacted = u"(withheld)";
            const char16_t* recordEnd = u";";
        };
        constexpr DumpTexts kTexts;

        // A name of its own: in a unity batch the room rule sources after it call GameText's Text.
        StringRef UnitsText(const char16_t* units) { return packdata::NewText(units); }

        class Dump
        {
        public:
            enum Build { Lines, OneText };
            explicit Dump(Build build) : m_Out(New<System::Text::StringBuilder>()), m_Build(build) {}

            Dump& Field(const char* label, int32_t v) { Begin(label); m_Out->Append(v); return End(); }
            Dump& Field(const char* label, int64_t v) { Begin(label); m_Out->Append(v); return End(); }
            Dump& Field(const char* label, double v) { Begin(label); m_Out->Append(System::ToString(v, QUORAX_STR("R"))); return End(); }
            Dump& Field(const char* label, bool v) { Begin(label); Put(v ? kTexts.yes : kTexts.no); return End(); }
            Dump& Field(const char* label, const StringRef& v) { Begin(label); Put(v); return End(); }
            Dump& Field(const char* label, System::DateTime v) { Begin(label); m_Out->Append(v.ToString(QUORAX_STR("o"))); return End(); }
            Dump& Field(const char* label, const Ref<System::Object>& v)
            {
                Begin(label);
                PutObject(v);
                return End();
            }
            template<class R>
            Dump& Record(const char* label, const Ref<R>& v)
            {
                return Field(label, Ref<System::Object>(v));
            }
            Dump& Flag(const char* label, int32_t v) { Begin(label); Put(v != 0 ? kTexts.flagOn : kTexts.flagOff); return End(); }
            Dump& Redacted(const char* label) { Begin(label); Put(kTexts.redacted); return End(); }
            Dump& Count(const char* label, int32_t count) { return Field(label, count); }
            Dump& Break() { m_Out->AppendLine(); m_First = true; return *this; }

            // A list or array: its label, then "#i = element" per element; a fixed text for a
            // null list.
            template<class List>
            Dump& Elements(const char* label, const List& list)
            {
                Begin(label);
                if (list.Get() == nullptr)
                    Put(kTexts.missing);
                else
                    for (int32_t i = 0; i < Length(list); ++i)
                    {
                        if (i > 0)
                            Put(kTexts.separator);
                        Put(kTexts.entry);
                        m_Out->Append(i);
                        Put(kTexts.entryEnd);
                        PutValue(At(list, i));
                    }
                return End();
            }

            // "#i = dump" of one element, on its own.
            template<class R>
            Dump& Entry(int32_t index, const Ref<R>& element)
            {
                Put(kTexts.entry);
                m_Out->Append(index);
                Put(kTexts.entryEnd);
                PutValue(element);
                m_First = false;
                return *this;
            }

            StringRef Result() { return m_Out->ToString(); }

        private:
            template<class T> static int32_t Length(const Ref<Array<T>>& a) { return a->get_Length(); }
            template<class T> static int32_t Length(const Ref<System::Collections::Generic::List<T>>& l) { return l->get_Count(); }
            template<class T> static T At(const Ref<Array<T>>& a, int32_t i) { return a->at(i); }
            template<class T> static T At(const Ref<System::Collections::Generic::List<T>>& l, int32_t i) { return l->get_Item(i); }

            void PutValue(int32_t v) { m_Out->Append(v); }
            void PutValue(const StringRef& v) { Put(v); }
            template<class R> void PutValue(const Ref<R>& v) { PutObject(Ref<System::Object>(v)); }

            void PutObject(const Ref<System::Object>& v)
            {
                if (v.Get() == nullptr)
                    Put(kTexts.missing);
                else
                    Put(v->ToString());
            }
            void Put(const char16_t* text) { m_Out->Append(UnitsText(text)); }
            void Put(const StringRef& text)
            {
                if (text.Get() != nullptr)
                    m_Out->Append(text);
            }
            void Begin(const char* label)
            {
                if (m_Build == OneText && !m_First)
                    Put(kTexts.separator);
                m_First = false;
                m_Out->Append(StringRef(QuoraxStringNew(label)));
                Put(kTexts.labelEnd);
            }
            Dump& End()
            {
                if (m_Build == Lines)
                    m_Out->AppendLine();
                return *this;
            }

            Ref<System::Text::StringBuilder> m_Out;
            Build m_Build;
            bool m_First = true;
        };

        Ref<System::Object> ToObject(int32_t v) { return Box(v); }
        Ref<System::Object> ToObject(const StringRef& v) { return Ref<System::Object>(v); }
        Ref<System::Object> ToObject(const Ref<System::Object>& v) { return v; }

        // A composite format of the values.
        template<class... V>
        StringRef Format(const char16_t* format, V... values)
        {
            Ref<Array<Ref<System::Object>>> args = Array<Ref<System::Object>>::New((int32_t)sizeof...(V));
            int32_t i = 0;
            ((args->at(i++) = ToObject(values)), ...);
            Ref<System::Text::StringBuilder> out = New<System::Text::StringBuilder>();
            out->AppendFormat(UnitsText(format), args);
            return out->ToString();
        }
    }

    // [SECTION] Room and player records
    // The device's position and identifier stay out of log lines.
    StringRef LocationInfo::ToString()
    {
        return Dump(Dump::Lines)
            .Field("Kind", Kind).Field("ValueA", ValueA).Field("ValueB", ValueB).Redacted("X").Redacted("Y")
            .Field("TextA", TextA).Field("TextB", TextB).Redacted("DeviceId").Field("TextD", TextD).Field("TextE", TextE)
            .Field("TextF", TextF).Field("TextG", TextG).Field("TextH", TextH)
            .Result();
    }

    StringRef RoomRule::ToString()
    {
        return Dump(Dump::Lines)
            .Field("RuleKey", RuleKey).Field("LimitValue", LimitValue).Field("RuleValueA", RuleValueA).Field("TotalRounds", TotalRounds)
            .Field("GameId", GameId).Field("RuleValueB", RuleValueB).Field("RuleValueD", RuleValueD).Field("RuleValueC", RuleValueC)
            .Field("RuleValueE", RuleValueE).Field("OptionText", OptionText)
            .Result();
    }

    StringRef RoomMember::ToString() { return Dump(Dump::OneText).Field("UserId", UserId).Field("Name", Name).Result(); }

    StringRef RoundRecord::ToString()
    {
        return Dump(Dump::OneText).Field("RoundNumber", RoundNumber).Break().Elements("Scores", Scores).Break().Elements("Seats", Seats).Result();
    }

    StringRef RoomInfo::ToString()
    {
        Dump d(Dump::OneText);
        d.Field("RoomKey", RoomKey).Field("RoomNumber", RoomNumber).Field("RoomValueA", RoomValueA).Field("State", State)
            .Field("OwnerId", OwnerId).Field("RoomValueB", RoomValueB).Field("StartTime", StartTime).Break().Record("Rules", Rules).Break();
        if (MemberSeats.Get() != nullptr)
            d.Elements("MemberSeats", MemberSeats).Break();
        d.Elements("Members", Members).Break();
        d.Field("Rounds", Rounds.Get() != nullptr ? Rounds->get_Count() : 0);
        // Each round on a line of its own.
        for (int32_t i = 0; Rounds.Get() != nullptr && i < Rounds->get_Count(); ++i)
            d.Break().Entry(i, Rounds->get_Item(i));
        return d.Result();
    }

    StringRef PlayerInfoBase::ToString()
    {
        Dump d(Dump::OneText);
        d.Field("Place", Place).Field("UserId", UserId).Field("AvatarKind", AvatarKind).Field("Nickname", Nickname)
            .Field("AvatarUrl", AvatarUrl).Field("Coins", Coins).Field("ValueA", ValueA).Field("ValueB", ValueB)
            .Field("Experience", Experience).Field("ValueC", ValueC).Break().Field("Kind", GetKindName()).Field("ValueD", ValueD);
        for (int32_t i = 0; i < 5; ++i)
            d.Field("Slot", Slots.Get() != nullptr && i < Slots->get_Length() ? Slots->at(i) : -1);
        d.Field("State", GetStateName()).Field("ValueE", ValueE);
        return d.Result();
    }

    // [SECTION] Request bodies
    StringRef Req70001::ToString() { return Dump(Dump::Lines).Field("Text1", Text1).Field("Text2", Text2).Result(); }
    StringRef Req70006::ToString() { return Dump(Dump::Lines).Field("Int1", Int1).Field("Text1", Text1).Result(); }
    StringRef Req70007::ToString() { return Dump(Dump::Lines).Field("Int1", Int1).Field("Int2", Int2).Result(); }
    StringRef Req70012::ToString() { return Dump(Dump::Lines).Field("Int1", Int1).Field("Int2", Int2).Field("Int3", Int3).Result(); }
    StringRef IdValuePair::ToString() { return Dump(Dump::OneText).Field("Id", Id).Field("Value", Value).Result(); }
    StringRef ServerText::ToString() { return Text.Get() != nullptr ? Text : System::String::Empty(); }

    // [SECTION] Further records
    StringRef ClubInfo::ToString()
    {
        Dump d(Dump::Lines);
        d.Field("ClubValue", ClubValue).Field("ClubId", ClubId).Field("Name", Name).Field("TextB", TextB).Field("TextC", TextC)
            .Field("ValueA", ValueA).Field("ValueB", ValueB).Field("Number", Number).Elements("Entries", Entries);
        return d.Result();
    }

    StringRef FlaggedPair::ToString()
    {
        Dump d(Dump::OneText);
        d.Field("A", A).Field("B", B);
        if (Flag)
            d.Field("Flag", true);
        return d.Result();
    }

    StringRef ExpiringRecord::ToString()
    {
        return Dump(Dump::OneText)
            .Field("ValueA", ValueA).Field("ValueB", ValueB).Field("ValueC", ValueC).Field("ValueD", ValueD).Field("TextA", TextA)
            .Field("TextB", TextB).Field("Item", Item).Field("StartDate", StartDate).Field("ValueE", ValueE).Field("TextC", TextC)
            .Result();
    }

    StringRef RecordWrapper::ToString() { return Inner.Get() != nullptr ? Inner->ToString() : UnitsText(kTexts.missing); }

    StringRef TextQuadHolder::ToString()
    {
        Dump d(Dump::OneText);
        d.Field("Id", Id);
        if (Texts.Get() == nullptr)
            return d.Field("Texts", Ref<System::Object>()).Result();
        return d.Field("TextA", Texts->TextA).Field("TextB", Texts->TextB).Field("TextC", Texts->TextC).Field("TextD", Texts->TextD).Result();
    }

    StringRef NamedValueList::ToString()
    {
        if (Items.Get() == nullptr || Items->get_Count() == 0)
            return UnitsText(kTexts.missing);
        Dump d(Dump::Lines);
        for (int32_t i = 0; i < Items->get_Count(); ++i)
        {
            Ref<NamedValue> item = Items->get_Item(i);
            d.Field("Item", i);
            if (item.Get() == nullptr)
                d.Field("Name", Ref<System::Object>());
            else
                d.Field("Name", item->Name).Field("Value", item->Value);
        }
        return d.Result();
    }

    // [SECTION] Records whose only behaviour is their dump
    StringRef PackRecordA::GetKindName(int32_t kind)
    {
        switch (kind)
        {
            case 0: return QUORAX_STR("Open");
            case 1: return QUORAX_STR("Closed");
            case 2: return QUORAX_STR("Pending");
            default: return System::String::Empty();
        }
    }

    StringRef PackRecordA::ToString()
    {
        return Dump(Dump::Lines)
            .Field("Int2", Int2).Field("Text3", Text3).Field("Int1", Int1).Field("Kind", GetKindName(Int3)).Field("Number1", Number1)
            .Field("Number2", Number2).Field("Text2", Text2).Field("Int5", Int5).Field("Text1", Text1).Field("Int4", Int4)
            .Result();
    }

    namespace
    {
        int32_t CountOf(const Ref<System::Collections::Generic::List<Ref<System::Object>>>& list) { return list.Get() != nullptr ? list->get_Count() : 0; }
    }

    StringRef PackRecordB::ToString()
    {
        return Dump(Dump::Lines)
            .Field("Int2", Int2).Count("List1", CountOf(List1)).Field("Text1", Text1).Count("List2", CountOf(List2)).Count("List3", CountOf(List3))
            .Result();
    }

    StringRef PackRecordC::ToString() { return Dump(Dump::Lines).Field("Int1", Int1).Field("Long1", Long1).Count("List1", CountOf(List1)).Result(); }

    StringRef PackRecordD::ToString()
    {
        return Dump(Dump::Lines).Field("Int1", Int1).Field("Number1", Number1).Field("Int2", Int2).Field("Int3", Int3).Field("Text1", Text1).Result();
    }

    StringRef PackRecordE::ToString()
    {
        return Format(u"{0} {1} {2} {3} {4} {5} {6}", Text1, Int3, Int4, Int5, Int6, Int2, Ref1);
    }

    StringRef PackRecordF::ToString()
    {
        return Dump(Dump::Lines)
            .Field("Int1", Int1).Field("Int3", Int3).Field("Int2", Int2).Field("Int4", Int4).Field("Int5", Int5).Field("Int6", Int6)
            .Result();
    }

    StringRef PackRecordG::ToString()
    {
        return Dump(Dump::Lines).Field("Text1", Text1).Field("Text2", Text2).Field("Int1", Int1).Field("Int2", Int2).Result();
    }

    StringRef PackRecordH::ToString()
    {
        return Dump(Dump::Lines)
            .Field("Int1", Int1).Field("Int2", Int2).Field("Int3", Int3).Field("Text1", Text1).Field("Int4", Int4).Field("Int5", Int5)
            .Field("Int6", Int6).Field("Int7", Int7).Field("Int8", Int8).Field("Int9", Int9).Field("Int10", Int10).Field("Int11", Int11)
            .Field("Int12", Int12).Field("Int13", Int13).Field("Text2", Text2).Field("Time1", Time1).Field("Text3", Text3)
            .Field("Int14", Int14)
            .Result();
    }

    StringRef PackRecordI::ToString()
    {
        return Dump(Dump::Lines)
            .Field("Int1", Int1).Field("Int2", Int2).Field("Text1", Text1).Field("Int3", Int3).Field("Int4", Int4).Field("Int5", Int5)
            .Field("Int6", Int6).Field("Int7", Int7).Elements("List1", List1).Field("Int8", Int8).Elements("List2", List2)
            .Field("Int9", Int9).Field("Int10", Int10).Field("Int11", Int11).Field("Time1", Time1).Field("Text2", Text2)
            .Field("Int12", Int12).Field("Int13", Int13).Field("Int14", Int14).Field("Int15", Int15).Field("Int16", Int16)
            .Field("Int17", Int17).Field("Int18", Int18).Field("Int19", Int19).Field("Int20", Int20).Field("Int21", Int21)
            .Field("Int22", Int22)
            .Result();
    }

    StringRef PackRecordJ::ToString()
    {
        return Dump(Dump::OneText)
            .Field("Int1", Int1).Field("Text1", Text1).Field("Int2", Int2).Field("Text2", Text2).Field("Int3", Int3).Field("Text3", Text3)
            .Result();
    }

    StringRef PackRecordK::ToString()
    {
        return Dump(Dump::OneText)
            .Field("Int1", Int1).Field("Int2", Int2).Field("Int3", Int3).Field("Int4", Int4).Field("Text1", Text1).Field("Text2", Text2)
            .Field("Ref1", Ref1).Field("Text3", Text3).Field("Int5", Int5).Field("Text4", Text4)
            .Result();
    }

    StringRef PackRecordL::ToString()
    {
        return Dump(Dump::Lines)
            .Field("Int1", Int1).Field("Text1", Text1).Field("Int2", Int2).Field("Int3", Int3).Field("Text2", Text2).Field("Int4", Int4)
            .Result();
    }

    StringRef PackRecordM::ToString()
    {
        return Dump(Dump::Lines)
            .Field("Int1", Int1).Field("Long1", Long1).Field("Int2", Int2).Field("Int3", Int3).Field("Int4", Int4).Field("Int5", Int5)
            .Result();
    }

    StringRef PackRecordN::ToString() { return Dump(Dump::OneText).Field("Int1", Int1).Field("Int2", Int2).Field("Int3", Int3).Result(); }

    StringRef PackRecordO::ToString()
    {
        StringRef text = Dump(Dump::OneText).Field("Int1", Int1).Field("Text1", Text1).Field("Int2", Int2).Field("Int3", Int3).Result();
        return System::String::Concat(text, UnitsText(kTexts.recordEnd));
    }

    StringRef PackRecordP::ToString() { return Format(u"{0} {1} {2}", Int1, Int2, Text1); }
    StringRef PackRecordQ::ToString() { return Format(u"{0} {1} {2} {3}", Int3, Int1, Int2, Text1); }

    StringRef PackRecordR::GetFourName(int32_t value)
    {
        switch (value)
        {
            case 0: return QUORAX_STR("None");
            case 1: return QUORAX_STR("First");
            case 2: return QUORAX_STR("Second");
            case 3: return QUORAX_STR("Third");
            default: return System::String::Empty();
        }
    }

    StringRef PackRecordR::GetThreeName(int32_t value)
    {
        switch (value)
        {
            case 0: return QUORAX_STR("Low");
            case 1: return QUORAX_STR("Middle");
            case 2: return QUORAX_STR("High");
            default: return System::String::Empty();
        }
    }

    StringRef PackRecordR::ToString()
    {
        return Dump(Dump::Lines)
            .Field("Int1", Int1).Field("Int2", Int2).Field("Text1", Text1).Flag("Flag1", Flag1).Field("Int3", GetFourName(Int3))
            .Flag("Flag2", Flag2).Field("Int4", GetThreeName(Int4)).Field("Int5", Int5)
            .Result();
    }

    StringRef PackRecordS::ToString()
    {
        Dump d(Dump::OneText);
        d.Field("Int1", Int1).Field("Int2", Int2).Field("Int3", Int3).Field("Text1", Text1).Field("Int4", Int4).Field("Text2", Text2)
            .Field("Int5", Int5).Field("Int6", Int6).Field("Int7", Int7);
        if (Keys.Get() == nullptr)
            return d.Result();
        // A value array shorter than the keys writes nothing for the missing values.
        for (int32_t i = 0; i < Keys->get_Length(); ++i)
            d.Field("Key", Keys->at(i)).Field("Value", Values.Get() != nullptr && i < Values->get_Length() ? Values->at(i) : StringRef());
        return d.Result();
    }

    StringRef PackRecordT::ToString()
    {
        Dump d(Dump::OneText);
        d.Field("Int1", Int1).Field("Int2", Int2).Field("Text1", Text1);
        if (TextQuad.Get() == nullptr)
            d.Field("TextQuad", Ref<System::Object>());
        else
            d.Field("TextA", TextQuad->TextA).Field("TextB", TextQuad->TextB).Field("TextC", TextQuad->TextC).Field("TextD", TextQuad->TextD);
        return d.Field("Int3", Int3).Field("Int4", Int4).Field("Text2", Text2).Field("Int5", Int5).Field("Int6", Int6).Field("Int7", Int7)
            .Field("Text3", Text3).Field("Int8", Int8).Field("Text4", Text4)
            .Result();
    }

    StringRef PackRecordU::ToString()
    {
        return Dump(Dump::Lines).Elements("List1", List1).Field("Int1", Int1).Field("Int2", Int2).Elements("Ints1", Ints1).Result();
    }

    StringRef PackRecordV::ToString() { return Dump(Dump::Lines).Field("Int1", Int1).Field("Text1", Text1).Field("Ref1", Ref1).Result(); }
    StringRef PackRecordW::ToString() { return Dump(Dump::Lines).Field("Int1", Int1).Field("Text1", Text1).Field("Ref1", Ref1).Result(); }
    StringRef PackRecordX::ToString() { return Dump(Dump::Lines).Field("Int1", Int1).Field("Int2", Int2).Field("Int3", Int3).Result(); }
    StringRef PackRecordY::ToString() { return Dump(Dump::Lines).Field("Int1", Int1).Field("Int2", Int2).Field("Text1", Text1).Result(); }
    StringRef PackRecordZ::ToString() { return Dump(Dump::Lines).Field("Int1", Int1).Field("Text1", Text1).Field("Text2", Text2).Result(); }

    StringRef TextFlagRecordA::ToString()
    {
        return Dump(Dump::Lines)
            .Field("Text1", Text1).Field("Text2", Text2).Field("Text3", Text3).Flag("Flag1", Flag1).Field("Int1", Int1).Field("Text4", Text4)
            .Result();
    }

    StringRef TextFlagRecordB::ToString()
    {
        return Dump(Dump::Lines)
            .Field("Text1", Text1).Field("Text2", Text2).Field("Text3", Text3).Field("Int1", Int1).Flag("Flag1", Flag1).Field("Text4", Text4)
            .Result();
    }
}

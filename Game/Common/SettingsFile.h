#pragma once
// [SECTION] Settings files and the room notice texts.
//   - SettingsFile: a ConfigTable kept in a file under the persistent data path; the base
//     accessors answer -1 or "" and set nothing; Save writes the table to path.
//   - IdSettingsFile: one integer per numeric id, under the key id + kKeySuffix. Init loads
//     the file and, when the key has no value yet, appends "key+suffix=0" (written at Save).
//     GetInt reads 0 for a bad value (two error lines) or a negative one (one error line).
//   - RoomNoticeTexts: 31 fixed texts, shown for a room record's notice index.

#include "Game/GameImages.h"

namespace game
{
    class ConfigTable;

    class SettingsFile : public System::Object
    {
        QUORAX_CLASS(SettingsFile, "", "SettingsFile", System::Object)

    public:
        explicit SettingsFile(Ref<ConfigTable> table);

        virtual void Init(int32_t) {}
        virtual int32_t GetInt() { return -1; }
        virtual int32_t GetSecondInt() { return -1; }
        virtual Ref<System::String> GetText();
        virtual void SetInt(int32_t) {}
        virtual void SetSecondInt(int32_t) {}
        virtual void SetText(Ref<System::String>) {}
        virtual void Save();

    protected:
        Ref<ConfigTable> table;
        Ref<System::String> key;
        Ref<System::String> path;
    };

    class IdSettingsFile final : public SettingsFile
    {
        QUORAX_CLASS(IdSettingsFile, "", "IdSettingsFile", SettingsFile)

    public:
        static constexpr const char* kFileName = "/idsettings.txt";
        static constexpr const char* kKeySuffix = "_v";
        static constexpr const char* kInitialLine = "=0";  // after key + suffix
        static constexpr const char* kNotANumber = "id setting is not a number: ";
        static constexpr const char* kReadAsZero = "id setting read as 0";

        explicit IdSettingsFile(Ref<ConfigTable> table) : SettingsFile(table) {}

        void Init(int32_t id) override;
        int32_t GetInt() override;
        void SetInt(int32_t value) override;
        void Save() override { SettingsFile::Save(); }

    private:
        Ref<System::String> ValueKey();
    };

    class RoomNoticeTexts final : public System::Object
    {
        QUORAX_CLASS(RoomNoticeTexts, "", "RoomNoticeTexts", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static constexpr int32_t kCount = 31;
        static constexpr const char* kPrefix = "Room notice: ";
        static Ref<Array<Ref<System::String>>> get_Texts();  // made on first use
        static Ref<System::String> Get(int32_t index);       // null outside 0..30

    private:
        static inline Ref<Array<Ref<System::String>>> texts;
    };
}

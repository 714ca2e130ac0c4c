/*
 * Passes a message through a mask check, then as text to a replaceable sink. Mask and sink are
 * static, so one setting serves every caller.
 */
#include "Game/Common/debug/LevelLog.h"

#include "Managed/Api/Logging/Debug.h"
#include "Platform/ClassLibrary/Format.h"

namespace game
{
    void LevelLog::Write(int32_t level, Ref<System::Object> message)
    {
        if (levelMask.Get() == nullptr)
            levelMask = Ref<System::String>(QuoraxStringNew(kDefaultMask));
        // A level past the mask's end counts as on: with mask "10", level 1 is silent and level 2
        // passes.
        if (level < levelMask->get_Length() && levelMask->Chars()[level] == u'0')
            return;
        // The local copy keeps the tested sink and the invoked one the same, even if the field
        // changes while the message is converted.
        const Ref<LevelLogSink> target = sink;
        if (target.Get() == nullptr)
            return;
        target->Invoke(level, System::detail::ToStringOf(message, nullptr));  // boxed numbers as their decimal text
    }

    void LevelLog::EngineSink(int32_t level, Ref<System::Object> message)
    {
        switch (level)
        {
            case 0: MorvaEngine::Debug::Log(message); break;
            case 1: MorvaEngine::Debug::LogWarning(message); break;
            case 2: MorvaEngine::Debug::LogError(message); break;
            default: break;
        }
    }
}

QUORAX_REGISTER(game::LevelLogSink, game::kDebugImage) {}
QUORAX_REGISTER(game::LevelLog, game::kDebugImage)
{
    QUORAX_OVERLOAD(Info, void(Ref<System::Object>));
    QUORAX_OVERLOAD(Warning, void(Ref<System::Object>));
    QUORAX_OVERLOAD(Error, void(Ref<System::Object>));
    QUORAX_METHOD(EngineSink);
}

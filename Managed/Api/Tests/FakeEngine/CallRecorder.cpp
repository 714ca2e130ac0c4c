/*
 * Logs engine calls as text and answers them with results a test has set, through one shared
 * recorder. A recorded call turns its arguments into text, appends them to the log and then looks
 * up its answer by exact name; logging and lookup take the same mutex one after the other. Object
 * answers are held through GC handles that the recorder owns and frees when they are replaced,
 * used up or reset. Tests read the log as copies, so later calls don't alter what they hold.
 */
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"

#include "Runtime/Core/Threads/Thread.h"

namespace fake_engine
{
    std::string ArgumentText(const QuoraxObject* object)
    {
        if (object == nullptr)
            return "null";
        const QuoraxClass* klass = QuoraxObjectGetClass(object);
        if (klass == quorax::ClassOf<System::String>())
        {
            const QuoraxString* s = static_cast<const QuoraxString*>(object);
            // Two passes: with a null buffer the converter only returns the number of bytes, which
            // sizes the string, and the second call fills it.
            std::string text(QuoraxUTF16ToUTF8(QuoraxStringChars(s), (size_t)QuoraxStringLength(s), nullptr), '\0');
            QuoraxUTF16ToUTF8(QuoraxStringChars(s), (size_t)QuoraxStringLength(s), text.data());
            return "\"" + text + "\"";
        }
        if (const QuoraxClass* type = QuoraxClassFromTypeObject(const_cast<QuoraxObject*>(object)))
        {
            char name[256];
            QuoraxClassGetFullName(type, name, sizeof(name));
            return std::string("typeof(") + name + ")";
        }
        return std::string("<") + QuoraxClassGetName(klass) + ">";
    }

    std::string ArgumentText(double value)
    {
        if (isinf(value))
            return value < 0 ? "-inf" : "inf";
        char text[32];
        // Nine significant digits are enough to tell any two floats apart. 1.5f reads "1.5", while
        // 0.1f widened to double reads "0.100000001".
        snprintf(text, sizeof(text), "%.9g", value);
        return text;
    }

    CallRecorder& Recorder()
    {
        static CallRecorder s_Recorder;
        return s_Recorder;
    }

    void CallRecorder::Record(const char* name, const std::string& args)
    {
        RecordedCall call;
        call.name = name;
        call.args = args;
        call.mainThread = Thread::CurrentThreadIsMainThread();
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Calls.push_back(call);
    }

    CallRecorder::Answer& CallRecorder::Find(const char* name)
    {
        for (Answer& a : m_Answers)
            if (a.name == name)
                return a;
        // An unknown name gets an empty answer. The reference returned points into the vector, so
        // it is good only until another answer is added, and only under the lock.
        m_Answers.push_back(Answer{ name, {}, kQuoraxGCHandleNone, {} });
        return m_Answers.back();
    }

    void CallRecorder::SetObjectResult(const char* name, QuoraxObject* object)
    {
        QuoraxGCHandle handle = QuoraxGCHandleNew(object, false);
        std::lock_guard<std::mutex> lock(m_Mutex);
        Answer& a = Find(name);
        QuoraxGCHandleFree(a.object);
        a.object = handle;
    }

    void CallRecorder::QueueObjectResult(const char* name, QuoraxObject* object)
    {
        QuoraxGCHandle handle = QuoraxGCHandleNew(object, false);
        std::lock_guard<std::mutex> lock(m_Mutex);
        Find(name).queued.push_back(handle);
    }

    // Queued objects go first, each once, then the set object for every later call: with A and B
    // queued and C set, the answers are A, B, C, C. An unknown name gives null and adds no entry.
    QuoraxObject* CallRecorder::ObjectResult(const char* name)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        for (Answer& a : m_Answers)
        {
            if (a.name != name)
                continue;
            if (!a.queued.empty())
            {
                const QuoraxGCHandle first = a.queued.front();
                a.queued.erase(a.queued.begin());
                // The target has to be read before the handle is freed.
                QuoraxObject* target = QuoraxGCHandleGetTarget(first);
                QuoraxGCHandleFree(first);
                return target;
            }
            return QuoraxGCHandleGetTarget(a.object);
        }
        return nullptr;
    }

    bool CallRecorder::ValueResult(const char* name, void* out, size_t size)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // A size that differs from the stored bytes counts as no answer: a double set for a call
        // that returns float stores 8 bytes where 4 are asked for, and the caller gets its zero
        // value.
        for (const Answer& a : m_Answers)
            if (a.name == name && a.bytes.size() == size)
            {
                memcpy(out, a.bytes.data(), size);
                return true;
            }
        return false;
    }

    std::vector<RecordedCall> CallRecorder::Of(const char* name) const
    {
        std::vector<RecordedCall> found;
        std::lock_guard<std::mutex> lock(m_Mutex);
        for (const RecordedCall& c : m_Calls)
            if (c.name == name)
                found.push_back(c);
        return found;
    }

    std::optional<RecordedCall> CallRecorder::Last(const char* name) const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // The test comes before the decrement takes effect in the body, so an empty log ends at
        // once and index 0 is still visited.
        for (size_t i = m_Calls.size(); i-- > 0;)
            if (m_Calls[i].name == name)
                return m_Calls[i];
        return std::nullopt;
    }

    std::vector<RecordedCall> CallRecorder::All() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Calls;
    }

    void CallRecorder::Reset()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        for (Answer& a : m_Answers)
        {
            // Answer doesn't free its handles itself, so this has to happen before the vector is
            // cleared.
            QuoraxGCHandleFree(a.object);
            for (QuoraxGCHandle h : a.queued)
                QuoraxGCHandleFree(h);
        }
        m_Answers.clear();
        m_Calls.clear();
    }
}

/*
 * Turns managed call stacks and exceptions into log text, and cleans up stack text that already
 * exists. FormatStackTrace writes frames from a StackTrace object; ExtractStackTrace and
 * ExtractStringFromExceptionInternal both use it for the current stack. PostprocessStacktrace
 * works on plain text instead, line by line, and its steps depend on their order. The shared state
 * is s_ProjectRoot, kept with forward slashes, which is taken off file paths to shorten them.
 */
#include "Managed/Api/Logging/StackTraceUtility.h"

#include "Managed/Api/ApiTexts.h"
#include "Platform/ClassLibrary/Diagnostics/StackTrace.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/String.h"
#include "Platform/ClassLibrary/StringBuilder.h"

namespace MorvaEngine
{
    namespace
    {
        using Builder = System::Text::StringBuilder;
        using System::Diagnostics::StackFrame;
        using System::Reflection::MethodBase;

        // The static operator takes both texts as arguments, so a type without a namespace can be
        // compared without a call on a null reference.
        bool Same(Ref<System::String> a, Ref<System::String> b) { return System::String::op_Equality(a, b); }

        // F1 to F5: the logging frames that get no location part.
        bool IsLocationlessFrame(Ref<System::Type> type, Ref<MethodBase> method)
        {
            // Three rules are tried in turn: a listed log type in the log namespace, the assert
            // type in its own namespace, and one print method of one type. Under the last rule,
            // other methods of that type keep their location.
            Ref<Array<Ref<System::String>>> logTypes = ApiTexts::TraceLogTypes();
            for (int32_t i = 0; i < logTypes->get_Length(); ++i)
                if (Same(type->get_Name(), logTypes->at(i)) && Same(type->get_Namespace(), ApiTexts::TraceLogNamespace()))
                    return true;
            if (Same(type->get_Name(), ApiTexts::TraceAssertType()) && Same(type->get_Namespace(), ApiTexts::TraceAssertNamespace()))
                return true;
            return Same(method->get_Name(), ApiTexts::TracePrintMethod()) && Same(type->get_Name(), ApiTexts::TracePrintType()) &&
                   Same(type->get_Namespace(), ApiTexts::TraceLogNamespace());
        }

        bool ContainsAny(Ref<System::String> line, Ref<Array<Ref<System::String>>> parts)
        {
            for (int32_t i = 0; i < parts->get_Length(); ++i)
                if (line->IndexOf(parts->at(i)) >= 0)
                    return true;
            return false;
        }
    }

    // Gives the root a non-null text, so its length can be asked before SetProjectFolder has run.
    void StackTraceUtility::StaticConstructor() { s_ProjectRoot = ApiTexts::TraceEmpty(); }

    void StackTraceUtility::SetProjectFolder(Ref<System::String> folder)
    {
        // Must come before the assignment: if the static constructor ran later, it would overwrite
        // the folder just stored.
        TypeInit<StackTraceUtility>();
        s_ProjectRoot = folder->Replace(ApiTexts::TraceBackslash(), ApiTexts::TraceSlash());
    }

    Ref<System::String> StackTraceUtility::ExtractStackTrace()
    {
        // The 1 skips this method's own frame; true asks for file names and line numbers, without
        // which no location could be written.
        return FormatStackTrace(New<System::Diagnostics::StackTrace>(1, true));
    }

    Ref<System::String> StackTraceUtility::FormatStackTrace(Ref<System::Diagnostics::StackTrace> trace)
    {
        TypeInit<StackTraceUtility>();
        Ref<Builder> text = New<Builder>(255);
        for (int32_t i = 0; i < trace->get_FrameCount(); ++i)
        {
            Ref<StackFrame> frame = trace->GetFrame(i);
            Ref<MethodBase> method = frame->GetMethod();
            // A frame without a method, or below without a declaring type, gets no line at all, so
            // the text can have fewer lines than the trace has frames.
            if (method.Get() == nullptr)
                continue;
            Ref<System::Type> type = method->get_DeclaringType();
            if (type.Get() == nullptr)
                continue;
            Ref<System::String> nameSpace = type->get_Namespace();
            if (!System::String::IsNullOrEmpty(nameSpace))
            {
                text->Append(nameSpace);
                text->Append(ApiTexts::TraceNamespaceSep());
            }
            text->Append(type->get_Name());
            text->Append(ApiTexts::TraceMemberSep());
            text->Append(method->get_Name());
            text->Append(ApiTexts::TraceParamsOpen());
            Ref<Array<Ref<System::Reflection::ParameterInfo>>> parameters = method->GetParameters();
            for (int32_t p = 0; p < parameters->get_Length(); ++p)
            {
                // The separator goes before each parameter but the first, so three parameters get
                // two separators.
                if (p > 0)
                    text->Append(ApiTexts::TraceParamSep());
                text->Append(parameters->at(p)->get_ParameterType()->get_Name());
            }
            text->Append(ApiTexts::TraceClose());

            Ref<System::String> file = frame->GetFileName();
            // The file name is null when the frame has no source information; the line then ends
            // after the parameter list.
            if (file.Get() != nullptr && !IsLocationlessFrame(type, method))
            {
                text->Append(ApiTexts::TraceAt());
                Ref<System::String> forward = file->Replace(ApiTexts::TraceBackslash(), ApiTexts::TraceSlash());
                // The test uses the slashed copy but the cut is made in the original, which works
                // because swapping one slash for the other keeps the length. With root C:/game/ (8
                // characters), C:\game\src\a.cs is written as src\a.cs, its backslash kept.
                if (forward->StartsWith(s_ProjectRoot))
                    text->Append(file->Substring(s_ProjectRoot->get_Length()));
                else
                    text->Append(file);
                // The separator between type and method also stands between file and line number,
                // so a change to that text shows in both places.
                text->Append(ApiTexts::TraceMemberSep());
                text->Append(System::ToString(frame->GetFileLineNumber()));
                text->Append(ApiTexts::TraceClose());
            }
            text->Append(ApiTexts::TraceLineEnd());
        }
        return text->ToString();
    }

    bool StackTraceUtility::IsMarkedFrameLine(Ref<System::Object> name)
    {
        Ref<System::String> line = Cast<System::String>(name);
        Ref<Array<Ref<System::String>>> prefixes = ApiTexts::TraceMarkedPrefixes();
        for (int32_t i = 0; i < prefixes->get_Length(); ++i)
            if (line->StartsWith(prefixes->at(i)))
                return true;
        return false;
    }

    Ref<System::String> StackTraceUtility::PostprocessStacktrace(Ref<System::String> oldString, bool stripFrames)
    {
        TypeInit<StackTraceUtility>();
        if (oldString.Get() == nullptr)
            return System::String::Empty();
        Ref<Array<Ref<System::String>>> lines = oldString->Split((char16_t)10);
        // All lines are trimmed before the main loop because that loop looks ahead to line i + 1.
        // Trimming also removes the carriage return that a split at line feeds leaves behind.
        for (int32_t i = 0; i < lines->get_Length(); ++i)
            lines->at(i) = lines->at(i)->Trim();
        Ref<Builder> text = New<Builder>(oldString->get_Length());
        Ref<Array<Ref<System::String>>> dropped = ApiTexts::TraceDroppedContents();
        const int32_t count = lines->get_Length();
        for (int32_t i = 0; i < count; ++i)
        {
            Ref<System::String> line = lines->at(i);
            if (line->get_Length() == 0 || line->get_Chars(0) == 10 || line->StartsWith(ApiTexts::TraceDroppedPrefix()))
                continue;
            // Ends the whole loop, so this line and all that follow are lost, but only when
            // stripFrames is set.
            if (stripFrames && line->StartsWith(ApiTexts::TraceEndPrefix()))
                break;
            // Of a run of marked lines only the last survives, shortened at the cut marker. If A
            // and B are marked and C is not, A is dropped, B is cut and C goes on unchanged by
            // this step. The bound on i protects the look ahead, so a marked line at the very end
            // is neither dropped nor cut here.
            if (stripFrames && i < count - 1 && IsMarkedFrameLine(line))
            {
                if (IsMarkedFrameLine(lines->at(i + 1)))
                    continue;
                const int32_t cut = line->IndexOf(ApiTexts::TraceCutMarker());
                if (cut != -1)
                    line = line->Substring(0, cut);
            }
            // Applies with or without stripFrames, and sees the line after the cut above, so
            // contents beyond the cut marker no longer count.
            if (ContainsAny(line, dropped))
                continue;
            if (stripFrames && line->StartsWith(ApiTexts::TraceCoroutinePrefix()) && line->EndsWith(ApiTexts::TraceSpanClose()))
                continue;
            // The length 3 is written out, not taken from the prefix text, so the two must change
            // together.
            if (line->StartsWith(ApiTexts::TraceAtPrefix()))
                line = line->Remove(0, 3);
            const int32_t open = line->IndexOf(ApiTexts::TraceSpanOpen());
            if (open != -1)
            {
                // The search starts at the opening mark, and a missing close gives -1, which fails
                // the test below. With open 10 and close 14, five characters go, both marks
                // included. Only the first span is removed.
                const int32_t close = line->IndexOf(ApiTexts::TraceSpanClose(), open);
                if (close > open)
                    line = line->Remove(open, close - open + 1);
            }
            line = line->Replace(ApiTexts::TraceRemoved(), ApiTexts::TraceEmpty());
            // Has to come before the root is removed, since s_ProjectRoot is stored with forward
            // slashes and would not match a path with backslashes.
            line = line->Replace(ApiTexts::TraceBackslash(), ApiTexts::TraceSlash());
            // An empty root (before the engine sets one) would be a replacement of nothing.
            if (s_ProjectRoot->get_Length() > 0)
                line = line->Replace(s_ProjectRoot, ApiTexts::TraceEmpty());
            line = line->Replace(u'\\', u'/');
            const int32_t marker = line->LastIndexOf(ApiTexts::TraceInMarker());
            if (marker != -1)
            {
                // Replaces five characters at the last marker with the location opening, and the
                // next line adds the closing text, giving the same frame around a location as
                // FormatStackTrace writes. The 5 is tied to the marker text.
                line = line->Remove(marker, 5)->Insert(marker, ApiTexts::TraceAt());
                line = System::String::Concat(line, ApiTexts::TraceClose());
            }
            text->Append(line);
            text->Append(ApiTexts::TraceLineEnd());
        }
        return text->ToString();
    }

    void StackTraceUtility::ExtractStringFromExceptionInternal(Ref<System::Object> exceptionObject, Ref<System::String>& message,
                                                               Ref<System::String>& stackTrace)
    {
        TypeInit<StackTraceUtility>();
        // Null is tested before the cast, because As also gives null for an object of another type
        // and the two cases carry different messages.
        if (exceptionObject.Get() == nullptr)
            Throw(New<System::ArgumentException>(ApiTexts::TraceNullException()));
        Ref<System::Exception> exception = As<System::Exception>(exceptionObject);
        if (exception.Get() == nullptr)
            Throw(New<System::ArgumentException>(ApiTexts::TraceNotAnException()));

        Ref<System::String> ownStack = exception->get_StackTrace();
        // Only a starting capacity; the builder grows when the text is longer.
        Ref<Builder> text = New<Builder>(ownStack.Get() != nullptr ? ownStack->get_Length() * 2 : 512);
        message = ApiTexts::TraceEmpty();
        Ref<System::String> accumulated = ApiTexts::TraceEmpty();
        // Walks from the outer exception inwards, putting each stack in front of what was
        // gathered. For A with inner B, the first pass gathers prefix, head A and stack A; the
        // second puts stack B before that and, as B has no inner exception, adds no head for it.
        // Head B is returned through message instead.
        for (Ref<System::Exception> e = exception; e.Get() != nullptr; e = e->get_InnerException())
        {
            Ref<System::String> stack = e->get_StackTrace();
            if (accumulated->get_Length() > 0)
                stack = System::String::Concat(stack, ApiTexts::TraceLineEnd(), accumulated);
            Ref<System::String> head = e->GetType()->ToString();
            Ref<System::String> m = e->get_Message();
            // An exception class may return a null message, and the Trim below needs a text.
            if (m.Get() == nullptr)
                m = ApiTexts::TraceEmpty();
            if (m->Trim()->get_Length() > 0)
                head = System::String::Concat(head, ApiTexts::TraceMessageSep(), m);
            // Overwritten on each pass, so the innermost head is what remains.
            message = head;
            if (e->get_InnerException().Get() != nullptr)
                accumulated = System::String::Concat(ApiTexts::TraceOuterPrefix(), head, ApiTexts::TraceLineEnd(), stack);
            else
                accumulated = stack;
        }
        // A lone exception that was never thrown has a null stack here; Concat treats null as
        // empty text.
        text->Append(System::String::Concat(accumulated, ApiTexts::TraceLineEnd()));
        // Adds the stack of the code asking for the text, without this method's own frame.
        text->Append(FormatStackTrace(New<System::Diagnostics::StackTrace>(1, true)));
        stackTrace = text->ToString();
    }
}

// Only ExtractStackTrace is registered without the private flag. The engine calls by name, so a
// method renamed here must be renamed on that side too.
QUORAX_REGISTER(MorvaEngine::StackTraceUtility, MorvaEngine::kImage)
{
    QUORAX_FIELD(s_ProjectRoot, QUORAX_PRIVATE);
    QUORAX_METHOD(SetProjectFolder, QUORAX_PRIVATE);
    QUORAX_METHOD(ExtractStackTrace);
    QUORAX_METHOD(FormatStackTrace, QUORAX_PRIVATE);
    QUORAX_METHOD(IsMarkedFrameLine, QUORAX_PRIVATE);
    QUORAX_METHOD(PostprocessStacktrace, QUORAX_PRIVATE);
    QUORAX_METHOD(ExtractStringFromExceptionInternal, QUORAX_PRIVATE);
}

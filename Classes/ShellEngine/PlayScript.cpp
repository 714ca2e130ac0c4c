#include "Classes/ShellEngine/PlayScript.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "Runtime/Core/Logging/LogAssert.h"

namespace play
{
    namespace
    {
        constexpr int kMostWaitFrames = 1000000;
        // The platform's (Tools/LocalPlatform/LocalPlatform.h): it renames the file to the
        // taken name, does its words, then removes it.
        constexpr const char kControlFileName[] = "control";
        constexpr const char kTakenSuffix[] = ".taken";

        std::string Trim(const std::string& text)
        {
            size_t begin = 0, end = text.size();
            while (begin < end && (text[begin] == ' ' || text[begin] == '\t'))
                ++begin;
            while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r'))
                --end;
            return text.substr(begin, end - begin);
        }

        std::vector<std::string> Words(const std::string& text)
        {
            std::vector<std::string> words;
            size_t at = 0;
            while (at < text.size())
            {
                while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
                    ++at;
                const size_t begin = at;
                while (at < text.size() && text[at] != ' ' && text[at] != '\t')
                    ++at;
                if (at > begin)
                    words.push_back(text.substr(begin, at - begin));
            }
            return words;
        }

        constexpr const char kSecondSignInWord[] = "second-sign-in";
        constexpr const char kTappingWord[] = "tapping";
        constexpr const char kJoinRoomWord[] = "join-room";
        constexpr size_t kRoomNumberDigits = 6;
        constexpr size_t kMessageGameDigits = 2;  // a room's message game, 1 to 99
        constexpr size_t kLongestPlatformCredential = 32;

        // What the platform takes for an account or a password in its control file (the
        // platform checks the same): letters, digits, '_', '.', '-', not starting with '-'.
        bool IsPlatformCredential(const std::string& text)
        {
            if (text.empty() || text.size() > kLongestPlatformCredential || text[0] == '-')
                return false;
            for (char c : text)
                if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' || c == '-'))
                    return false;
            return true;
        }

        bool Digits(const std::string& text)
        {
            if (text.empty())
                return false;
            for (char c : text)
                if (c < '0' || c > '9')
                    return false;
            return true;
        }

        // Whole numbers joined by commas: "X,Y" or "X,Y,W,H".
        bool Numbers(const std::string& text, size_t count, double* out)
        {
            size_t begin = 0;
            for (size_t i = 0; i < count; ++i)
            {
                const size_t comma = text.find(',', begin);
                const bool last = i + 1 == count;
                if (last != (comma == std::string::npos))
                    return false;
                const std::string part = text.substr(begin, last ? std::string::npos : comma - begin);
                if (!Digits(part) || part.size() > 7)
                    return false;
                out[i] = (double)atoi(part.c_str());
                begin = comma + 1;
            }
            return true;
        }

        bool PictureName(const std::string& name)
        {
            if (name.empty() || name[0] == '.' || name.size() > 100)
                return false;
            for (char c : name)
                if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.'))
                    return false;
            return true;
        }

        std::string Number(double value)
        {
            char text[32];
            snprintf(text, sizeof(text), "%.0f", value);
            return text;
        }

        // One line's step; false with the reason.
        bool ParseLine(const std::string& line, PlayStep* step, std::string* why)
        {
            const std::vector<std::string> words = Words(line);
            const std::string& verb = words[0];
            const std::string rest = Trim(line.substr(line.find(verb) + verb.size()));
            if (verb == "tap")
            {
                double point[2];
                if (rest.empty())
                    return *why = "tap needs an object's path or a point X,Y", false;
                if (Numbers(rest, 2, point))
                {
                    step->kind = PlayStep::Kind::kTapPoint;
                    step->x = point[0], step->y = point[1];
                }
                else
                {
                    step->kind = PlayStep::Kind::kTapObject;
                    step->text = rest;
                }
                return true;
            }
            if (verb == "type")
            {
                // The text after the one space that follows the verb, spaces kept.
                const size_t start = line.find(verb) + verb.size() + 1;
                step->kind = PlayStep::Kind::kType;
                step->text = start < line.size() ? line.substr(start) : std::string();
                while (!step->text.empty() && step->text.back() == '\r')
                    step->text.pop_back();
                if (step->text.empty())
                    return *why = "type needs a text", false;
                return true;
            }
            if (verb == "key")
            {
                step->kind = PlayStep::Kind::kKey;
                if (words.size() != 2)
                    return *why = "key takes one of Return, Backspace, Escape", false;
                if (words[1] == "Return")
                    step->key = PlayKey::kReturn;
                else if (words[1] == "Backspace")
                    step->key = PlayKey::kBackspace;
                else if (words[1] == "Escape")
                    step->key = PlayKey::kEscape;
                else
                    return *why = "key takes one of Return, Backspace, Escape, not \"" + words[1] + "\"", false;
                return true;
            }
            if (verb == "wait")
            {
                step->kind = PlayStep::Kind::kWait;
                std::vector<std::string> target(words.begin() + 1, words.end());
                std::string what = rest;
                if (!target.empty() && target[0] == "gone")
                {
                    step->gone = true;
                    target.erase(target.begin());
                    what = Trim(what.substr(std::string("gone").size()));
                }
                // "... tapping X,Y": a tap at that point every kWaitTapFrames frames meanwhile.
                if (target.size() >= 2 && target[target.size() - 2] == kTappingWord)
                {
                    double point[2];
                    if (!Numbers(target.back(), 2, point))
                        return *why = "wait's tapping takes a point X,Y", false;
                    step->tapping = true;
                    step->x = point[0], step->y = point[1];
                    what = Trim(what.substr(0, what.rfind(kTappingWord)));
                    target.resize(target.size() - 2);
                }
                if (target.empty())
                    return *why = std::string(step->gone ? "wait gone" : "wait") + " needs an object's path or \"keyboard\"", false;
                if (target.size() > 1 && Digits(target.back()))
                {
                    const long frames = target.back().size() > 7 ? kMostWaitFrames + 1L : atol(target.back().c_str());
                    if (frames < 1 || frames > kMostWaitFrames)
                        return *why = "wait takes 1 to " + std::to_string(kMostWaitFrames) + " frames", false;
                    step->frames = (int)frames;
                    what = Trim(what.substr(0, what.size() - target.back().size()));
                }
                step->keyboard = what == "keyboard";
                step->text = step->keyboard ? std::string() : what;
                return true;
            }
            if (verb == "pause")
            {
                step->kind = PlayStep::Kind::kPause;
                const long frames = words.size() != 2 || !Digits(words[1]) ? 0L : words[1].size() > 7 ? kMostWaitFrames + 1L : atol(words[1].c_str());
                if (frames < 1 || frames > kMostWaitFrames)
                    return *why = "pause takes 1 to " + std::to_string(kMostWaitFrames) + " frames", false;
                step->frames = (int)frames;
                return true;
            }
            if (verb == "screenshot")
            {
                step->kind = PlayStep::Kind::kScreenshot;
                if (words.size() < 2 || !PictureName(words[1]))
                    return *why = "screenshot needs a picture name (letters, digits, '_', '-', '.')", false;
                step->text = words[1];
                for (size_t i = 2; i < words.size(); i += 2)
                {
                    double box[4];
                    if (words[i] != "mask" || i + 1 >= words.size() || !Numbers(words[i + 1], 4, box) || box[2] < 1 || box[3] < 1)
                        return *why = "a screenshot's masks are \"mask X,Y,W,H\", W and H at least 1", false;
                    PlayRect mask;
                    mask.x = box[0], mask.y = box[1], mask.width = box[2], mask.height = box[3];
                    step->masks.push_back(mask);
                }
                return true;
            }
            if (verb == "platform")
            {
                step->kind = PlayStep::Kind::kPlatform;
                if (!IsPlatformWord(rest))
                    return *why = "platform takes one of drop-game, stall-web, refuse, resume, "
                                  "second-sign-in ACCOUNT PASSWORD (letters, digits, '_', '.', '-'), "
                                  "join-room ACCOUNT PASSWORD NUMBER (six digits) [GAME] (the room's message game, 1 to 99)", false;
                step->text = rest;
                return true;
            }
            return *why = "unknown step \"" + verb + "\"", false;
        }
    }

    bool IsPlatformWord(const std::string& text)
    {
        const std::vector<std::string> words = Words(text);
        if (words.size() == 3 && words[0] == kSecondSignInWord)
            return IsPlatformCredential(words[1]) && IsPlatformCredential(words[2]);
        if ((words.size() == 4 || words.size() == 5) && words[0] == kJoinRoomWord)
            return IsPlatformCredential(words[1]) && IsPlatformCredential(words[2]) && words[3].size() == kRoomNumberDigits && Digits(words[3]) &&
                   (words.size() == 4 || (words[4].size() <= kMessageGameDigits && words[4][0] != '0' && Digits(words[4])));
        if (words.size() != 1)
            return false;
        for (const char* known : {"drop-game", "stall-web", "refuse", "resume"})
            if (words[0] == known)
                return true;
        return false;
    }

    std::string ShownPlatformWord(const std::string& text)
    {
        const std::vector<std::string> words = Words(text);
        if (words.empty())
            return std::string();
        if (words[0] == kJoinRoomWord && words.size() > 3)
            return words[0] + " " + words[1] + " " + words[3] + (words.size() > 4 ? " " + words[4] : std::string());
        return (words[0] == kSecondSignInWord || words[0] == kJoinRoomWord) && words.size() > 1 ? words[0] + " " + words[1] : words[0];
    }

    bool AppendPlatformWord(const std::string& runFolder, const std::string& word, std::string* why)
    {
        if (runFolder.empty())
            return *why = std::string("no platform run folder (") + kPlatformRunVariable + " is not set)", false;
        const std::string path = runFolder + "/" + kControlFileName;
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0)
            return *why = path + ": " + strerror(errno), false;
        const std::string line = word + "\n";
        const bool written = write(fd, line.data(), line.size()) == (ssize_t)line.size();
        if (!written)
            *why = path + ": " + strerror(errno);
        return close(fd) == 0 && written;
    }

    bool PlatformWordsTaken(const std::string& runFolder)
    {
        const std::string path = runFolder + "/" + kControlFileName;
        return access(path.c_str(), F_OK) != 0 && access((path + kTakenSuffix).c_str(), F_OK) != 0;
    }

    bool ParsePlayScript(const std::string& text, std::vector<PlayStep>* steps, std::string* error)
    {
        steps->clear();
        int number = 0;
        for (size_t begin = 0; begin <= text.size();)
        {
            size_t end = text.find('\n', begin);
            if (end == std::string::npos)
                end = text.size();
            const std::string line = text.substr(begin, end - begin);
            begin = end + 1;
            ++number;
            const std::string trimmed = Trim(line);
            if (trimmed.empty() || trimmed[0] == '#')
                continue;
            PlayStep step;
            step.line = number;
            std::string why;
            if (!ParseLine(trimmed, &step, &why))
            {
                *error = "line " + std::to_string(number) + ": " + why;
                steps->clear();
                return false;
            }
            steps->push_back(step);
        }
        return true;
    }

    // [SECTION] The runner
    namespace
    {
        enum class StepState { kWaiting, kDoneNextFrame, kDone };
    }

    void PlayRunner::OnFrame()
    {
        while (!m_Finished)
        {
            if (m_Next >= m_Steps.size())
            {
                LogString(("play: done, " + std::to_string(m_Steps.size()) + " step(s)").c_str());
                End(0);
                return;
            }
            const PlayStep& step = m_Steps[m_Next];
            const bool done = RunStep(step);
            if (m_Finished || !done)
                return;
            const bool nextFrame = m_Phase < 0;
            m_Phase = 0;
            m_Waited = 0;
            ++m_Next;
            if (nextFrame)
                return;
        }
    }

    // True when the step is done; m_Phase -1 then says the next step waits for the next frame.
    bool PlayRunner::RunStep(const PlayStep& step)
    {
        double width = 0, height = 0;
        switch (step.kind)
        {
            case PlayStep::Kind::kTapObject:
            case PlayStep::Kind::kTapPoint:
            {
                if (m_Phase == 1)
                {
                    m_Driver.Touch(false, m_TouchX, m_TouchY);
                    m_Phase = -1;
                    return true;
                }
                m_Driver.ScreenSize(&width, &height);
                if (step.kind == PlayStep::Kind::kTapObject)
                {
                    PlayRect rect;
                    if (!m_Driver.FindActive(step.text, &rect))
                        return Fail(step, "tap: \"" + step.text + "\" is not an active object"), false;
                    if (!(rect.width > 0 && rect.height > 0))
                        return Fail(step, "tap: \"" + step.text + "\" has no area on the screen"), false;
                    m_TouchX = rect.x + rect.width / 2, m_TouchY = rect.y + rect.height / 2;
                }
                else
                    m_TouchX = step.x, m_TouchY = step.y;
                if (!(m_TouchX >= 0 && m_TouchY >= 0 && m_TouchX < width && m_TouchY < height))
                    return Fail(step, "tap: " + Number(m_TouchX) + "," + Number(m_TouchY) + " is off the screen (" + Number(width) + " x " +
                                          Number(height) + ")"),
                           false;
                if (!m_Driver.Touch(true, m_TouchX, m_TouchY))
                    return Fail(step, "tap: " + Number(m_TouchX) + "," + Number(m_TouchY) + " reaches no view of the window"), false;
                m_Phase = 1;
                return false;
            }
            case PlayStep::Kind::kType:
            case PlayStep::Kind::kKey:
                if (!m_Driver.HasKeyboard())
                {
                    if (++m_Waited > kKeyboardWaitFrames)
                        Fail(step, std::string(step.kind == PlayStep::Kind::kType ? "type" : "key") + ": no text input has the keyboard after " +
                                       std::to_string(kKeyboardWaitFrames) + " frames");
                    return false;
                }
                if (step.kind == PlayStep::Kind::kType)
                    m_Driver.TypeText(step.text);
                else
                    m_Driver.PressKey(step.key);
                m_Phase = -1;
                return true;
            case PlayStep::Kind::kWait:
            {
                // A tap made while waiting is lifted in the next frame, the frame's one event.
                if (m_Phase == 1)
                {
                    m_Driver.Touch(false, step.x, step.y);
                    m_Phase = 0;
                    ++m_Waited;
                    return false;
                }
                PlayRect rect;
                const bool present = step.keyboard ? m_Driver.HasKeyboard() : m_Driver.FindActive(step.text, &rect);
                if (present != step.gone)
                    return true;
                if (step.tapping && m_Waited % kWaitTapFrames == kWaitTapFrames - 1)
                {
                    m_Driver.ScreenSize(&width, &height);
                    if (!(step.x < width && step.y < height) || !m_Driver.Touch(true, step.x, step.y))
                        return Fail(step, "wait: the tap at " + Number(step.x) + "," + Number(step.y) + " reaches no view of the window"), false;
                    m_Phase = 1;
                }
                if (++m_Waited >= step.frames)
                {
                    const std::string what = step.keyboard ? std::string("the keyboard") : "\"" + step.text + "\"";
                    const std::string state = step.keyboard ? (step.gone ? "still up" : "not up") : (step.gone ? "still active" : "not active");
                    Fail(step, "wait: " + what + " is " + state + " after " + std::to_string(step.frames) + " frames");
                }
                return false;
            }
            case PlayStep::Kind::kPause:
                // Counted from the frame it starts in: the next step runs that many frames on.
                return m_Waited++ >= step.frames;
            case PlayStep::Kind::kScreenshot:
            {
                // The picture of the frame after the steps before it.
                if (m_Phase == 0)
                {
                    m_Driver.DrawNextFrame();
                    m_Phase = 1;
                    return false;
                }
                std::string why;
                if (!m_Driver.WritePicture(step.text, step.masks, &why))
                    return Fail(step, "screenshot " + step.text + ": " + why), false;
                return true;
            }
            case PlayStep::Kind::kPlatform:
            {
                if (m_Phase == 0)
                {
                    std::string why;
                    if (!m_Driver.SayToPlatform(step.text, &why))
                        return Fail(step, "platform " + ShownPlatformWord(step.text) + ": " + why), false;
                    m_Phase = 1;
                }
                if (m_Driver.PlatformTookWords())
                    return true;
                if (++m_Waited >= step.frames)
                    Fail(step, "platform " + ShownPlatformWord(step.text) + ": not taken after " + std::to_string(step.frames) + " frames (is the platform running?)");
                return false;
            }
        }
        return false;
    }

    void PlayRunner::Fail(const PlayStep& step, const std::string& why)
    {
        m_Failure = "line " + std::to_string(step.line) + ": " + why;
        ErrorString(("play: " + m_Failure).c_str());
        End(kPlayStepFailed);
    }

    void PlayRunner::End(int exitCode)
    {
        m_Finished = true;
        m_ExitCode = exitCode;
        m_Driver.Finish(exitCode);
    }
}

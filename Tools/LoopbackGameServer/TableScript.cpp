/*
 * Reads, writes and checks a line-based text form of server scripts and of the frames a client is
 * expected to send. Reading splits each line at whitespace, picks the line type by its first word
 * and turns the remaining tokens into steps or an expectation. Writing goes the other way and
 * refuses what the line format cannot express. Once a run is over, CheckExpected compares the
 * script's expectations with the recorded frames. Results are built in locals and handed over only
 * on success.
 */
#include "Tools/LoopbackGameServer/TableScript.h"

#include <charconv>
#include <fstream>
#include <limits>
#include <sstream>

namespace loopback
{
    namespace
    {
        // Small enough for an int, which makes the narrowing cast in ParseOccurrence lossless.
        constexpr int kMaxOccurrence = 1000000;
        constexpr size_t kMaxScriptBytes = 64u << 20;
        constexpr char kPausePrefix[] = "pause=";
        constexpr int64_t kMaxPauseMs = 1000;  // the server's own limit of a pause

        // Accepts the token only as a whole: from_chars skips no leading blanks and takes no plus
        // sign, and the end check rejects "12x", where parsing stops at the x. Empty tokens and
        // values beyond 64 bits fail through the error code. *value is written on success only.
        bool ParseInt(const std::string& token, int64_t low, int64_t high, int64_t* value)
        {
            int64_t v = 0;
            const char* end = token.data() + token.size();
            const auto result = std::from_chars(token.data(), end, v);
            if (result.ec != std::errc() || result.ptr != end || v < low || v > high)
                return false;
            *value = v;
            return true;
        }

        bool ParseId(const std::string& token, int32_t* id)
        {
            int64_t v = 0;
            if (!ParseInt(token, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), &v))
                return false;
            *id = (int32_t)v;
            return true;
        }

        // Occurrences count from 1, so 0, which means every frame in a Script, cannot be written
        // in the text.
        bool ParseOccurrence(const std::string& token, int* n)
        {
            int64_t v = 0;
            if (!ParseInt(token, 1, kMaxOccurrence, &v))
                return false;
            *n = (int)v;
            return true;
        }

        bool ParseFrame(const std::string& token, FrameSpec* frame)
        {
            // Splits at the first equals sign, so a body may contain more of them: "2=a=b" is id 2
            // with body "a=b". "2=" is valid and has an empty body.
            const size_t eq = token.find('=');
            if (eq == std::string::npos || !ParseId(token.substr(0, eq), &frame->msgId))
                return false;
            frame->body = token.substr(eq + 1);
            return true;
        }

        // Frames up to a pause go out in one write; a pause ends them (a line cannot end on one).
        bool ParseFrames(const std::vector<std::string>& tokens, size_t from, std::vector<Step>* steps)
        {
            // At least one token must follow the line's fixed words; a line with nothing to send
            // is an error.
            if (from >= tokens.size())
                return false;
            std::vector<FrameSpec> frames;
            for (size_t i = from; i < tokens.size(); ++i)
            {
                // Matches only at the start of the token, so a frame whose body contains "pause="
                // is still read as a frame.
                if (tokens[i].rfind(kPausePrefix, 0) == 0)
                {
                    int64_t ms = 0;
                    // An empty list here means the pause comes first or directly after another
                    // pause. Together with the last-token test this puts frames on both sides of
                    // every pause. The sizeof counts the terminating zero, hence the minus 1 to
                    // get the prefix length.
                    if (frames.empty() || i + 1 == tokens.size() ||
                        !ParseInt(tokens[i].substr(sizeof kPausePrefix - 1), 1, kMaxPauseMs, &ms))
                        return false;
                    // For "2=a 3=b pause=50 4=c" this sends 2 and 3 in one write and waits 50 ms;
                    // the final push after the loop sends 4.
                    steps->push_back(Step::SendAll(frames));
                    steps->push_back(Step::Pause((int)ms));
                    frames.clear();
                    continue;
                }
                FrameSpec frame;
                if (!ParseFrame(tokens[i], &frame))
                    return false;
                frames.push_back(frame);
            }
            // The list is never empty here, because a pause as last token has already been
            // refused.
            steps->push_back(Step::SendAll(frames));
            return true;
        }

        // Stream extraction drops runs of whitespace, including the carriage return that getline
        // leaves on lines ending in CR LF. No token is ever empty.
        std::vector<std::string> Tokens(const std::string& line)
        {
            std::vector<std::string> tokens;
            std::istringstream in(line);
            for (std::string t; in >> t;)
                tokens.push_back(t);
            return tokens;
        }

        // Tokens are split at whitespace, so a body containing any would come back as several
        // tokens.
        bool HasBlank(const std::string& text) { return text.find_first_of(" \t\r\n") != std::string::npos; }

        // Appends to the line, each item with a leading space, so the caller puts the first words
        // there beforehand. On false the line may be half written and has to be dropped.
        bool WriteFrames(const std::vector<Step>& steps, std::string* line)
        {
            for (size_t i = 0; i < steps.size(); ++i)
            {
                const Step& step = steps[i];
                // A pause between two writes of frames.
                if (step.kind == Step::Kind::Pause && i > 0 && i + 1 < steps.size() && steps[i - 1].kind == Step::Kind::Frames &&
                    steps[i + 1].kind == Step::Kind::Frames && step.pauseMs >= 1 && step.pauseMs <= kMaxPauseMs)
                {
                    *line += " " + std::string(kPausePrefix) + std::to_string(step.pauseMs);
                    continue;
                }
                // Raw, Cut, Close and Reset steps have no text form, nor has a pause that failed
                // the test above, such as one at either end.
                if (step.kind != Step::Kind::Frames || step.frames.empty())
                    return false;
                for (const FrameSpec& f : step.frames)
                {
                    // A token holds just an id and a body, so extra header members would be lost
                    // without this refusal.
                    if (HasBlank(f.body) || !f.headerMembers.empty())
                        return false;
                    *line += " " + std::to_string(f.msgId) + "=" + f.body;
                }
            }
            return true;
        }
    }

    bool ReadTableScript(const std::string& text, TableScript* script, std::string* error)
    {
        TableScript read;
        std::istringstream in(text);
        int number = 0;
        for (std::string line; std::getline(in, line);)
        {
            // Blank and comment lines are counted too, so the number in the error message matches
            // the line in the file.
            ++number;
            const std::vector<std::string> tokens = Tokens(line);
            if (tokens.empty() || tokens[0][0] == '#')
                continue;
            // Stays false for an unknown first word or a wrong token count, so those lines end in
            // the same error as a bad number.
            bool ok = false;
            const std::string& kind = tokens[0];
            if (kind == "accept")
            {
                Script s;
                s.onAccept = true;
                ok = ParseFrames(tokens, 1, &s.steps);
                if (ok)
                    read.scripts.push_back(s);
            }
            else if (kind == "message" && tokens.size() >= 4)
            {
                // The size test leaves room for the id, the occurrence and at least one frame,
                // which makes the two index reads valid.
                Script s;
                ok = ParseId(tokens[1], &s.onMessageId) && ParseOccurrence(tokens[2], &s.occurrence) && ParseFrames(tokens, 3, &s.steps);
                if (ok)
                    read.scripts.push_back(s);
            }
            else if (kind == "expect" && (tokens.size() == 3 || tokens.size() == 4))
            {
                ExpectedFrame e;
                ok = ParseId(tokens[1], &e.msgId) && ParseOccurrence(tokens[2], &e.occurrence);
                if (tokens.size() == 4)
                    e.body = tokens[3];
                if (ok)
                    read.expected.push_back(e);
            }
            if (!ok)
            {
                if (error != nullptr)
                    *error = "table script line " + std::to_string(number) + ": not a step";
                // The first bad line ends the read. Lines already taken sit in the local script,
                // so *script is unchanged.
                return false;
            }
        }
        *script = std::move(read);
        return true;
    }

    bool ReadTableScriptFile(const std::string& path, TableScript* script, std::string* error)
    {
        std::ifstream in(path, std::ios::binary);
        if (!in)
        {
            if (error != nullptr)
                *error = "table script: cannot open " + path;
            return false;
        }
        std::string text;
        char buffer[4096];
        // The last chunk is usually short, which makes read fail although bytes arrived; gcount
        // catches that case. A file of 5000 bytes gives 4096, then 904, then 0, which ends the
        // loop.
        while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
        {
            text.append(buffer, (size_t)in.gcount());
            // Checked after each chunk, so an oversized file is dropped at most one buffer past
            // the limit instead of being loaded whole. A file of exactly the limit passes.
            if (text.size() > kMaxScriptBytes)
            {
                if (error != nullptr)
                    *error = "table script: too large: " + path;
                return false;
            }
        }
        return ReadTableScript(text, script, error);
    }

    bool WriteTableScript(const TableScript& script, std::string* text)
    {
        std::string out;
        for (const Script& s : script.scripts)
        {
            // The format has no field for a connection number, and a message line needs an
            // occurrence of at least 1. Dropping either silently would change when the script
            // runs.
            if (s.connection != 0 || (!s.onAccept && s.occurrence < 1))
                return false;
            std::string line = s.onAccept ? "accept" : "message " + std::to_string(s.onMessageId) + " " + std::to_string(s.occurrence);
            if (!WriteFrames(s.steps, &line))
                return false;
            out += line + "\n";
        }
        for (const ExpectedFrame& e : script.expected)
        {
            if (HasBlank(e.body) || e.occurrence < 1)
                return false;
            out += "expect " + std::to_string(e.msgId) + " " + std::to_string(e.occurrence) + (e.body.empty() ? "" : " " + e.body) + "\n";
        }
        *text = out;
        return true;
    }

    // Reports one problem per unmet expectation, in script order; an empty result means all were
    // met. Occurrences are counted from the start of received, so that list must begin with the
    // run's first frame and be in arrival order. Frames without an expectation are not reported.
    std::vector<std::string> CheckExpected(const TableScript& script, const std::vector<Frame>& received)
    {
        std::vector<std::string> problems;
        for (const ExpectedFrame& e : script.expected)
        {
            int seen = 0;
            const Frame* match = nullptr;
            // The counter goes up only when the id matches, since the second half of the test is
            // skipped otherwise. For id 7 #2 and received ids 7, 5, 7, the third frame is the
            // match.
            for (const Frame& f : received)
                if (f.msgId == e.msgId && ++seen == e.occurrence)
                {
                    match = &f;
                    break;
                }
            const std::string name = std::to_string(e.msgId) + " #" + std::to_string(e.occurrence);
            if (match == nullptr)
                problems.push_back(name + ": missing");
            else if (match->body != e.body)
                problems.push_back(name + ": body differs");
        }
        return problems;
    }
}

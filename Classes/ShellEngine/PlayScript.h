#pragma once
// [SECTION] Play scripts: the client driven as a person drives it, one step a line.
//   tap PATH                       the centre of the active object's screen rectangle
//   tap X,Y                        a point of the screen, in pixels from the top left (as
//                                  the pictures count them)
//   type TEXT                      the rest of the line (without its trailing blanks), into
//                                  the text input that has the keyboard
//   key Return|Backspace|Escape    a key of the keyboard
//   wait PATH [FRAMES]             until the object is active in the hierarchy (300 frames
//                                  at most by default)
//   wait gone PATH [FRAMES]        until it is not (inactive or missing): a mask or a notice
//                                  that takes taps is down
//   wait ... tapping X,Y           either wait, tapping the point every 60 frames meanwhile
//                                  (a button a person presses again and again, such as the
//                                  table's automatic play, until the screen awaited comes)
//   pause FRAMES                   lets that many frames pass (a tween or a fade to its end;
//                                  1 to the most a wait takes)
//   wait keyboard [FRAMES]         until a text input has the keyboard
//   wait gone keyboard [FRAMES]    until none has
//   screenshot NAME [mask X,Y,W,H]...  the next frame as NAME.png in the pictures folder,
//                                  its masks (what may change between runs) as NAME.masks,
//                                  one "X,Y,W,H" a line
//   platform WORD                  a fault word for the local platform (drop-game, stall-web,
//                                  refuse, resume, or second-sign-in ACCOUNT PASSWORD: a
//                                  second client of the account signs in and logs in to the
//                                  game; join-room ACCOUNT PASSWORD NUMBER [GAME]: a second
//                                  client signs ACCOUNT in and joins the room of that six-digit
//                                  number (of message game GAME, 1 when left out) by it, as
//                                  the room screen's number pad does, and
//                                  stays in it to the room's end; Tools/LocalPlatform/
//                                  LocalPlatform.h says what each does), appended to the
//                                  control file of its run folder, named by the environment's
//                                  MORVA_PLAY_PLATFORM_RUN (Tools/play.sh sets it); the step
//                                  waits until the platform has taken it (300 frames at most)
// PATH names game objects from a scene root down, '/' joined ("Start/Panel/btnSignIn").
// Waits count the frames the client shows, so they follow the host's virtual clock; a tap
// reaches whatever takes it at that point, so a script waits for what it needs first.
// A line starting with '#' and a blank line are skipped. A script that does not parse is
// refused whole, with its line.
//
// The runner takes at most one input event a frame (a tap is down in one frame, up in the
// next), so the client handles each as it would a person's; type and key wait up to 30
// frames for a text input to have the keyboard. A failing step ends the run with
// kPlayStepFailed and "play: line N: ..." in the log; the last step done ends it with 0.
// Main thread.

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

namespace play
{
    inline constexpr int kPlayScriptUnreadable = 2;  // the process's exit code
    inline constexpr int kPlayStepFailed = 3;
    inline constexpr int kDefaultWaitFrames = 300;
    inline constexpr int kKeyboardWaitFrames = 30;
    inline constexpr int kWaitTapFrames = 60;  // a wait's taps ("tapping X,Y"): one in so many frames

    struct PlayRect
    {
        double x = 0, y = 0, width = 0, height = 0;  // pixels, origin top left
    };

    enum class PlayKey { kReturn, kBackspace, kEscape };

    struct PlayStep
    {
        enum class Kind { kTapObject, kTapPoint, kType, kKey, kWait, kPause, kScreenshot, kPlatform };
        Kind kind = Kind::kTapObject;
        int line = 0;
        std::string text;  // the path, the typed text, the picture's name or the platform's word
        double x = 0, y = 0;
        PlayKey key = PlayKey::kReturn;
        int frames = kDefaultWaitFrames;
        bool gone = false;      // a wait for the object (or the keyboard) to be away
        bool keyboard = false;  // a wait on the keyboard instead of an object
        bool tapping = false;   // a wait that taps x,y every kWaitTapFrames frames meanwhile
        std::vector<PlayRect> masks;
    };

    inline constexpr const char kPlatformRunVariable[] = "MORVA_PLAY_PLATFORM_RUN";

    // The words a platform step may say (a second client's account and password: letters,
    // digits, '_', '.' and '-', as the platform takes them; a room number: six digits).
    bool IsPlatformWord(const std::string& text);
    // The step's words as a log line shows them: no password.
    std::string ShownPlatformWord(const std::string& text);
    // The platform's control file in its run folder: a word appended in one write (so a
    // platform taking the file meanwhile reads whole lines), and whether every word appended
    // has been taken (neither the file nor the platform's taken copy is left).
    bool AppendPlatformWord(const std::string& runFolder, const std::string& word, std::string* why);
    bool PlatformWordsTaken(const std::string& runFolder);

    // False with "line N: ..." in error when the text is not a play script.
    bool ParsePlayScript(const std::string& text, std::vector<PlayStep>* steps, std::string* error);

    // What the runner asks of the running client.
    class PlayDriver
    {
    public:
        virtual ~PlayDriver() = default;
        // The screen's size in pixels.
        virtual void ScreenSize(double* width, double* height) = 0;
        // The screen rectangle of the object at path when it is active; false otherwise.
        virtual bool FindActive(const std::string& path, PlayRect* rect) = 0;
        // One finger at a screen point: down, then up at the same point. False when the down
        // reaches no view of the key window (the tap would go nowhere).
        virtual bool Touch(bool down, double x, double y) = 0;
        // Whether a text input has the keyboard.
        virtual bool HasKeyboard() = 0;
        virtual void TypeText(const std::string& utf8) = 0;
        virtual void PressKey(PlayKey key) = 0;
        // The next frame is to be pictured: a driver that draws only the frames it pictures
        // draws that one.
        virtual void DrawNextFrame() = 0;
        // The frame last shown as name.png (and its masks) in the pictures folder.
        virtual bool WritePicture(const std::string& name, const std::vector<PlayRect>& masks, std::string* why) = 0;
        // A word for the local platform, and whether it has taken every word said.
        virtual bool SayToPlatform(const std::string& word, std::string* why) = 0;
        virtual bool PlatformTookWords() = 0;
        // The run is over: the client ends with this exit code.
        virtual void Finish(int exitCode) = 0;
    };

    // The driver over the running client (PlayScriptEngine.cpp): objects found by path among
    // the active ones, an overlay canvas's world taken as the screen's pixels and a camera's
    // canvas projected through its camera; taps into the key window's views; pictures of
    // the frames presented on the main screen from its making on; platform words to the run
    // folder of kPlatformRunVariable. With drawPicturedOnly the engine draws and presents
    // only the frames pictured (nobody watches a headless run), every other frame running
    // whole but for its drawing.
    std::unique_ptr<PlayDriver> MakeEnginePlayDriver(const std::string& picturesFolder, bool drawPicturedOnly = false);

    class PlayRunner
    {
    public:
        PlayRunner(std::vector<PlayStep> steps, PlayDriver& driver) : m_Steps(std::move(steps)), m_Driver(driver) {}

        // After each frame the client shows.
        void OnFrame();
        bool Finished() const { return m_Finished; }
        int ExitCode() const { return m_ExitCode; }
        // The failing step's message ("line N: ..."), or "".
        const std::string& Failure() const { return m_Failure; }

    private:
        // False while the step waits for a later frame.
        bool RunStep(const PlayStep& step);
        void Fail(const PlayStep& step, const std::string& why);
        void End(int exitCode);

        std::vector<PlayStep> m_Steps;
        PlayDriver& m_Driver;
        size_t m_Next = 0;
        int m_Phase = 0;   // within the current step: 0 not begun
        int m_Waited = 0;  // frames the current step has waited
        double m_TouchX = 0, m_TouchY = 0;
        bool m_Finished = false;
        int m_ExitCode = 0;
        std::string m_Failure;
    };
}

// The client's side (PlayScriptEngine.cpp): reads and parses the script, paces the host's
// virtual clock at the frame rate's step (1/30 s a frame at 30 frames a second, never ahead
// of the real clock), and runs the steps after every frame on the engine, its pictures
// going to picturesFolder (made when missing; "" for the current folder). False with the
// reason when the script cannot be read or parsed, or the folder made. drawPicturedOnly: see
// MakeEnginePlayDriver (the shell asks it when there is no window to show the frames in).
bool StartPlayScript(const char* scriptPath, const char* picturesFolder, std::string* reason, bool drawPicturedOnly = false);
// The run's exit code once the application has ended: 0, or kPlayStepFailed (also when the
// application ended before the last step).
int StopPlayScript();

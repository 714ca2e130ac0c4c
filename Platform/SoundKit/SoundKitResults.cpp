// The kit's result texts: one per code 0..95. Codes the kit does not answer today keep a
// text of their own so that every code in range reads as something.
#include "Platform/SoundKit/SoundKit.h"

namespace soundkit
{
namespace
{
    // A text's place in the list is its code: ErrorString indexes the array directly, and the
    // numbers at the line ends are only notes that the compiler does not read. Putting a text in
    // at place 40 would move "Not enough memory." from 43 to 44 and shift each later one with it,
    // so a new code belongs at the end and a retired one keeps its place. The commas matter too,
    // since C++ joins neighbouring string literals: without the comma after text 5, texts 5 and 6
    // would become one and code 6 would answer with the text of 7.
    const char* const kResultTexts[] = {
        "No errors.",                                                                  // 0
        "The call does not apply to this kind of object.",                             // 1
        "The sound is already being played by the requested channel.",                 // 2
        "The operation is not allowed on a sound that is still opening.",              // 3
        "The DSP connection would make a loop in the graph.",                          // 4
        "The DSP unit is not connected where the call expects it.",                    // 5
        "The DSP unit has an unexpected number of inputs.",                            // 6
        "The DSP unit's type is not one the kit knows.",                               // 7
        "The DSP unit is already attached elsewhere.",                                 // 8
        "The DSP parameter index is out of range.",                                    // 9
        "No free channel is left for the sound to play on.",                           // 10
        "The channel was reused by another sound.",                                    // 11
        "The channel group cannot hold any more channels.",                            // 12
        "The recording driver could not be opened.",                                   // 13
        "The recording driver is already recording.",                                  // 14
        "The recording driver is not recording.",                                      // 15
        "The recording driver list changed while it was being read.",                  // 16
        "The recording buffer is too small for the requested length.",                 // 17
        "The sound is a stream and cannot be used this way.",                          // 18
        "The file could not be read or written.",                                      // 19
        "The file position could not be moved.",                                       // 20
        "The medium holding the file went away.",                                      // 21
        "The end of the file was reached before the read was complete.",              // 22
        "The file was not found.",                                                     // 23
        "The file hooks answered with a value the kit cannot use.",                    // 24
        "The sound data is in a format the kit does not open.",                        // 25
        "The sound data is damaged.",                                                  // 26
        "The codec for this sound is not available.",                                  // 27
        "The codec could not decode the data.",                                        // 28
        "The sound's sub-sound layout is not supported.",                              // 29
        "The sound's channel count is above the software format's input limit.",       // 30
        "The sound's sample rate is out of range.",                                    // 31
        "The sound bank is not in a supported version.",                               // 32
        "The sound kit reached a state it should never reach.",                        // 33
        "A value would overflow the kit's internal range.",                            // 34
        "A floating-point argument is not a finite number.",                           // 35
        "The object handle is not valid: the object was released or never existed.",  // 36
        "An argument is out of range or not allowed here.",                            // 37
        "The call can only be made before the system is initialised.",                 // 38
        "A time unit was given that this call does not take.",                         // 39
        "A position past the end of the sound was given.",                             // 40
        "A speaker was named that the speaker mode does not have.",                    // 41
        "A sync point was not found.",                                                 // 42
        "Not enough memory.",                                                          // 43
        "The memory hooks cannot be changed now.",                                     // 44
        "The memory hooks returned memory that is not aligned well enough.",           // 45
        "The pool given to the memory hooks is too small.",                            // 46
        "The operation needs a 3D sound.",                                             // 47
        "The operation needs a 2D sound.",                                             // 48
        "The 3D listener index is out of range.",                                      // 49
        "The 3D settings hold a value the kit cannot use.",                            // 50
        "The reverb instance is not available.",                                       // 51
        "The reverb properties are out of range.",                                     // 52
        "The reverb cannot be changed while it is in use.",                            // 53
        "The sound is not ready yet.",                                                 // 54
        "The stream's buffer ran dry.",                                                // 55
        "The stream buffer size is out of range.",                                     // 56
        "The stream could not be restarted from its beginning.",                       // 57
        "The stream's read callback failed.",                                          // 58
        "The stream's position callback failed.",                                      // 59
        "The output could not be created.",                                            // 60
        "The output driver call failed.",                                              // 61
        "The output device could not be started.",                                     // 62
        "The output does not take this sample format.",                                // 63
        "The output does not take this speaker mode.",                                 // 64
        "The output does not take this sample rate.",                                  // 65
        "The output's buffer size is out of range.",                                   // 66
        "The output device was lost.",                                                 // 67
        "The output type cannot be changed now.",                                      // 68
        "The WAV file could not be written.",                                          // 69
        "The memory sink is full.",                                                    // 70
        "The driver index is out of range.",                                           // 71
        "The driver list is empty.",                                                   // 72
        "The plug-in could not be loaded.",                                            // 73
        "The plug-in is missing a required entry point.",                              // 74
        "The plug-in's version does not match the kit.",                               // 75
        "The plug-in's resource is missing.",                                          // 76
        "The callback answered an error.",                                             // 77
        "The callback was called from inside itself.",                                 // 78
        "The mixer thread could not be started.",                                      // 79
        "The operation is not supported by this build of the sound kit.",              // 80
        "The system has not been initialised yet.",                                    // 81
        "The system is already closed.",                                               // 82
        "Too many systems exist at once.",                                             // 83
        "The sound is locked and cannot be changed now.",                              // 84
        "The sound is not locked.",                                                    // 85
        "The locked range does not match the unlock call.",                            // 86
        "The channel group cannot be its own parent or the parent of an ancestor.",    // 87
        "The master channel group cannot be released or moved.",                       // 88
        "The channel group's name is too long.",                                       // 89
        "The priority is out of range.",                                               // 90
        "The delay type is out of range.",                                             // 91
        "The block length is out of range.",                                           // 92
        "The virtual clock is not in use.",                                            // 93
        "Only the deterministic output renders blocks on request.",                    // 94
        "The version of the kit does not match what the caller was built with.",      // 95
    };
    // The array takes its length from its initialiser, so this division gives the true number of
    // texts: 96 pointers of 8 bytes make 768, and 768 / 8 is 96. ErrorString checks against
    // kResultTextCount and not against the array, so a table one text short would let code 95 read
    // past its end; the build stops here instead. Only the count is compared. Two texts in swapped
    // places still pass, and so does a lost comma made up for by an extra text, so the order has
    // to be checked by eye.
    static_assert(sizeof(kResultTexts) / sizeof(kResultTexts[0]) == kResultTextCount, "one text per code 0..95");
}  // namespace

// Turns a result code into English by a plain table lookup. The pointer returned is never null and
// points to a string literal, so it stays good for the whole run, and the caller must neither free
// it nor write through it. Nothing is locked, allocated or changed, so the call works before a
// system exists, after one is closed and when memory has run out, and several threads may make it
// at once.
const char* ErrorString(int result)
{
    // The parameter is a plain int, so any number can arrive, and both ends need the test before
    // the array is touched: -1 would read ahead of the first text and 96 behind the last. With 96
    // texts, 0 and 95 are the outermost codes that pass. A code outside gets a text that is not in
    // the table, so "Unknown error." in a log means that the number itself was out of range.
    if (result < 0 || result >= kResultTextCount)
        return "Unknown error.";
    // Here result is between 0 and 95 and serves as the index with no offset: 23 gives "The file
    // was not found." and 81 gives "The system has not been initialised yet.". Code 0 also has a
    // text, "No errors.", so getting a text back is no sign of failure; a caller has to test the
    // code itself.
    return kResultTexts[result];
}
}  // namespace soundkit

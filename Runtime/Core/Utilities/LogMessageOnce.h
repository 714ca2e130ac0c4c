#pragma once
// Messages that should appear once: LogMessageOnce logs a (message, mode, instance ID)
// combination the first time it is seen. The remembered set is the registered static
// "LogMessages" (label Utility): created by the registrar's initialisation, destroyed with
// its keys by the clean-up; before and after that every call logs.

// Logs through LogMessage (no file, line 0) unless the same key was logged before.
void LogMessageOnce(const char* message, int mode, int instanceID = 0);
// Forgets every key; the scene loader calls it after a scene load, so each message shows
// again at most once per loaded scene.
void ClearLogMessageOnce();

#pragma once
// [SECTION] The object model for programs that are not the player: test executables and
// tools (the data-folder builder). StartObjectModel brings up what the player's start-up
// without graphics has, in its order: the file system, the read thread and the persistent
// manager, then the class list numbered, the renamed fields, the message handler and the
// class hooks (initialise and post-initialise). The player itself starts through its own
// life cycle, which interleaves these steps with the modules and its managers.

// Once per process: a second call does nothing.
void StartObjectModel();
// In reverse, once every object made is gone: class clean-up hooks, message handler,
// persistent manager (which stops the read thread), file system. Nothing before a start.
void StopObjectModel();

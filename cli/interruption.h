// Stopping a batch when asked to: SIGINT, SIGTERM, SIGHUP, or SIGPIPE from
// an output whose reader has gone (on Windows Ctrl-C and Ctrl-Break).
// While conversions run, such a signal only marks the batch as stopped, so
// that no new trace starts and those in flight discard their output; the
// process then ends by the same signal, once it has said how far it got.
// At any other time the signal acts as it would by default.
#pragma once

namespace interruption {

// From here a stop signal marks the batch as stopped. Signals that the
// process was started with ignored (as under nohup) stay ignored.
void BeginConversions();

// True once a stop signal arrived since BeginConversions. Any thread.
bool Requested();

// From here a stop signal acts as by default again. Returns the signal
// that arrived while conversions ran, or 0.
int EndConversions();

// Ends the process by signal, as its default action does (the shell sees
// 128 + signal; on Windows the exit status of a program ended by Ctrl-C).
[[noreturn]] void EndBySignal(int signal);

// The signal's name, as "SIGINT".
const char* SignalName(int signal);

// For the platform's handlers: true when the signal was taken as a stop
// (or one was already), false when it is to act as by default.
bool TakeAsStop(int signal);

// Windows only (platform_windows.cpp): what the console handler does with a
// console event (CTRL_C_EVENT, ...): true when it took it as a stop, false
// when it passes it on to the next handler (by default the end of the
// process). Open to the tests, since not every console can be made to send
// every event.
bool TakeConsoleEvent(unsigned long event);

}  // namespace interruption

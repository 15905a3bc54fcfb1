#pragma once
// The signals that ask the program to end (SIGHUP, SIGINT, SIGTERM) become a request the frame
// loop reads, so the program leaves as it does when the window is closed: the open picture is
// saved and every save reaches the disk before the process ends.
namespace pg::quitsignals {

// Installs the handler for SIGHUP, SIGINT and SIGTERM (again after a library replaced it).
void Install();
// Whether `signal` is one of them.
bool IsQuitSignal(int signal);
// Records a request to end; safe inside a signal handler.
void Request(int signal);
// The signal that asked to end, or 0.
int Requested();

} // namespace pg::quitsignals

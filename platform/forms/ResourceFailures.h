#pragma once

// What a program does when the system refuses it memory, a thread or a file
// descriptor. The libraries beneath the layer take such a refusal badly: Qt
// waits for good on a thread it could not start (a paint for the pool thread
// that was to draw half of it, a bus connection for the thread that was to
// open it), GLib stops the process with a trap when it cannot make the pipe
// of an event loop, and an allocation that fails in Qt's code throws through
// code that cannot handle it. Every such case ends the program instead, with
// one line on stderr that names the program and what it lacked, and a failure
// status.
namespace Platform {

// Installs the handlers that turn those failures into that one line, and
// ends the program so at once when it has fewer than MinFreeDescriptors
// descriptors left to open. Called first thing at start, before Qt opens the
// display, so that a failure while it does is reported too.
void ReportResourceFailures();

// The descriptors a program must be free to open. With a session bus each
// program opens 8 at most besides the standard three (its display
// connection, its bus, the event loops of its threads, the files it reads on
// the way), and a desktop's input methods and accessibility bus open a few
// more; with one fewer than it needs, a program hangs or shows no fonts.
inline constexpr int MinFreeDescriptors = 12;

// Starts the threads that Qt's painting and image conversion hand their work
// to, and keeps them for the rest of the run, with stacks of the size that
// work takes: a paint then never waits for a thread to be started, however
// short of memory or descriptors the system has become since. A thread that
// cannot be started ends the program at once, as above.
void StartPaintThreads();

// The most threads StartPaintThreads starts. Qt splits large fills and
// conversions into bands; at a form's size two threads do them in well under
// a millisecond, and each more takes a descriptor for its event loop and a
// stack of its own.
inline constexpr int MaxPaintThreads = 2;
// The stack each of those threads gets, far more than the bands of Qt's
// raster engine take.
inline constexpr int PaintThreadStackSize = 512 * 1024;

// Ends the program with the line that says it ran out of memory.
[[noreturn]] void ExitOutOfMemory();

} // namespace Platform

#pragma once
// The record of one walk: its seed, its length and every step as it happens. Each step is
// printed to the standard error before it is carried out, so the log of a walk that dies
// (a sanitizer report, a signal, a hang) still holds the steps that led there; a failure
// prints the seed, the step and the whole walk once more, with the command that repeats it.
//
//   Record::begin(seed, steps);
//   Record::step(QStringLiteral("click \"Контроль\" in \"ВЫБОР ЛПУ\""));
//   if (!problem.isEmpty())
//       Record::fail(problem); // does not return
//
// The watchdog (startWatchdog) ends the walk as hung when the GUI thread takes no event for
// longer than the limit; beat() is called by a timer of the GUI thread.

#include <QString>
#include <cstdint>

namespace explore {

class Record
{
public:
    static void begin(std::uint64_t seed, int steps);
    // The next step: numbered, printed and kept.
    static void step(const QString& what);
    // A line of the log that is no step (the stand-ins chosen, the end of the walk).
    static void note(const QString& line);
    static int stepNumber();
    // Prints the failure with the walk and ends the process with exit code 1.
    [[noreturn]] static void fail(const QString& why);
    // The same, ended by an abort, so that a sanitizer build prints where the program stands
    // (the loops it runs).
    [[noreturn]] static void failWithStack(const QString& why);
    // The summary of a failure, written without taking locks (a death callback, a watchdog);
    // safe to call once from any thread.
    static void printSummary(const char* why);
};

// Called by the GUI thread whenever it takes an event; the watchdog measures from here.
void beat();
// Starts the watchdog thread: once the GUI thread has not beaten for `limitMs`, the walk is
// reported hung and the GUI thread is sent SIGABRT, so that its stack is printed.
void startWatchdog(int limitMs);
// Stops watching (the event loop has ended on purpose).
void stopWatchdog();

// Installs what reports a death of the process with the walk: the sanitizers' death callback
// in a sanitizer build, else handlers of the fatal signals.
void installDeathReport();

} // namespace explore

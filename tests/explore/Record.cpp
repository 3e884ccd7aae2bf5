#include "Record.h"

#include <QByteArray>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <pthread.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define EXPLORE_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define EXPLORE_SANITIZED 1
#endif

#ifdef EXPLORE_SANITIZED
#include <sanitizer/common_interface_defs.h>

// What the walk needs of the sanitizers when it is started by hand, without their variables:
// the first report ends it, an abort is reported with its stack, and a leak that lies wholly
// in a library is left to the repository's list. The variables still override these.
extern "C" const char* __asan_default_options()
{
    return "handle_abort=1:detect_leaks=1:detect_stack_use_after_return=0";
}
extern "C" const char* __ubsan_default_options()
{
    return "halt_on_error=1:print_stacktrace=1";
}
extern "C" const char* __lsan_default_options()
{
    return "suppressions=" KELVARO_SOURCE_DIR "/tests/explore/lsan.supp:print_suppressions=0";
}
#endif

namespace explore {

namespace {

// The leak check at exit may report after the globals are gone: the walk it prints outlives them.
std::mutex& g_mutex = *new std::mutex;
std::vector<std::string>& g_walk = *new std::vector<std::string>; // "<number>: <what>"
std::uint64_t g_seed = 0;
int g_steps = 0;
std::atomic<int> g_step{0};
std::atomic<bool> g_summarised{false};

std::atomic<long long> g_lastBeat{0};
std::atomic<bool> g_watching{false};
pthread_t g_gui;

void writeOut(const std::string& text)
{
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(STDERR_FILENO, p, left);
        if (n <= 0)
            return;
        p += n;
        left -= std::size_t(n);
    }
}

std::string head()
{
    return "explore: seed " + std::to_string(g_seed);
}

std::string repeatCommand()
{
    return "explore --seed " + std::to_string(g_seed) + " --steps " + std::to_string(g_steps);
}

long long nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

#ifndef EXPLORE_SANITIZED
void fatalSignal(int sig)
{
    const std::string why = "signal " + std::to_string(sig);
    Record::printSummary(why.c_str());
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}
#endif

} // namespace

void Record::begin(std::uint64_t seed, int steps)
{
    {
        const std::lock_guard<std::mutex> lock(g_mutex);
        g_seed = seed;
        g_steps = steps;
        g_walk.clear();
    }
    g_step = 0;
    writeOut(head() + ": a walk of " + std::to_string(steps) + " steps (" + repeatCommand() + ")\n");
}

void Record::step(const QString& what)
{
    const int number = ++g_step;
    const std::string line = std::to_string(number) + ": " + what.toStdString();
    {
        const std::lock_guard<std::mutex> lock(g_mutex);
        g_walk.push_back(line);
    }
    std::fflush(stderr); // Qt's own lines before ours
    writeOut(head() + " step " + line + "\n");
}

void Record::note(const QString& line)
{
    std::fflush(stderr);
    writeOut(head() + ": " + line.toStdString() + "\n");
}

void Record::failWithStack(const QString& why)
{
    printSummary(why.toStdString().c_str());
    std::abort();
}

int Record::stepNumber()
{
    return g_step;
}

void Record::fail(const QString& why)
{
    printSummary(why.toStdString().c_str());
    std::_Exit(1);
}

void Record::printSummary(const char* why)
{
    if (g_summarised.exchange(true))
        return;
    std::fflush(stderr);
    // The GUI thread may hold the lock for a moment while it records a step; a dead one may
    // hold it for ever, and then the steps printed as they came must do.
    std::unique_lock<std::mutex> lock(g_mutex, std::defer_lock);
    for (int i = 0; i < 50 && !lock.try_lock(); ++i)
        ::usleep(10000);
    std::string out = "\n" + head() + ": FAILED at step " + std::to_string(g_step) + ": " + why + "\n";
    if (lock.owns_lock()) {
        out += head() + ": the walk so far:\n";
        for (const std::string& s : g_walk)
            out += "  " + s + "\n";
    }
    out += head() + ": repeat it with: " + repeatCommand() + "\n";
    writeOut(out);
}

void beat()
{
    g_lastBeat = nowMs();
}

void startWatchdog(int limitMs)
{
    g_gui = pthread_self();
    beat();
    g_watching = true;
    std::thread([limitMs] {
        while (g_watching) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            if (!g_watching || nowMs() - g_lastBeat < limitMs)
                continue;
            const std::string why =
                "hang: the program took no event for " + std::to_string(limitMs / 1000) + " s";
            Record::printSummary(why.c_str());
            pthread_kill(g_gui, SIGABRT); // its stack, where the sanitizer prints one
            std::this_thread::sleep_for(std::chrono::seconds(20));
            std::_Exit(3);
        }
    }).detach();
}

void stopWatchdog()
{
    g_watching = false;
}

void installDeathReport()
{
#ifdef EXPLORE_SANITIZED
    __sanitizer_set_death_callback([] { Record::printSummary("a sanitizer report (above)"); });
#else
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        std::signal(sig, fatalSignal);
#endif
}

} // namespace explore

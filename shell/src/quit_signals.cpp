/*
 * Turns SIGTERM, SIGINT and SIGHUP into a call of the quit callback on the Qt event loop. The
 * handler only writes the signal number as one byte to a nonblocking socket pair, and a socket
 * notifier on the read end wakes the loop, drains the bytes and runs the callback. Only the object
 * that created the pair installs the handlers.
 */
#include "shell/quit_signals.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>

#include <QSocketNotifier>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
// The write end, read by the signal handler: only async-signal-safe calls there.
volatile sig_atomic_t g_nWriteFd = -1;
int g_fds[2] = {-1, -1};

void OnQuitSignal(int nSignal) {
    const int fd = g_nWriteFd;
    if (fd < 0) return;
    const char byte = static_cast<char>(nSignal);
    // A full pipe already holds a wake-up: losing this byte loses nothing.
    [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
}

}  // namespace

CQuitSignals::CQuitSignals(std::function<void()> onQuit, QObject* parent)
    : QObject(parent), m_fnQuit(std::move(onQuit)) {
    // A second object built while another holds the pair installs nothing and connects nothing, so
    // its callback is never run.
    if (g_nWriteFd >= 0) return;  // one at a time
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_fds) != 0) return;
    g_nWriteFd = g_fds[1];
    struct sigaction action {};
    action.sa_handler = &OnQuitSignal;
    sigemptyset(&action.sa_mask);
    // With SA_RESTART, a system call interrupted by one of these signals resumes instead of
    // failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (int nSignal : kSignals) sigaction(nSignal, &action, nullptr);
    m_pNotifier = new QSocketNotifier(g_fds[0], QSocketNotifier::Read, this);
    connect(m_pNotifier, &QSocketNotifier::activated, this, &CQuitSignals::OnSignal);
}

CQuitSignals::~CQuitSignals() {
    if (m_pNotifier == nullptr) return;
    // The handlers go back to default and the write end is cleared before the pair is closed, so a
    // late signal never writes to a closed descriptor.
    for (int nSignal : kSignals) std::signal(nSignal, SIG_DFL);
    g_nWriteFd = -1;
    delete m_pNotifier;
    ::close(g_fds[0]);
    ::close(g_fds[1]);
    g_fds[0] = g_fds[1] = -1;
}

void CQuitSignals::OnSignal() {
    char bytes[16];
    // The read end is nonblocking, so the loop ends once the pipe is empty; several signals queued
    // together give one callback.
    while (::read(g_fds[0], bytes, sizeof bytes) > 0) {
    }
    if (m_fnQuit) m_fnQuit();
}

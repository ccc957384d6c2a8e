#include "nesting/tool/CtrlCTerminator.h"

#include "nesting/collision/util/FatalError.h"
#include "nesting/collision/util/Log.h"

#include <csignal>
#include <cstring>
#include <mutex>
#include <pthread.h>
#include <thread>

namespace pellwick::tool {

namespace {
std::mutex s_ctrlCMutex;
bool s_ctrlCInstalled = false;
} // namespace

CtrlCTerminator::CtrlCTerminator()
    : m_interrupted(std::make_shared<std::atomic<bool>>(false))
{
    std::lock_guard<std::mutex> lock(s_ctrlCMutex);
    if (s_ctrlCInstalled)
        quorrin::util::fatal("Error setting Ctrl-C handler: MultipleHandlers");
    // Interrupts are taken by sigwait on a thread of their own, so the
    // handling may log and allocate; every thread started later inherits
    // the blocked mask.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    if (const int error = pthread_sigmask(SIG_BLOCK, &set, nullptr))
        quorrin::util::fatal(std::string("Error setting Ctrl-C handler: ") + std::strerror(error));
    std::thread([flag = m_interrupted, set] {
        for (;;) {
            int signal = 0;
            if (sigwait(&set, &signal) != 0)
                continue;
            quorrin::util::log::warning("pellwick::util::ctrlc_terminator", " terminating...");
            flag->exchange(true);
        }
    }).detach();
    s_ctrlCInstalled = true;
}

void CtrlCTerminator::new_timeout(std::chrono::nanoseconds duration)
{
    m_interrupted->exchange(false);
    m_timeout = quorrin::util::clock::now() + duration;
}

bool CtrlCTerminator::kill() const { return pastDeadline(m_timeout) || m_interrupted->load(); }

} // namespace pellwick::tool

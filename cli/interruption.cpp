#include "interruption.h"

#include <atomic>

#include "platform.h"

namespace interruption {

namespace {

// One variable, so that a signal is either taken as a stop or acted on by
// default, never lost in between: kNotConverting, kConverting, or the
// signal that stopped the conversions.
constexpr int kNotConverting = -1;
constexpr int kConverting = 0;
std::atomic<int> state{kNotConverting};
static_assert(std::atomic<int>::is_always_lock_free, "read and written in signal handlers");

}  // namespace

bool TakeAsStop(int signal) {
    int expected = kConverting;
    return state.compare_exchange_strong(expected, signal) || expected > 0;
}

void BeginConversions() {
    static const bool installed = (platform::InstallStopHandlers(), true);
    (void)installed;
    int expected = kNotConverting;
    state.compare_exchange_strong(expected, kConverting);
}

bool Requested() { return state.load() > 0; }

int EndConversions() {
    const int previous = state.exchange(kNotConverting);
    return previous > 0 ? previous : 0;
}

void EndBySignal(int signal) { platform::EndBySignal(signal); }

const char* SignalName(int signal) { return platform::SignalName(signal); }

}  // namespace interruption

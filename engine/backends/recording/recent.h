// What a recording backend remembers of a long run: its latest calls, in order. A test looks at
// the calls of a few screens, while hours of monkey play must not pile up: once twice the window
// is held the older half goes, in bulk, so a call costs the same however long the run.
#pragma once

#include <cstddef>
#include <vector>

namespace engine {

// At least this many of the latest calls are kept unless a backend is told otherwise (the
// headless runner, which reads none of them, keeps a few).
inline constexpr std::size_t kRecentCalls = 4096;

template <class T>
void keepRecent(std::vector<T>& calls, std::size_t window = kRecentCalls) {
    if (calls.size() >= 2 * window)
        calls.erase(calls.begin(), calls.begin() + static_cast<long>(calls.size() - window));
}

}  // namespace engine

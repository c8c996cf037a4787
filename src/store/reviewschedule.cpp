#include "store/reviewschedule.h"

#include <algorithm>

namespace orv {

void applyRun(ReviewState& state, const QDateTime& time, int wrongClicks, double score) {
    // Days are the user's calendar days: a run late in the evening counts for that day.
    applyRunOn(state, time.toLocalTime().date(), time, wrongClicks, score);
}

void applyRunOn(ReviewState& state, const QDate& day, const QDateTime& time, int wrongClicks,
                double score) {
    if (wrongClicks > 0) {
        state.step = 1;
        state.next = day.addDays(ReviewIntervalDays[0]);
    } else if (state.dueOn(day)) {
        state.step = std::min(state.step + 1, int(ReviewIntervalDays.size()));
        state.next = day.addDays(ReviewIntervalDays[size_t(state.step - 1)]);
    }
    state.lastRun = time;
    state.lastScore = score;
    ++state.runs;
}

} // namespace orv

#pragma once
// When an object's test is due again: a Leitner schedule of six steps (1, 3, 7, 14, 30 and 60
// days). An object starts on the first step, due at once. A run with every answer right the
// first time moves it one step up (at most to the last) when it was due; a run with a wrong
// click puts it back on the first step. A run before the object is due moves it no higher:
// passing one test five times in a row must not put it off for two months.

#include <QDate>
#include <QDateTime>
#include <array>

namespace orv {

inline constexpr std::array<int, 6> ReviewIntervalDays = {1, 3, 7, 14, 30, 60};

struct ReviewState {
    int step = 1;      // 1 .. 6
    QDate next;        // the day the object is due; not valid: never tested, due now
    QDateTime lastRun; // not valid: never tested
    double lastScore = 0;
    int runs = 0;

    bool tested() const { return runs > 0; }
    // Due on the given day (the local calendar day).
    bool dueOn(const QDate& day) const { return !next.isValid() || next <= day; }
};

// The state after one more run at the given time, in its order.
void applyRun(ReviewState& state, const QDateTime& time, int wrongClicks, double score);
// The same with the run's local calendar day known already.
void applyRunOn(ReviewState& state, const QDate& day, const QDateTime& time, int wrongClicks,
                double score);

} // namespace orv

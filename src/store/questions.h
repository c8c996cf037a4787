#pragma once
// The test questions of an object: the rows of Questions, each with two wordings that the
// test asks in turn.

#include "store/dataset.h"

#include <QString>
#include <array>

namespace orv {

// The columns of one wording: 0 the first (_F), 1 the second (_S).
struct WordingColumns {
    QString question;
    std::array<QString, 4> answers;
    QString correctAnswer;
};
const WordingColumns& wordingColumns(int wording);

// The questions of one object in the order of their numbers.
Query questionsOf(const QString& objectId);

// The smallest positive number that no row of the open questions uses: a gap left by a
// deleted question is filled first.
qint64 smallestUnusedQuestionNumber(DataSet& questions);

} // namespace orv

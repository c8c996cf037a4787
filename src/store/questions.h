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

// The number of the right answer as stored: 1 to 4, or 0 when it names none of the four
// (empty, not a number, outside 1 to 4).
int rightAnswerNumber(const QString& stored);
// A question text that asks something: not empty, not only spaces.
bool hasQuestionText(const QString& question);
// A wording the test can ask: it has a question text and its right answer is one of the
// four, so that it can be answered right.
bool wordingAskable(const QString& question, const QString& rightAnswer);

// The questions of one object in the order of their numbers.
Query questionsOf(const QString& objectId);

// The smallest positive number that no row of the open questions uses: a gap left by a
// deleted question is filled first.
qint64 smallestUnusedQuestionNumber(DataSet& questions);

} // namespace orv

/*
 * Builds the query for an object's questions from the column names of both wordings, and judges
 * stored texts: whether a wording can be asked, which answer is right and which question number is
 * free.
 */
#include "store/questions.h"

#include "store/objects.h"

namespace orv {

namespace {
WordingColumns wording(const QString& suffix) {
    WordingColumns w;
    w.question = QStringLiteral("Question") + suffix;
    for (int k = 0; k < 4; ++k)
        w.answers[size_t(k)] = QStringLiteral("Answer%1").arg(k + 1) + suffix;
    w.correctAnswer = QStringLiteral("NumberOfTheCorrectAnswer") + suffix;
    return w;
}
} // namespace

const WordingColumns& wordingColumns(int w) {
    // Both sets are built once, on the first call, and the returned references stay valid until
    // the program ends.
    static const std::array<WordingColumns, 2> columns = {wording(QStringLiteral("_F")),
                                                          wording(QStringLiteral("_S"))};
    return columns[w == 0 ? 0 : 1];
}

int rightAnswerNumber(const QString& stored) {
    bool isNumber = false;
    // " 3 " gives 3; "5", "2.5" and an empty text give 0.
    const qint64 n = stored.trimmed().toLongLong(&isNumber);
    return isNumber && n >= 1 && n <= 4 ? int(n) : 0;
}

bool hasQuestionText(const QString& question) {
    return !question.trimmed().isEmpty();
}

bool wordingAskable(const QString& question, const QString& rightAnswer) {
    return hasQuestionText(question) && rightAnswerNumber(rightAnswer) != 0;
}

Query questionsOf(const QString& objectId) {
    QStringList columns{col::ObjectID, col::NumberOfTheQuestion};
    for (int w = 0; w < 2; ++w) {
        const WordingColumns& c = wordingColumns(w);
        columns << c.question;
        for (const QString& a : c.answers)
            columns << a;
        columns << c.correctAnswer;
    }
    return Query{tables::Questions, columns, col::ObjectID, objectId, col::NumberOfTheQuestion};
}

qint64 smallestUnusedQuestionNumber(DataSet& questions) {
    qint64 n = 1;
    // Rows numbered 1, 2 and 4 give 3; with no rows the answer is 1.
    while (questions.find(col::NumberOfTheQuestion, QString::number(n)) >= 0)
        ++n;
    return n;
}

} // namespace orv

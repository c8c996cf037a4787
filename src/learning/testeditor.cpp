/*
 * Edits the questions of the current object through controls bound to table columns, so no code
 * here copies texts between screen and store. m_questionSource stands between m_questions and the
 * controls and calls back into the dialog: startNewQuestion fills a freshly inserted row, and
 * mayStoreQuestion decides whether an edited row may be written. Where m_questions is opened or
 * closed directly, a dataChanged() on the source follows to tell it. Wordings are numbered 0 and
 * 1, for columns and pages alike.
 */
#include "learning/testeditor.h"

#include "session/programstate.h"
#include "store/layout.h"
#include "store/objects.h"
#include "store/questions.h"
#include "widgets/desktop.h"
#include "widgets/guard.h"
#include "widgets/windowhelpers.h"

namespace orv {

TestEditorDialog* testEditorDialog = nullptr;

namespace {
QLabel* label(const QString& caption, QWidget* parent, const QRect& place,
              Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
    auto* l = new QLabel(caption, parent);
    l->setFont(boldFont(l->font(), 19));
    l->setGeometry(place);
    l->setAlignment(align);
    return l;
}

BoundLineEdit* numberField(RecordSource* source, const QString& field, QWidget* parent,
                           const QRect& place) {
    auto* e = new BoundLineEdit(source, field, parent);
    e->setIntegerField(true);
    e->setFont(boldFont(e->font(), 13));
    e->setGeometry(place);
    return e;
}

QString rightAnswerMessage(const QString& wording) {
    return QStringLiteral("«%1»: номер верного ответа\nдолжен быть числом от 1 до 4.").arg(wording);
}

QString noQuestionMessage(const QStringList& wordings) {
    return QStringLiteral("Нет текста вопроса: «%1».\nТест не задаёт формулировку без вопроса.")
        .arg(wordings.join(QStringLiteral("», «")));
}
} // namespace

TestEditorDialog::TestEditorDialog(QWidget* parent) : DialogBase(parent) {
    setWindowTitle(QStringLiteral("Редактор теста"));
    setFixedBorder();
    setFixedSize(649, 500);
    m_questionSource = new RecordSource(m_questionCursor, this);
    m_questionSource->onInserted = [this] { startNewQuestion(); };
    m_questionSource->mayStore = [this] { return mayStoreQuestion(); };

    m_numberLabel = label(QStringLiteral("Номер вопроса:"), this, QRect(10, 5, 182, 26));
    m_numberEdit =
        numberField(m_questionSource, col::NumberOfTheQuestion, this, QRect(196, 5, 64, 26));
    // The number is assigned by startNewQuestion; the user neither types it nor stops at it with
    // Tab.
    m_numberEdit->setFieldReadOnly(true);
    m_numberEdit->setFocusPolicy(Qt::NoFocus);

    m_wordingPages = new QTabWidget(this);
    m_wordingPages->setGeometry(0, 36, 649, 425);
    m_firstWordingPage = makePage(0, QStringLiteral("Вопрос первый"), m_firstRightAnswerEdit);
    m_secondWordingPage = makePage(1, QStringLiteral("Вопрос второй"), m_secondRightAnswerEdit);
    // The tab order must match the wording numbers: mayStoreQuestion uses a wording's number as
    // its page index and takes the tab's text for its messages.
    m_wordingPages->addTab(m_firstWordingPage, QStringLiteral("Вопрос первый"));
    m_wordingPages->addTab(m_secondWordingPage, QStringLiteral("Вопрос второй"));
    m_wordingPages->setCurrentIndex(0);

    m_navigator = new RecordNavigator(m_questionSource, this);
    m_navigator->setGeometry(0, 465, 649, 33);

    whileShown([this] { m_questions.setConnection(connectionString()); },
               [this] {
                   m_questions.close();
                   m_questions.setConnection(QString());
                   m_questionSource->dataChanged();
               });
}

// The same arrangement on both pages, bound to the columns of the page's wording.
QWidget* TestEditorDialog::makePage(int wording, const QString& title,
                                    BoundLineEdit*& rightAnswer) {
    // Made without a parent: addTab in the constructor gives the page to the tab widget, which
    // then owns it.
    auto* page = new QWidget;
    const WordingColumns& c = wordingColumns(wording);
    const int left = 10, right = 322, memoW = 313, memoH = 89;
    label(title, page, QRect(left, 2, 625, 26), Qt::AlignCenter);
    auto memo = [&](int index, const QString& field, const QRect& place) {
        auto* m = new BoundTextEdit(m_questionSource, field, page);
        m->setGeometry(place);
        // Tab moves on to the next control instead of typing a tab character.
        m->setTabChangesFocus(true);
        // Five boxes a page, the question first: answer 4 of the second wording lands at 1 * 5 + 4
        // = 9, the last of the ten.
        m_wordingTexts[size_t(wording * 5 + index)] = m;
    };
    memo(0, c.question, QRect(left, 30, 625, memoH));
    const struct {
        int x, y;
    } answerPlaces[4] = {{left, 146}, {right, 146}, {left, 262}, {right, 262}};
    for (int k = 0; k < 4; ++k) {
        const auto [x, y] = answerPlaces[k];
        label(QStringLiteral("Ответ %1").arg(k + 1), page, QRect(x, y - 24, memoW, 22));
        memo(k + 1, c.answers[size_t(k)], QRect(x, y, memoW, memoH));
    }
    label(QStringLiteral("Номер верного ответа:"), page, QRect(left, 358, 250, 26));
    rightAnswer = numberField(m_questionSource, c.correctAnswer, page, QRect(264, 359, 49, 24));
    return page;
}

void TestEditorDialog::onShown() {
    m_questions.openQuery(questionsOf(State.CurrentObjectID));
    m_questionSource->dataChanged();
}

// A new question belongs to the object, takes the smallest number the object leaves free,
// has 1 as both right answers, and is stored at once; then it waits in edit mode for its
// texts. It is stored in one write, so no row with a provisional number can stay behind.
void TestEditorDialog::startNewQuestion() {
    const qint64 number = smallestUnusedQuestionNumber(m_questions);
    m_questions.setField(col::ObjectID, State.CurrentObjectID);
    m_questions.setField(col::NumberOfTheQuestion, number);
    m_questions.setField(wordingColumns(0).correctAnswer, qint64(1));
    m_questions.setField(wordingColumns(1).correctAnswer, qint64(1));
    // Posted on m_questions itself, not through m_questionSource: the row has no question texts
    // yet, and mayStoreQuestion would warn about both wordings.
    m_questions.post();
    m_questions.edit();
}

bool TestEditorDialog::mayStoreQuestion() {
    for (int w = 0; w < 2; ++w) {
        // A result of 0 means the field holds no number from 1 to 4. The first such wording ends
        // the check, so one message appears at a time.
        if (rightAnswerNumber(m_questions.fieldText(wordingColumns(w).correctAnswer)) != 0)
            continue;
        // The page comes to the front first, since a field on a hidden page could not show the
        // focus.
        m_wordingPages->setCurrentIndex(w);
        (w == 0 ? m_firstRightAnswerEdit : m_secondRightAnswerEdit)->setFocus();
        messageBox(rightAnswerMessage(m_wordingPages->tabText(w)));
        return false;
    }
    // Both wordings are looked at before the warning, so a single message names one or both. The
    // row may be stored either way.
    QStringList withoutQuestion;
    for (int w = 0; w < 2; ++w)
        if (!hasQuestionText(m_questions.fieldText(wordingColumns(w).question)))
            withoutQuestion << m_wordingPages->tabText(w);
    if (!withoutQuestion.isEmpty())
        messageBox(noQuestionMessage(withoutQuestion));
    return true;
}

void TestEditorDialog::reject() {
    bool stored = false;
    // Closing needs both guarded() and post() to report true. stored starts as false, so a post()
    // that throws before the assignment cannot be read as success.
    if (guarded([&] { stored = m_questionSource->post(); }) && stored)
        DialogBase::reject();
}

} // namespace orv

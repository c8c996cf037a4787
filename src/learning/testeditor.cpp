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

BoundLineEdit* numberField(DataSource* source, const QString& field, QWidget* parent,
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
    DataSource1 = new DataSource(m_questionCursor, this);
    DataSource1->AfterInsert = [this] { ADOQuery1AfterInsert(); };
    DataSource1->BeforePost = [this] { return ADOQuery1BeforePost(); };

    Label2 = label(QStringLiteral("Номер вопроса:"), this, QRect(10, 5, 182, 26));
    DBEdit2 = numberField(DataSource1, col::NumberOfTheQuestion, this, QRect(196, 5, 64, 26));
    DBEdit2->setFieldReadOnly(true);
    DBEdit2->setFocusPolicy(Qt::NoFocus);

    PageControl1 = new QTabWidget(this);
    PageControl1->setGeometry(0, 36, 649, 425);
    TabSheet1 = makePage(0, QStringLiteral("Вопрос первый"), DBEdit3);
    TabSheet2 = makePage(1, QStringLiteral("Вопрос второй"), DBEdit1);
    PageControl1->addTab(TabSheet1, QStringLiteral("Вопрос первый"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Вопрос второй"));
    PageControl1->setCurrentIndex(0);

    DBNavigator1 = new RecordNavigator(DataSource1, this);
    DBNavigator1->setGeometry(0, 465, 649, 33);

    whileShown([this] { ADOQuery1.setConnection(connectionString()); },
               [this] {
                   ADOQuery1.close();
                   ADOQuery1.setConnection(QString());
                   DataSource1->dataChanged();
               });
}

// The same arrangement on both pages, bound to the columns of the page's wording.
QWidget* TestEditorDialog::makePage(int wording, const QString& title,
                                    BoundLineEdit*& rightAnswer) {
    auto* page = new QWidget;
    const WordingColumns& c = wordingColumns(wording);
    const int left = 10, right = 322, memoW = 313, memoH = 89;
    label(title, page, QRect(left, 2, 625, 26), Qt::AlignCenter);
    auto memo = [&](int index, const QString& field, const QRect& place) {
        auto* m = new BoundTextEdit(DataSource1, field, page);
        m->setGeometry(place);
        m->setTabChangesFocus(true);
        DBMemos[size_t(wording * 5 + index)] = m;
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
    rightAnswer = numberField(DataSource1, c.correctAnswer, page, QRect(264, 359, 49, 24));
    return page;
}

void TestEditorDialog::FormShow() {
    ADOQuery1.openQuery(questionsOf(State.CurrentObjectID));
    DataSource1->dataChanged();
}

// A new question belongs to the object, takes the smallest number the object leaves free,
// has 1 as both right answers, and is stored at once; then it waits in edit mode for its
// texts. It is stored in one write, so no row with a provisional number can stay behind.
void TestEditorDialog::ADOQuery1AfterInsert() {
    const qint64 number = smallestUnusedQuestionNumber(ADOQuery1);
    ADOQuery1.setField(col::ObjectID, State.CurrentObjectID);
    ADOQuery1.setField(col::NumberOfTheQuestion, number);
    ADOQuery1.setField(wordingColumns(0).correctAnswer, qint64(1));
    ADOQuery1.setField(wordingColumns(1).correctAnswer, qint64(1));
    ADOQuery1.post();
    ADOQuery1.edit();
}

bool TestEditorDialog::ADOQuery1BeforePost() {
    for (int w = 0; w < 2; ++w) {
        if (rightAnswerNumber(ADOQuery1.fieldText(wordingColumns(w).correctAnswer)) != 0)
            continue;
        PageControl1->setCurrentIndex(w);
        (w == 0 ? DBEdit3 : DBEdit1)->setFocus();
        messageBox(rightAnswerMessage(PageControl1->tabText(w)));
        return false;
    }
    QStringList withoutQuestion;
    for (int w = 0; w < 2; ++w)
        if (!hasQuestionText(ADOQuery1.fieldText(wordingColumns(w).question)))
            withoutQuestion << PageControl1->tabText(w);
    if (!withoutQuestion.isEmpty())
        messageBox(noQuestionMessage(withoutQuestion));
    return true;
}

void TestEditorDialog::reject() {
    bool stored = false;
    if (guarded([&] { stored = DataSource1->post(); }) && stored)
        DialogBase::reject();
}

} // namespace orv

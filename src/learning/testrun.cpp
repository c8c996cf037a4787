/*
 * Runs a multiple-choice test over the current object's questions and stores the score. onShown
 * collects the askable questions into m_questionOrder; presentQuestion writes one as an HTML page,
 * with its answers in drawn order, and shows it in a browser that loads from that page's folder.
 * answer() judges a click, and showNext moves along m_questionOrder, which grows after wrong
 * clicks, until nextPresentation finds nothing more. The row on which m_questions stands is shared
 * state: presentQuestion places it and answer() reads it. m_finished turns true when nothing is
 * left to ask or no test was due.
 */
#include "learning/testrun.h"

#include "platform/errors.h"
#include "platform/filewriter.h"
#include "platform/jpeg.h"
#include "platform/paths.h"
#include "session/programstate.h"
#include "store/layout.h"
#include "store/names.h"
#include "store/objects.h"
#include "store/questions.h"
#include "store/results.h"
#include "widgets/desktop.h"
#include "widgets/guard.h"
#include "widgets/windowhelpers.h"

#include <QFileInfo>
#include <QPixmap>
#include <QTextLayout>
#include <algorithm>
#include <limits>

namespace orv {

TestRunDialog* testRunDialog = nullptr;

// ---- the question page ----

TestPageBrowser::TestPageBrowser(QWidget* parent) : QTextBrowser(parent) {
    setOpenLinks(false);
    setOpenExternalLinks(false);
}

void TestPageBrowser::showPage(const QString& file) {
    // Set before the source, because loading the page already goes through loadResource, which
    // compares canonical paths with this folder. It is empty when the file does not exist, and
    // then nothing is loaded.
    m_folder = QFileInfo(file).canonicalPath();
    const QUrl url = QUrl::fromLocalFile(file);
    if (source() == url)
        reload(); // the same file with a new question: setSource alone would keep the old one
    else
        setSource(url);
    clearHistory();
}

QVariant TestPageBrowser::loadResource(int type, const QUrl& name) {
    if (m_folder.isEmpty())
        return {};
    // The slash makes the base a folder: "pic.jpg" resolves to "/a/obj/pic.jpg" against "/a/obj/",
    // but to "/a/pic.jpg" against "/a/obj".
    const QUrl url =
        name.isRelative() ? QUrl::fromLocalFile(m_folder + QLatin1Char('/')).resolved(name) : name;
    if (!url.isLocalFile())
        return {};
    // Through the links to where the file really is: it must lie inside the page's folder.
    const QString file = QFileInfo(url.toLocalFile()).canonicalFilePath();
    // canonicalFilePath() is empty for a file that does not exist. The slash in the comparison
    // keeps out sibling folders: "/a/obj2/x" starts with "/a/obj" but not with "/a/obj/".
    if (file.isEmpty() || !file.startsWith(m_folder + QLatin1Char('/')))
        return {};
    return QTextBrowser::loadResource(type, QUrl::fromLocalFile(file));
}

// A number from 0 to n - 1; n = 0 also gives 0, which avoids a remainder by zero.
quint64 TestRandom::random(quint64 n) {
    if (n <= 1)
        return 0;
    // Draws beyond the last whole multiple of n are drawn again, so every result is as likely.
    const quint64 top = std::numeric_limits<quint64>::max();
    // For n = 10, top ends in 5, so limit is top - 5 and the draws below it hold each last digit
    // equally often. Without the cut, 0 to 5 would come up slightly more often than 6 to 9.
    const quint64 limit = top - top % n;
    quint64 x;
    do
        x = m_engine();
    while (x >= limit);
    return x % n;
}

namespace {

const QString PageFileName = QStringLiteral("f.htm");
const QString EmptyPageFileName = QStringLiteral("g.htm");
const QString Letters[4] = {QStringLiteral("А"), QStringLiteral("Б"), QStringLiteral("В"),
                            QStringLiteral("Г")};

// A typed text as text: markup is shown, not obeyed; line breaks stay line breaks. A text
// from elsewhere may be of megabytes: the page lays out no more of it than a reader reads.
QString asText(const QString& typed) {
    // Cut before escaping, so that the cut cannot fall inside an entity such as the one for "&".
    // The break tags go in after escaping, which would otherwise turn them into visible text.
    QString text = boundedText(typed, PageTextLimit);
    text.remove(QLatin1Char('\r'));
    return text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
}

// A link at "f.htm" is replaced, and one among the folders from the profile's down refused.
void writePage(const QString& path, const QString& page) {
    writeFileInside(profileFolder(), path, page.toUtf8());
}

// The caption in its colour; while the button is disabled, the colour faded two thirds of
// the way into the button's face, so that it is seen to be disabled and keeps its meaning.
void setButtonColour(QPushButton* b, const QColor& colour) {
    QPalette p = b->palette();
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive})
        p.setColor(g, QPalette::ButtonText, colour);
    const QColor face = p.color(QPalette::Disabled, QPalette::Button);
    // For a black caption on a face of 240: (0 + 2 * 240) / 3 = 160 in each channel.
    const auto fade = [](int c, int f) { return (c + 2 * f) / 3; };
    p.setColor(QPalette::Disabled, QPalette::ButtonText,
               QColor(fade(colour.red(), face.red()), fade(colour.green(), face.green()),
                      fade(colour.blue(), face.blue())));
    b->setPalette(p);
}

// The text in at most maxLines lines of the given width, wrapped between words (inside a
// word only when it is wider than a line); what does not fit is cut with "…".
QString fittedLines(const QString& text, const QFont& font, int width, int maxLines) {
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // The last allowed line takes the whole remainder, not just its own part, so that
        // elidedText can see whether something is left over. With maxLines = 2 this is the second
        // line.
        if (lines.size() == maxLines - 1) {
            const QString rest = text.mid(line.textStart());
            lines << QFontMetrics(font).elidedText(rest, Qt::ElideRight, width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines.join(u'\n');
}

const QColor Black(0, 0, 0);
const QColor Blue(0, 0, 255);
const QColor Red(255, 0, 0);

} // namespace

QString questionPage(const QString& question, const std::array<QString, 4>& answers) {
    QString page = QStringLiteral(
        "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"
        "</head><body>");
    page += asText(question) + QStringLiteral("<br>");
    for (int k = 0; k < 4; ++k)
        page += QStringLiteral("<p>") + Letters[k] + QStringLiteral(") ") +
                asText(answers[size_t(k)]) + QStringLiteral("</p>");
    page += QStringLiteral("</body></html>");
    return page;
}

// Percentage of right clicks. At least one click must have been counted, or 0 / 0 gives NaN; a run
// meets this, as a question is left only after a right click. A lone question with one wording,
// clicked wrong once and right from then on, is asked twice more: 3 right and 1 wrong give 75.
double testScore(double rightCount, double wrongCount) {
    return rightCount / (rightCount + wrongCount) * 100;
}

QString scoreCaption(double rightCount, double wrongCount) {
    const double score = testScore(rightCount, wrongCount);
    return QStringLiteral("Оценка ") + QString::number(score, 'f', 2) + QLatin1Char('%');
}

// ---- the dialog ----

TestRunDialog::TestRunDialog(QWidget* parent) : DialogBase(parent) {
    setWindowTitle(QStringLiteral("Тест"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(810, 569);

    m_background = new QLabel(this);
    m_background->setGeometry(rect());
    m_background->setScaledContents(true);
    m_background->setStyleSheet(QStringLiteral("background: #0b1a48;"));
    const QString background = dataFile(QStringLiteral("TestFon.jpg"));
    if (fileExists(background))
        guarded([&] { m_background->setPixmap(QPixmap::fromImage(readJpeg(background))); });

    m_titleLabel = new QLabel(QStringLiteral("Дисциплина"), this);
    m_titleLabel->setGeometry(64, 8, 681, 65);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_titleLabel->setTextFormat(Qt::PlainText); // an object's name, never markup
    m_titleLabel->setFont(boldFont(m_titleLabel->font(), 24));
    // White by its palette: a style sheet would pass its colour on to the tooltip.
    QPalette white = m_titleLabel->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    m_titleLabel->setPalette(white);

    m_page = new TestPageBrowser(this);
    m_page->setGeometry(32, 80, 745, 353);
    m_page->setStyleSheet(
        QStringLiteral("QTextBrowser { background: rgba(6, 14, 48, 200); color: white;"
                       " border: 1px solid rgba(140, 170, 255, 150); border-radius: 6px; }"));
    // A document's default style sheet applies to HTML loaded after it is set, so it comes before
    // the first page.
    m_page->document()->setDefaultStyleSheet(
        QStringLiteral("body { font-size: 20px; } p { margin-top: 6px; margin-bottom: 6px; }"));
    m_page->document()->setDocumentMargin(14);

    m_stopButton = new QPushButton(QStringLiteral("X"), this);
    m_stopButton->setGeometry(810 - 17 - 6, 6, 17, 17);
    m_stopButton->setToolTip(QStringLiteral("Прекратить тест"));
    m_stopButton->setStyleSheet(
        QStringLiteral("QPushButton { color: red; font: bold 16px; padding: 0;"
                       " border: 1px solid #c04040; background: #2a0a0a; }"));
    m_stopButton->setAutoDefault(false);

    const int answersLeft = (810 - (4 * 75 + 3 * 24)) / 2;
    for (int k = 0; k < 4; ++k) {
        auto* b = new QPushButton(Letters[k], this);
        b->setGeometry(answersLeft + k * (75 + 24), 450, 75, 25);
        b->setFont(boldFont(b->font(), 19));
        b->setEnabled(false);
        m_answerButtons[size_t(k)] = b;
        // k is the button's position, not an answer number; answer() translates it through
        // m_answerOrder.
        connect(b, &QPushButton::clicked, this, [this, k] { guarded([&] { answer(k); }); });
    }

    m_nextButton = new QPushButton(QStringLiteral("Далее"), this);
    m_nextButton->setGeometry((810 - 385) / 2, 500, 385, 34);
    m_nextButton->setFont(boldFont(m_nextButton->font(), 24));
    setButtonColour(m_nextButton, Black);

    connectGuarded(m_nextButton, &QPushButton::clicked, this, &TestRunDialog::showNext);
    connectGuarded(m_stopButton, &QPushButton::clicked, this, &TestRunDialog::reject);

    whileShown([this] { m_questions.setConnection(connectionString()); },
               [this] {
                   m_questions.close();
                   m_questions.setConnection(QString());
               });

    // One generator for the whole run of the program, seeded from the clock.
    m_random.seed(quint64(now().toMSecsSinceEpoch()));
}

QPushButton* TestRunDialog::answerButton(int position) const {
    return m_answerButtons[size_t(position)];
}

QString TestRunDialog::pageFile() const {
    return joinPath(objectFolder(State.CurrentObjectID), PageFileName);
}

// simplified() turns line breaks in the name into spaces, so the lines come from the wrapping
// alone. The tooltip carries the name without the two-line cut.
void TestRunDialog::setObjectTitle(const QString& name) {
    const QString shown = boundedText(name, ObjectNameLimit).simplified();
    m_titleLabel->setText(
        fittedLines(shown, m_titleLabel->font(), m_titleLabel->contentsRect().width(), 2));
    m_titleLabel->setToolTip(plainToolTip(shown));
}

void TestRunDialog::setNextCaption(const QString& caption, const QColor& colour) {
    setButtonColour(m_nextButton, colour);
    m_nextButton->setText(caption);
}

// Answering and moving on exclude each other: awaitAnswer and awaitNext each enable one side and
// disable the other, so a question cannot be skipped unanswered.
void TestRunDialog::awaitAnswer() {
    for (int k = 0; k < 4; ++k)
        answerButton(k)->setEnabled(true);
    m_nextButton->setEnabled(false);
}

void TestRunDialog::awaitNext() {
    for (int k = 0; k < 4; ++k)
        answerButton(k)->setEnabled(false);
    m_nextButton->setEnabled(true);
}

// With onlyWhenDue, an object whose review is not due today counts as finished and no dialog
// appears. Otherwise onShown resets m_finished, and a run broken off with "X" leaves it false.
void TestRunDialog::testBeforeLeaving(bool onlyWhenDue) {
    if (onlyWhenDue) {
        auto db = Database::open(connectionString());
        if (!readReviewState(*db, State.CurrentObjectID).dueOn(now().date())) {
            m_finished = true;
            return;
        }
    }
    showModal(this);
}

void TestRunDialog::onShown() {
    m_finished = false;
    // Until a run stands, only "X" leaves: a show that fails midway offers nothing else.
    for (int k = 0; k < 4; ++k)
        answerButton(k)->setEnabled(false);
    m_nextButton->setEnabled(false);
    setNextCaption(QStringLiteral("Далее"), Black);
    m_page->clear();
    m_questionOrder.clear();
    m_questionPosition = 0;
    m_wording = 0;

    m_askedWordings.clear();

    m_questions.openQuery(questionsOf(State.CurrentObjectID));
    std::vector<qint64> order;
    order.reserve(size_t(m_questions.recordCount()));
    const int number = m_questions.columnIndex(col::NumberOfTheQuestion);
    for (m_questions.first(); !m_questions.eof(); m_questions.next()) {
        // A number is asked as its first row, the one the presentation finds.
        const qint64 n = m_questions.fieldAt(number).toLongLong();
        // try_emplace leaves an existing entry alone, so the first row of a number decides its
        // wordings, yet each further row adds the number to the order again: askable rows 1, 2, 2
        // give the order 1, 2, 2. Unaskable numbers stay in the map with 0 but out of the order.
        const auto entry = m_askedWordings.try_emplace(n, askableWordingsOfRow()).first;
        if (entry->second != 0)
            order.push_back(n);
    }
    // Questions that cannot be asked are no test: the user goes on as without questions.
    if (order.empty()) {
        awaitNext();
        m_page->showPage(dataFile(EmptyPageFileName));
        m_finished = true;
        return;
    }
    swapWithDrawn(order, m_random);
    m_questionOrder = std::move(order);
    m_rightCount = 0;
    m_wrongCount = 0;
    presentQuestion(0, firstWording(0));
}

// A set of bits for the row m_questions stands on: 1 for the first wording, 2 for the second, so 3
// for both and 0 for a question that cannot be asked.
int TestRunDialog::askableWordingsOfRow() const {
    int wordings = 0;
    for (int w = 0; w < 2; ++w) {
        const WordingColumns& c = wordingColumns(w);
        if (wordingAskable(m_questions.fieldText(c.question),
                           m_questions.fieldText(c.correctAnswer)))
            wordings |= 1 << w;
    }
    return wordings;
}

int TestRunDialog::firstWording(qsizetype position) const {
    return m_askedWordings.at(m_questionOrder[size_t(position)]) & 1 ? 0 : 1;
}

// The second wording follows the first of the same question, if it can be asked; then comes the
// next position. With questions 5 (both wordings) and 8 (second alone) in this order, the run is 5
// first, 5 second, 8 second, then nullopt.
std::optional<std::pair<qsizetype, int>> TestRunDialog::nextPresentation() const {
    if (m_wording == 0 && m_askedWordings.at(m_questionOrder[size_t(m_questionPosition)]) & 2)
        return std::pair{m_questionPosition, 1};
    if (m_questionPosition + 1 < qsizetype(m_questionOrder.size()))
        return std::pair{m_questionPosition + 1, firstWording(m_questionPosition + 1)};
    return std::nullopt;
}

void TestRunDialog::storeResult() {
    TestResult result;
    result.objectId = State.CurrentObjectID;
    result.time = now();
    result.score = testScore(m_rightCount, m_wrongCount);
    // Counts distinct askable numbers, not presentations, so the entries that askAgainTwice
    // appends do not raise it.
    result.questions = int(std::count_if(m_askedWordings.begin(), m_askedWordings.end(),
                                         [](const auto& asked) { return asked.second != 0; }));
    result.wrongClicks = int(m_wrongCount);
    storeTestResult(m_questions.database(), result);
}

void TestRunDialog::presentQuestion(qsizetype position, int wording) {
    std::array<int, 4> answerOrder{1, 2, 3, 4};
    swapWithDrawn(answerOrder, m_random);
    const QString number = QString::number(m_questionOrder[size_t(position)]);
    if (!m_questions.locate(col::NumberOfTheQuestion, number))
        throw DatabaseError(QStringLiteral("Вопрос %1 не найден.").arg(number));
    const WordingColumns& c = wordingColumns(wording);
    std::array<QString, 4> answers;
    // answerOrder[k] is the number, from 1, of the answer shown at position k. With the order 3,
    // 1, 4, 2 the first button stands for answer 3.
    for (int k = 0; k < 4; ++k)
        answers[size_t(k)] = m_questions.fieldText(c.answers[size_t(answerOrder[size_t(k)] - 1)]);
    const QString file = pageFile();
    writePage(file, questionPage(m_questions.fieldText(c.question), answers));

    // Members change after the lookup and the writing of the page, which can throw: during a run,
    // the dialog then stays on the old question and a new press of the next button tries again.
    m_questionPosition = position;
    m_wording = wording;
    m_answerOrder = answerOrder;
    m_page->showPage(file);
    setNextCaption(QStringLiteral("Выберите ответ..."), Black);
    awaitAnswer();
}

// Each wrong click appends two entries, so two wrong clicks on one question bring it back four
// times, each time with its askable wordings. The order thus grows while it is walked, and
// nextPresentation tests its current size.
void TestRunDialog::askAgainTwice() {
    const qint64 again = m_questionOrder[size_t(m_questionPosition)];
    m_questionOrder.push_back(again);
    m_questionOrder.push_back(again);
}

void TestRunDialog::answer(int position) {
    const int right =
        rightAnswerNumber(m_questions.fieldText(wordingColumns(m_wording).correctAnswer));
    if (right != 0 && right == m_answerOrder[size_t(position)]) {
        setNextCaption(QStringLiteral("Правильно"), Blue);
        awaitNext();
        m_rightCount += 1;
    } else {
        setNextCaption(QStringLiteral("Неверно"), Red);
        // The answer buttons stay on, so the user must go on clicking until the right one is
        // found.
        awaitAnswer();
        m_wrongCount += 1;
        askAgainTwice();
    }
}

void TestRunDialog::showNext() {
    if (m_finished) {
        accept();
        return;
    }
    const auto next = nextPresentation();
    if (!next) {
        // Stored before m_finished is set: if storing throws, the next button stays enabled and a
        // new press tries again. After success the button shows the score, and the press after
        // that closes the dialog.
        storeResult();
        m_finished = true;
        awaitNext();
        setNextCaption(scoreCaption(m_rightCount, m_wrongCount), Blue);
        return;
    }
    presentQuestion(next->first, next->second);
}

} // namespace orv

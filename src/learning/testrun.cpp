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
#include "widgets/desktop.h"
#include "widgets/guard.h"
#include "widgets/windowhelpers.h"

#include <QFileInfo>
#include <QPixmap>
#include <QTextLayout>
#include <limits>

namespace orv {

TestRunDialog* testRunDialog = nullptr;

// ---- the question page ----

TestPageBrowser::TestPageBrowser(QWidget* parent) : QTextBrowser(parent) {
    setOpenLinks(false);
    setOpenExternalLinks(false);
}

void TestPageBrowser::showPage(const QString& file) {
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
    const QUrl url =
        name.isRelative() ? QUrl::fromLocalFile(m_folder + QLatin1Char('/')).resolved(name) : name;
    if (!url.isLocalFile())
        return {};
    // Through the links to where the file really is: it must lie inside the page's folder.
    const QString file = QFileInfo(url.toLocalFile()).canonicalFilePath();
    if (file.isEmpty() || !file.startsWith(m_folder + QLatin1Char('/')))
        return {};
    return QTextBrowser::loadResource(type, QUrl::fromLocalFile(file));
}

quint64 TestRandom::random(quint64 n) {
    if (n <= 1)
        return 0;
    // Draws beyond the last whole multiple of n are drawn again, so every result is as likely.
    const quint64 top = std::numeric_limits<quint64>::max();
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

QString scoreCaption(double rightCount, double wrongCount) {
    const double score = rightCount / (rightCount + wrongCount) * 100;
    return QStringLiteral("Оценка ") + QString::number(score, 'f', 2) + QLatin1Char('%');
}

// ---- the dialog ----

TestRunDialog::TestRunDialog(QWidget* parent) : DialogBase(parent) {
    setWindowTitle(QStringLiteral("Тест"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(810, 569);

    Image1 = new QLabel(this);
    Image1->setGeometry(rect());
    Image1->setScaledContents(true);
    Image1->setStyleSheet(QStringLiteral("background: #0b1a48;"));
    const QString background = dataFile(QStringLiteral("TestFon.jpg"));
    if (fileExists(background))
        guarded([&] { Image1->setPixmap(QPixmap::fromImage(readJpeg(background))); });

    LabelSection = new QLabel(QStringLiteral("Дисциплина"), this);
    LabelSection->setGeometry(64, 8, 681, 65);
    LabelSection->setAlignment(Qt::AlignCenter);
    LabelSection->setTextFormat(Qt::PlainText); // an object's name, never markup
    LabelSection->setFont(boldFont(LabelSection->font(), 24));
    // White by its palette: a style sheet would pass its colour on to the tooltip.
    QPalette white = LabelSection->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    LabelSection->setPalette(white);

    WebBrowser1 = new TestPageBrowser(this);
    WebBrowser1->setGeometry(32, 80, 745, 353);
    WebBrowser1->setStyleSheet(
        QStringLiteral("QTextBrowser { background: rgba(6, 14, 48, 200); color: white;"
                       " border: 1px solid rgba(140, 170, 255, 150); border-radius: 6px; }"));
    WebBrowser1->document()->setDefaultStyleSheet(
        QStringLiteral("body { font-size: 20px; } p { margin-top: 6px; margin-bottom: 6px; }"));
    WebBrowser1->document()->setDocumentMargin(14);

    BtStop = new QPushButton(QStringLiteral("X"), this);
    BtStop->setGeometry(810 - 17 - 6, 6, 17, 17);
    BtStop->setToolTip(QStringLiteral("Прекратить тест"));
    BtStop->setStyleSheet(QStringLiteral("QPushButton { color: red; font: bold 16px; padding: 0;"
                                         " border: 1px solid #c04040; background: #2a0a0a; }"));
    BtStop->setAutoDefault(false);

    const int answersLeft = (810 - (4 * 75 + 3 * 24)) / 2;
    for (int k = 0; k < 4; ++k) {
        auto* b = new QPushButton(Letters[k], this);
        b->setGeometry(answersLeft + k * (75 + 24), 450, 75, 25);
        b->setFont(boldFont(b->font(), 19));
        b->setEnabled(false);
        (k == 0 ? Answer1 : k == 1 ? Answer2 : k == 2 ? Answer3 : Answer4) = b;
        connect(b, &QPushButton::clicked, this, [this, k] { guarded([&] { Answer1Click(k); }); });
    }

    BtNext = new QPushButton(QStringLiteral("Далее"), this);
    BtNext->setGeometry((810 - 385) / 2, 500, 385, 34);
    BtNext->setFont(boldFont(BtNext->font(), 24));
    setButtonColour(BtNext, Black);

    connectGuarded(BtNext, &QPushButton::clicked, this, &TestRunDialog::BtNextClick);
    connectGuarded(BtStop, &QPushButton::clicked, this, &TestRunDialog::BtStopClick);

    whileShown([this] { ADOQuery1.setConnection(connectionString()); },
               [this] {
                   ADOQuery1.close();
                   ADOQuery1.setConnection(QString());
               });

    // One generator for the whole run of the program, seeded from the clock.
    Random.seed(quint64(now().toMSecsSinceEpoch()));
}

QPushButton* TestRunDialog::answerButton(int position) const {
    const std::array<QPushButton*, 4> buttons = {Answer1, Answer2, Answer3, Answer4};
    return buttons[size_t(position)];
}

QString TestRunDialog::pageFile() const {
    return joinPath(objectFolder(State.CurrentObjectID), PageFileName);
}

void TestRunDialog::setObjectTitle(const QString& name) {
    const QString shown = boundedText(name, ObjectNameLimit).simplified();
    LabelSection->setText(
        fittedLines(shown, LabelSection->font(), LabelSection->contentsRect().width(), 2));
    LabelSection->setToolTip(plainToolTip(shown));
}

void TestRunDialog::setNextCaption(const QString& caption, const QColor& colour) {
    setButtonColour(BtNext, colour);
    BtNext->setText(caption);
}

void TestRunDialog::OnObject() {
    for (int k = 0; k < 4; ++k)
        answerButton(k)->setEnabled(true);
    BtNext->setEnabled(false);
}

void TestRunDialog::OffObject() {
    for (int k = 0; k < 4; ++k)
        answerButton(k)->setEnabled(false);
    BtNext->setEnabled(true);
}

void TestRunDialog::FormShow() {
    TestFinished = false;
    // Until a run stands, only "X" leaves: a show that fails midway offers nothing else.
    for (int k = 0; k < 4; ++k)
        answerButton(k)->setEnabled(false);
    BtNext->setEnabled(false);
    setNextCaption(QStringLiteral("Далее"), Black);
    WebBrowser1->clear();
    QuestionOrder.clear();
    QuestionPosition = 0;
    Wording = 0;

    AskedWordings.clear();

    ADOQuery1.openQuery(questionsOf(State.CurrentObjectID));
    std::vector<qint64> order;
    order.reserve(size_t(ADOQuery1.recordCount()));
    const int number = ADOQuery1.columnIndex(col::NumberOfTheQuestion);
    for (ADOQuery1.first(); !ADOQuery1.eof(); ADOQuery1.next()) {
        // A number is asked as its first row, the one the presentation finds.
        const qint64 n = ADOQuery1.fieldAt(number).toLongLong();
        const auto entry = AskedWordings.try_emplace(n, askableWordingsOfRow()).first;
        if (entry->second != 0)
            order.push_back(n);
    }
    // Questions that cannot be asked are no test: the user goes on as without questions.
    if (order.empty()) {
        OffObject();
        WebBrowser1->showPage(dataFile(EmptyPageFileName));
        TestFinished = true;
        return;
    }
    swapWithDrawn(order, Random);
    QuestionOrder = std::move(order);
    RightCount = 0;
    WrongCount = 0;
    WeDisturbAnswers(0, firstWording(0));
}

int TestRunDialog::askableWordingsOfRow() const {
    int wordings = 0;
    for (int w = 0; w < 2; ++w) {
        const WordingColumns& c = wordingColumns(w);
        if (wordingAskable(ADOQuery1.fieldText(c.question), ADOQuery1.fieldText(c.correctAnswer)))
            wordings |= 1 << w;
    }
    return wordings;
}

int TestRunDialog::firstWording(qsizetype position) const {
    return AskedWordings.at(QuestionOrder[size_t(position)]) & 1 ? 0 : 1;
}

std::optional<std::pair<qsizetype, int>> TestRunDialog::nextPresentation() const {
    if (Wording == 0 && AskedWordings.at(QuestionOrder[size_t(QuestionPosition)]) & 2)
        return std::pair{QuestionPosition, 1};
    if (QuestionPosition + 1 < qsizetype(QuestionOrder.size()))
        return std::pair{QuestionPosition + 1, firstWording(QuestionPosition + 1)};
    return std::nullopt;
}

void TestRunDialog::WeDisturbAnswers(qsizetype position, int wording) {
    std::array<int, 4> answerOrder{1, 2, 3, 4};
    swapWithDrawn(answerOrder, Random);
    const QString number = QString::number(QuestionOrder[size_t(position)]);
    if (!ADOQuery1.locate(col::NumberOfTheQuestion, number))
        throw DatabaseError(QStringLiteral("Вопрос %1 не найден.").arg(number));
    const WordingColumns& c = wordingColumns(wording);
    std::array<QString, 4> answers;
    for (int k = 0; k < 4; ++k)
        answers[size_t(k)] = ADOQuery1.fieldText(c.answers[size_t(answerOrder[size_t(k)] - 1)]);
    const QString file = pageFile();
    writePage(file, questionPage(ADOQuery1.fieldText(c.question), answers));

    QuestionPosition = position;
    Wording = wording;
    AnswerOrder = answerOrder;
    WebBrowser1->showPage(file);
    setNextCaption(QStringLiteral("Выберите ответ..."), Black);
    OnObject();
}

void TestRunDialog::AddQuestion() {
    const qint64 again = QuestionOrder[size_t(QuestionPosition)];
    QuestionOrder.push_back(again);
    QuestionOrder.push_back(again);
}

void TestRunDialog::Answer1Click(int position) {
    const int right = rightAnswerNumber(ADOQuery1.fieldText(wordingColumns(Wording).correctAnswer));
    if (right != 0 && right == AnswerOrder[size_t(position)]) {
        setNextCaption(QStringLiteral("Правильно"), Blue);
        OffObject();
        RightCount += 1;
    } else {
        setNextCaption(QStringLiteral("Неверно"), Red);
        OnObject();
        WrongCount += 1;
        AddQuestion();
    }
}

void TestRunDialog::BtNextClick() {
    if (TestFinished) {
        accept();
        return;
    }
    const auto next = nextPresentation();
    if (!next) {
        TestFinished = true;
        OffObject();
        setNextCaption(scoreCaption(RightCount, WrongCount), Blue);
        return;
    }
    WeDisturbAnswers(next->first, next->second);
}

void TestRunDialog::BtStopClick() {
    reject();
}

} // namespace orv

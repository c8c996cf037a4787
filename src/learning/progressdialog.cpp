/*
 * Lists objects with their last score and review day, and makes the chosen one the navigator's
 * centre. onShown() reads the progress, sorts it, sums it up and moves it into m_rows.objects; the
 * radio buttons then decide through setFilter() which entries the table shows. ProgressRows keeps
 * the list whole and holds in shown the positions that pass, so a table row reaches its object
 * through at(). After a change to objects setFilter() must run, or shown points at stale entries.
 */
#include "learning/progressdialog.h"

#include "learning/foundobject.h"
#include "store/layout.h"
#include "widgets/desktop.h"
#include "widgets/guard.h"
#include "widgets/windowhelpers.h"

#include <QButtonGroup>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStyle>
#include <algorithm>

namespace orv {

ProgressDialog* progressDialog = nullptr;

namespace {

constexpr int Width = 860;
constexpr int Height = 560;
constexpr int Margin = 10;
const QColor DueColour(0xc0, 0x10, 0x10);

// The score is already on a percent scale: 66.666 gives 66.67%.
QString percent(double score) {
    return QString::number(score, 'f', 2) + QLatin1Char('%');
}

QString day(const QDate& date) {
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

} // namespace

// Untested objects count in withQuestions but not in the mean: scores of 80 and 50 and one
// untested object give 3, 2 tested and a mean of 65, not 43.33. With none tested the mean is 0,
// and onShown() prints a dash instead.
ProgressSummary summarize(const std::vector<ObjectProgress>& objects, const QDate& today) {
    ProgressSummary s;
    double scores = 0;
    for (const ObjectProgress& o : objects) {
        ++s.withQuestions;
        if (!o.review.tested())
            continue;
        ++s.tested;
        scores += o.review.lastScore;
        // The same test as the filter's, so this figure equals the number of rows that filter
        // lists for the same day.
        if (passesFilter(o, ProgressFilter::DueToday, today))
            ++s.dueToday;
    }
    s.meanScore = s.tested ? scores / s.tested : 0;
    return s;
}

void sortMostDueFirst(std::vector<ObjectProgress>& objects) {
    std::sort(objects.begin(), objects.end(), [](const ObjectProgress& a, const ObjectProgress& b) {
        const QDate& da = a.review.next;
        const QDate& db = b.review.next;
        if (da.isValid() != db.isValid())
            return !da.isValid(); // never tested: due since always
        if (da != db)
            return da < db;
        // Distinct identifiers leave no ties, so std::sort, which is not stable, still gives the
        // same order each time.
        return a.objectId < b.objectId;
    });
}

bool passesFilter(const ObjectProgress& o, ProgressFilter filter, const QDate& today) {
    switch (filter) {
    case ProgressFilter::DueToday:
        // tested() keeps out objects without a run, whatever dueOn() says of them; NeverTested
        // lists those.
        return o.review.tested() && o.review.dueOn(today);
    case ProgressFilter::NeverTested:
        return !o.review.tested();
    case ProgressFilter::All:
        break;
    }
    return true;
}

// The reset tells the view that its row numbers no longer hold. It also drops the current row and
// the selection, which is why onFilterChanged() selects again. Entries are added in the order of
// objects, so the sorting survives filtering.
void ProgressRows::setFilter(ProgressFilter filter) {
    beginResetModel();
    shown.clear();
    for (size_t i = 0; i < objects.size(); ++i)
        if (passesFilter(objects[i], filter, today))
            shown.push_back(int(i));
    endResetModel();
}

int ProgressRows::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(shown.size());
}

int ProgressRows::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ProgressRows::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const ObjectProgress& o = at(index.row());
    const ReviewState& r = o.review;
    if (role == Qt::ForegroundRole && index.column() == NextReview && r.dueOn(today))
        return DueColour;
    if (role == Qt::ToolTipRole && index.column() == Path)
        return plainToolTip(o.path);
    if (role == Qt::TextAlignmentRole && index.column() != Path)
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case Path:
        return o.path;
    case LastScore:
        return r.tested() ? percent(r.lastScore) : QStringLiteral("—");
    case LastDate:
        // The day is the user's own: a run at 22:30 UTC shows the next day's date in a zone three
        // hours ahead.
        return r.tested() ? day(r.lastRun.toLocalTime().date()) : QStringLiteral("—");
    case Step:
        return QStringLiteral("%1 из %2").arg(r.step).arg(ReviewIntervalDays.size());
    case NextReview:
        return r.tested() ? day(r.next) : QStringLiteral("сейчас");
    default:
        return {};
    }
}

QVariant ProgressRows::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // In the order of Column. A new column needs a title here, a width in the constructor's
    // figures and a case in data(); a forgotten title still compiles and shows as blank.
    static const QString titles[ColumnCount] = {QStringLiteral("Объект"), QStringLiteral("Оценка"),
                                                QStringLiteral("Проверен"), QStringLiteral("Шаг"),
                                                QStringLiteral("Повторить")};
    return titles[section];
}

ProgressDialog::ProgressDialog(QWidget* parent) : DialogBase(parent) {
    setWindowTitle(QStringLiteral("Прогресс"));
    setFixedBorder();
    setFixedSize(Width, Height);

    m_summaryLabel = new QLabel(this);
    m_summaryLabel->setTextFormat(Qt::PlainText);
    m_summaryLabel->setFont(boldFont(m_summaryLabel->font(), 16));
    m_summaryLabel->setGeometry(Margin, 6, Width - 2 * Margin, 28);

    m_allButton = new QRadioButton(QStringLiteral("Все"), this);
    m_dueTodayButton = new QRadioButton(QStringLiteral("К повторению сегодня"), this);
    m_neverTestedButton = new QRadioButton(QStringLiteral("Ещё не проверялись"), this);
    auto* filters = new QButtonGroup(this);
    int left = Margin;
    for (QRadioButton* b : {m_allButton, m_dueTodayButton, m_neverTestedButton}) {
        b->setFont(boldFont(b->font(), 14));
        b->setGeometry(left, 38, b->sizeHint().width(), 26);
        left += b->sizeHint().width() + 24;
        filters->addButton(b);
        // A change of choice emits toggled twice, for the button going off and the one coming on.
        // onFilterChanged() reads the buttons afresh, so the last run sees the final state.
        connectGuarded(b, &QRadioButton::toggled, this, &ProgressDialog::onFilterChanged);
    }
    // This emits toggled at once, so onFilterChanged() runs while m_objectTable is still null;
    // that works because m_rows is empty and selectRow() is skipped. The buttons that filter()
    // reads must exist by now.
    m_allButton->setChecked(true);

    m_objectTable = new QTableView(this);
    m_objectTable->setGeometry(Margin, 70, Width - 2 * Margin, Height - 70 - 56);
    m_objectTable->setModel(&m_rows);
    m_objectTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_objectTable->setSelectionMode(QAbstractItemView::SingleSelection);
    m_objectTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_objectTable->setTextElideMode(Qt::ElideLeft); // the object's own name stays in sight
    m_objectTable->setWordWrap(false);
    m_objectTable->verticalHeader()->hide();
    // Fixed row heights and column widths: nothing is measured over the whole list.
    m_objectTable->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_objectTable->verticalHeader()->setDefaultSectionSize(m_objectTable->fontMetrics().height() +
                                                           8);
    QHeaderView* header = m_objectTable->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setHighlightSections(false);
    header->setStretchLastSection(true);
    const int figures[] = {90, 100, 70, 100};
    // The path gets what the other columns leave, with room kept for a scroll bar: a table of 840
    // with a frame of 1 and a bar of 16 gives 840 - 2 - 16 - 360 = 462.
    int rest = m_objectTable->width() - 2 * m_objectTable->frameWidth() -
               style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    for (int c = 1; c < ProgressRows::ColumnCount; ++c) {
        m_objectTable->setColumnWidth(c, figures[c - 1]);
        rest -= figures[c - 1];
    }
    m_objectTable->setColumnWidth(ProgressRows::Path, rest);
    m_objectTable->installEventFilter(this);

    const FinderButtons buttons =
        finderButtons(this, Width / 2 - 177 - 10, Width / 2 + 10, Height - 44);
    m_okButton = buttons.ok;
    m_cancelButton = buttons.cancel;

    whileShown(holdOpenProfile(m_profileData), releaseProfile(m_profileData));
    connectGuarded(m_okButton, &QPushButton::clicked, this, &ProgressDialog::openChosenObject);
    connectGuarded(m_cancelButton, &QPushButton::clicked, this, &ProgressDialog::reject);
    connect(m_objectTable, &QTableView::doubleClicked, this,
            [this] { guarded([this] { openChosenObject(); }); });
}

ProgressFilter ProgressDialog::filter() const {
    if (m_dueTodayButton->isChecked())
        return ProgressFilter::DueToday;
    if (m_neverTestedButton->isChecked())
        return ProgressFilter::NeverTested;
    return ProgressFilter::All;
}

void ProgressDialog::onShown() {
    // Taken once per opening, so the summary, the filter and the due colour agree on the day even
    // when the window stays open past midnight.
    m_rows.today = now().date();
    std::vector<ObjectProgress> objects = ReadProgress(m_profileData.database());
    sortMostDueFirst(objects);
    const ProgressSummary s = summarize(objects, m_rows.today);
    m_summaryLabel->setText(
        QStringLiteral("С вопросами: %1    Проверено: %2    К повторению сегодня: %3    "
                       "Средняя оценка: %4")
            .arg(s.withQuestions)
            .arg(s.tested)
            .arg(s.dueToday)
            .arg(s.tested ? percent(s.meanScore) : QStringLiteral("—")));
    m_rows.objects = std::move(objects);
    // The radio buttons keep their choice between openings, so the list may come up filtered.
    onFilterChanged();
    m_objectTable->setFocus();
}

// Nothing of the profile stays in memory while the window is closed.
void ProgressDialog::onHidden() {
    // Clearing alone would leave shown with positions into an empty list; setFilter() empties it
    // as well. The radio buttons are not touched.
    m_rows.objects.clear();
    m_rows.setFilter(ProgressFilter::All);
}

void ProgressDialog::onFilterChanged() {
    m_rows.setFilter(filter());
    if (m_rows.rowCount() > 0)
        m_objectTable->selectRow(0);
}

// Without a current row the first one is taken. An empty list passes no identifier at all, and a
// false result from CentreFoundObject() leaves the window open.
void ProgressDialog::openChosenObject() {
    std::optional<QString> chosen;
    const QModelIndex current = m_objectTable->currentIndex();
    if (m_rows.rowCount() > 0)
        chosen = m_rows.at(current.isValid() ? current.row() : 0).objectId;
    if (CentreFoundObject(chosen))
        accept();
}

bool ProgressDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_objectTable && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            guarded([this] { openChosenObject(); });
            // Keeps the key from going on to the table and the dialog, where it could also press a
            // default button.
            return true;
        }
    }
    return DialogBase::eventFilter(watched, event);
}

} // namespace orv

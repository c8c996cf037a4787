#pragma once
// "Прогресс": the objects of the profile that have questions, with their last result and
// when their review is due, the most due first; the chosen one becomes the centre of the
// navigator.

#include "store/dataset.h"
#include "store/results.h"
#include "widgets/dialogbase.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <vector>

namespace orv {

enum class ProgressFilter { All, DueToday, NeverTested };

// The figures at the top of the window.
struct ProgressSummary {
    int withQuestions = 0;
    int tested = 0;
    int dueToday = 0;     // tested, and the review's day has come
    double meanScore = 0; // of the last scores of the tested objects
};
ProgressSummary summarize(const std::vector<ObjectProgress>& objects, const QDate& today);

// Never tested first, then by the day the review is due, earliest first; the identifier
// keeps a branch together among equals.
void sortMostDueFirst(std::vector<ObjectProgress>& objects);
bool passesFilter(const ObjectProgress& object, ProgressFilter filter, const QDate& today);

class ProgressRows : public QAbstractTableModel {
public:
    enum Column { Path, LastScore, LastDate, Step, NextReview, ColumnCount };

    std::vector<ObjectProgress> objects; // most due first
    std::vector<int> shown;              // entries of objects that pass the filter
    QDate today;

    void setFilter(ProgressFilter filter);
    const ObjectProgress& at(int row) const { return objects[size_t(shown[size_t(row)])]; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
};

class ProgressDialog : public DialogBase {
public:
    explicit ProgressDialog(QWidget* parent = nullptr);
    QLabel* m_summaryLabel = nullptr;
    QRadioButton* m_allButton = nullptr;
    QRadioButton* m_dueTodayButton = nullptr;
    QRadioButton* m_neverTestedButton = nullptr;
    QTableView* m_objectTable = nullptr;
    QPushButton* m_okButton = nullptr;     // "OK": the chosen object becomes the centre
    QPushButton* m_cancelButton = nullptr; // "Отмена"
    DataSet m_profileData;                 // holds the profile's database while shown
    ProgressRows m_rows;

    void onShown() override;
    void onHidden() override;
    void onFilterChanged();
    void openChosenObject();
    ProgressFilter filter() const;

protected:
    // Enter in the list opens the chosen object, as a double click does.
    bool eventFilter(QObject* watched, QEvent* event) override;
};

extern ProgressDialog* progressDialog;

} // namespace orv

#pragma once
// "Поиск": finds the objects whose name, one of whose terms or one of whose questions or
// answers holds the words typed, lists them with what matched and where they stand in the
// tree, and makes the chosen one the centre of the navigator, as the catalogue's OK does.

#include "store/dataset.h"
#include "store/objectsearch.h"
#include "widgets/dialogbase.h"
#include "widgets/recordgrid.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace orv {

// What the grid shows: one row per object found. Column 0 is the object's name, 1 what
// matched ("имя", "термин", "вопрос", "ответ"), 2 the matched text on one line, 3 the names
// of its ancestors from the root.
class SearchRows : public GridSource {
public:
    enum Column { NameColumn, MatchColumn, TextColumn, PathColumn };
    ObjectSearch Index; // while shown
    std::vector<SearchHit> Hits;

    int rowCount() const override { return int(Hits.size()); }
    QString cellText(int row, int column) const override;
    QString objectIdAt(int row) const;
    void clear();
};

// The word shown for what matched.
QString matchCaption(SearchMatch match);

class SearchDialog : public DialogBase {
public:
    explicit SearchDialog(QWidget* parent = nullptr);
    QLineEdit* m_wordsEdit = nullptr;
    QLabel* m_foundLabel = nullptr; // how many objects were found
    RecordGrid* m_resultGrid = nullptr;
    QPushButton* m_okButton = nullptr;     // "OK"
    QPushButton* m_cancelButton = nullptr; // "Отмена"
    DataSet m_profile;                     // holds the profile's database while shown
    SearchRows m_rows;

    void onShown() override;
    void onHidden() override;
    void onWordsChanged();
    // The object of the current row becomes the centre; the dialog closes when it did.
    void goToChosen();

protected:
    // The arrow and page keys in the field move through the list; a double click on a row
    // and Enter in the list go to its object.
    bool eventFilter(QObject* watched, QEvent* event) override;
};

extern SearchDialog* searchDialog;

} // namespace orv

#pragma once
// "Алфавитный каталог": lists the terms of every object, narrowed to those that begin with
// the keyword, and makes the object of the chosen term the centre of the navigator.

#include "store/dataset.h"
#include "store/terms.h"
#include "widgets/dialogbase.h"
#include "widgets/recordgrid.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace orv {

// What the grid shows: the catalogue's rows whose term begins with the keyword, in text
// order. Column 0 is the object, column 1 the term, column 2 the object's name, so that a
// term shared by several objects can be told apart.
class CatalogueRows : public GridSource {
public:
    TermCatalogue terms;
    std::vector<int> positions;                 // the rows shown: entries of terms, in text order
    mutable std::unique_ptr<ObjectNames> names; // while shown

    int rowCount() const override { return int(positions.size()); }
    QString cellText(int row, int column) const override;
    QString objectIdAt(int row) const;
    void clear();
};

class CatalogueDialog : public DialogBase {
public:
    explicit CatalogueDialog(QWidget* parent = nullptr);
    QLabel* m_keywordLabel = nullptr;   // "Ключевое слово"
    QLineEdit* m_keywordEdit = nullptr; // the keyword
    RecordGrid* m_termGrid = nullptr;
    QPushButton* m_okButton = nullptr;     // "OK"
    QPushButton* m_cancelButton = nullptr; // "Отмена"
    DataSet m_profileData;                 // holds the profile's database while shown
    CatalogueRows m_rows;

    void onShown() override;
    void onHidden() override;
    void onKeywordChanged();
    void openChosenObject();

protected:
    // The arrow and page keys in the keyword field move through the grid.
    bool eventFilter(QObject* watched, QEvent* event) override;
};

extern CatalogueDialog* catalogueDialog;

} // namespace orv

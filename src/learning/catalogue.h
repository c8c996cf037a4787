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
    TermCatalogue Terms;
    std::vector<int> Rows;                      // positions of Terms in text order
    mutable std::unique_ptr<ObjectNames> Names; // while shown

    int rowCount() const override { return int(Rows.size()); }
    QString cellText(int row, int column) const override;
    QString objectIdAt(int row) const;
    void clear();
};

class CatalogueDialog : public DialogBase {
public:
    explicit CatalogueDialog(QWidget* parent = nullptr);
    QLabel* Label1 = nullptr;   // "Ключевое слово"
    QLineEdit* Edit1 = nullptr; // the keyword
    RecordGrid* DBGrid1 = nullptr;
    QPushButton* BitBtn1 = nullptr; // "OK"
    QPushButton* BitBtn2 = nullptr; // "Отмена"
    DataSet ADOQuery1;              // holds the profile's database while shown
    CatalogueRows DataSource1;

    void FormShow() override;
    void FormHide() override;
    void Edit1Change();
    void BitBtn1Click();
    void BitBtn2Click();

protected:
    // The arrow and page keys in the keyword field move through the grid.
    bool eventFilter(QObject* watched, QEvent* event) override;
};

extern CatalogueDialog* catalogueDialog;

} // namespace orv

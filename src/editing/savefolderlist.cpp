/*
 * Keeps the entries of the Save folder in an item model, one row each, and reads or sets the
 * selection of its view by row number. setUpSaveList comes first, because the view has a selection
 * model for these rows only once the model is set. fillSaveList stores each name both as the
 * visible text and under EntryNameRole, so saveListName still gives the name on disk after the
 * text was edited.
 */
#include "editing/savefolderlist.h"

#include "store/profiles.h"

#include <QFileIconProvider>
#include <QListView>
#include <QStandardItemModel>

namespace orv {

void setUpSaveList(QListView* view, QStandardItemModel* model) {
    view->setModel(model);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setContextMenuPolicy(Qt::NoContextMenu);
    view->setUniformItemSizes(true);
    QPalette pal = view->palette();
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        pal.setColor(QPalette::Inactive, role, pal.color(QPalette::Active, role));
    view->setPalette(pal);
}

void fillSaveList(QStandardItemModel* model, bool editable) {
    const QFileIconProvider icons;
    model->clear();
    for (const QFileInfo& entry : saveFolderEntries()) {
        auto* item = new QStandardItem(icons.icon(entry), entry.fileName());
        item->setData(entry.fileName(), EntryNameRole);
        // A new QStandardItem is editable by default, so the flags are set outright instead of
        // being added to.
        Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
        if (editable)
            flags |= Qt::ItemIsEditable;
        item->setFlags(flags);
        model->appendRow(item);
    }
}

int saveListCount(const QStandardItemModel* model) {
    return model->rowCount();
}

int saveListSelected(const QListView* view) {
    const QModelIndexList selected = view->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

QString saveListName(const QStandardItemModel* model, int index) {
    const QStandardItem* item = model->item(index);
    return item ? item->data(EntryNameRole).toString() : QString();
}

void saveListSelect(QListView* view, int index) {
    QItemSelectionModel* selection = view->selectionModel();
    // A row past the end clears the selection just as -1 does: index 4 in a list of four rows
    // selects nothing.
    if (index < 0 || index >= view->model()->rowCount()) {
        selection->clear();
        return;
    }
    const QModelIndex at = view->model()->index(index, 0);
    selection->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect);
    view->scrollTo(at);
}

} // namespace orv

#pragma once
// The list of the Save folder's entries that the profile dialogs show: folders first, then
// files, each group in Russian order, hidden items included; every item keeps its name on
// disk beside the text the user may be editing.

#include <QString>
#include <Qt>

class QListView;
class QStandardItemModel;

namespace orv {

inline constexpr int EntryNameRole = Qt::UserRole + 1;

// One selection, no context menu, the selection as visible without the focus.
void setUpSaveList(QListView* view, QStandardItemModel* model);
// Fills the model from the Save folder; editable items may be renamed in place.
void fillSaveList(QStandardItemModel* model, bool editable);

int saveListCount(const QStandardItemModel* model);
int saveListSelected(const QListView* view); // -1: none
QString saveListName(const QStandardItemModel* model, int index);
void saveListSelect(QListView* view, int index); // -1: none

} // namespace orv

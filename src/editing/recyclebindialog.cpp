/*
 * Lists the deleted branches of one profile, puts a chosen one back or removes them all for good.
 * forOpenProfile or forProfile makes the choice before a show, and table() and folder() turn it
 * into either the navigator's table or the dialog's own. A show runs fillEntries, which reads the
 * bin into m_bin and builds one row per entry in the same order, and then fillPlaces, which offers
 * positions for the selected row. Restoring and emptying go through plans or calls of the store
 * and end in fillEntries, so rows and m_bin are renewed together.
 */
#include "editing/recyclebindialog.h"

#include "editing/branchquestion.h"
#include "editing/profilecheck.h"
#include "session/navigator.h"
#include "session/programstate.h"
#include "store/identifiers.h"
#include "store/layout.h"
#include "store/objects.h"
#include "widgets/desktop.h"
#include "widgets/guard.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTimer>
#include <QVBoxLayout>

namespace orv {

RecycleBinDialog* recycleBinDialog = nullptr;

namespace {

// Text that does not parse as an ISO date is shown as it is stored; 2024-03-05T14:07:00 becomes
// 05.03.2024 14:07.
QString shownDate(const QString& iso) {
    const QDateTime when = QDateTime::fromString(iso, Qt::ISODate);
    return when.isValid() ? when.toString(QStringLiteral("dd.MM.yyyy hh:mm")) : iso;
}

} // namespace

RecycleBinDialog::RecycleBinDialog(QWidget* parent) : DialogBase(parent) {
    setWindowTitle(QStringLiteral("Корзина"));
    setFixedBorder();
    setFixedSize(640, 420);

    m_entries = new QTreeWidget(this);
    m_entries->setColumnCount(3);
    m_entries->setHeaderLabels(
        {QStringLiteral("Ветвь"), QStringLiteral("Удалена"), QStringLiteral("Объектов")});
    m_entries->setRootIsDecorated(false);
    m_entries->setUniformRowHeights(true);
    m_entries->setSelectionMode(QAbstractItemView::SingleSelection);
    m_entries->header()->setStretchLastSection(false);
    m_entries->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_entries->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_entries->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);

    m_emptyNote = new QLabel(QStringLiteral("Корзина пуста."), this);
    m_emptyNote->setTextFormat(Qt::PlainText);
    m_emptyNote->setAlignment(Qt::AlignCenter);

    m_placeTitle = new QLabel(QStringLiteral("Куда восстановить:"), this);
    m_placeTitle->setTextFormat(Qt::PlainText);
    m_placeBox = new QComboBox(this);
    m_placeBox->setMinimumContentsLength(30);
    m_placeBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);

    m_restoreButton = new QPushButton(QStringLiteral("Восстановить"), this);
    m_emptyButton = new QPushButton(QStringLiteral("Очистить"), this);
    m_closeButton = new QPushButton(QStringLiteral("Закрыть"), this);
    // An auto-default button would take Enter when it has the focus; with this off, Enter goes to
    // the closing button instead.
    m_restoreButton->setAutoDefault(false);
    m_emptyButton->setAutoDefault(false);
    m_closeButton->setDefault(true);

    auto* places = new QHBoxLayout;
    places->addWidget(m_placeTitle);
    places->addWidget(m_placeBox, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_restoreButton);
    buttons->addWidget(m_emptyButton);
    buttons->addStretch(1);
    buttons->addWidget(m_closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_entries, 1);
    layout->addWidget(m_emptyNote);
    layout->addLayout(places);
    layout->addLayout(buttons);

    connectGuarded(m_entries, &QTreeWidget::itemSelectionChanged, this,
                   &RecycleBinDialog::fillPlaces);
    connectGuarded(m_restoreButton, &QPushButton::clicked, this,
                   &RecycleBinDialog::restoreSelected);
    connectGuarded(m_emptyButton, &QPushButton::clicked, this, &RecycleBinDialog::emptyBin);
    connectGuarded(m_closeButton, &QPushButton::clicked, this, &QDialog::accept);
    // onShown recovers and opens the own table, so its connection and table name must be set by
    // then.
    whileShown(
        [this] {
            if (m_openProfile)
                return;
            m_ownTable.setConnection(connectionStringOf(m_profileName));
            m_ownTable.setTableName(QStringLiteral("Main"));
        },
        [this] {
            m_ownTable.close();
            m_ownTable.setConnection(QString());
        });
}

void RecycleBinDialog::forOpenProfile() {
    m_openProfile = true;
    m_profileName.clear();
}

void RecycleBinDialog::forProfile(const QString& profileName) {
    m_openProfile = false;
    m_profileName = profileName;
}

// fillEntries, fillPlaces, restoreSelected and emptyBin take their table from here and so work
// alike for both choices. folder() tests the same flag, which keeps the records and the files of
// one operation in the same profile.
DataSet& RecycleBinDialog::table() {
    return m_openProfile ? navigator().table() : m_ownTable;
}

QString RecycleBinDialog::folder() const {
    return m_openProfile ? profileFolder() : profileFolderOf(m_profileName);
}

void RecycleBinDialog::onShown() {
    m_bin.clear();
    m_entries->clear();
    m_placeBox->clear();
    if (!m_openProfile) {
        // A change an earlier run left half done is finished or undone first; while its
        // journal stays, nothing here may change the profile.
        if (!RecoverProfile(m_ownTable, folder())) {
            // The rejection waits for the event loop, because the dialog is still in the middle of
            // being shown here. The return leaves the list empty and skips openTable.
            QTimer::singleShot(0, this, &QDialog::reject);
            return;
        }
        m_ownTable.openTable();
    }
    fillEntries();
}

void RecycleBinDialog::onHidden() {
    m_bin.clear();
    m_entries->clear();
    m_placeBox->clear();
}

void RecycleBinDialog::fillEntries() {
    m_entries->clear();
    m_bin = ReadRecycleBin(table().database());
    // selectedEntry uses the row number as an index into m_bin, so the rows must keep this order:
    // sorting the tree would restore the wrong branch.
    for (const BinEntry& e : m_bin)
        new QTreeWidgetItem(m_entries,
                            {e.name, shownDate(e.deletedAt), QString::number(e.objects)});
    const bool any = !m_bin.empty();
    m_entries->setVisible(any);
    m_emptyNote->setVisible(!any);
    m_emptyButton->setEnabled(any);
    if (any)
        m_entries->setCurrentItem(m_entries->topLevelItem(0));
    // With an empty bin no row gets selected and no selection signal follows, yet the place box
    // and the restore button must still be brought up to date.
    fillPlaces();
}

const BinEntry* RecycleBinDialog::selectedEntry() const {
    QTreeWidgetItem* item = m_entries->currentItem();
    const int row = item ? m_entries->indexOfTopLevelItem(item) : -1;
    // Rows and m_bin are not emptied at the same instant, and a selection signal may arrive in
    // between; row 2 against an already empty m_bin then gives null. The pointer is good only
    // until m_bin is next filled or cleared.
    return row >= 0 && size_t(row) < m_bin.size() ? &m_bin[size_t(row)] : nullptr;
}

// Every item of the box carries a pair as its data, the parent's ID and the connection number as
// text, which restoreSelected reads back.
void RecycleBinDialog::fillPlaces() {
    m_placeBox->clear();
    const BinEntry* entry = selectedEntry();
    if (entry) {
        DataSet& main = table();
        // The last character of an ID is the connection at its parent and the rest is the parent's
        // ID: 142 goes back below 14 at connection 2.
        const bool oldPlace = OldPlaceFree(main, *entry);
        if (oldPlace)
            m_placeBox->addItem(
                QStringLiteral("На прежнее место"),
                QStringList{entry->objectId.chopped(1), QString(entry->objectId.back())});
        // The centre, or the root of a profile no window shows.
        const QString target = m_openProfile ? State.CurrentObjectID : RootObjectID;
        const int at = main.find(col::ObjectID, target);
        // When the target has no record, only the old place can be offered.
        if (at >= 0) {
            // fieldText reads the current record, so the cursor has to stand on the target during
            // the loop. For the open profile this is the navigator's own table, hence its position
            // is put back afterwards; with no earlier position it stays on the target.
            const int saved = main.recNo();
            main.moveTo(at);
            const QString name = main.fieldText(col::ObjectName);
            std::vector<int> free;
            // The old place is offered once.
            for (int k = firstChildConnection(target); k <= 6; ++k)
                if (!isLinkToObject(main, main.fieldText(connectColumn(k))) &&
                    childObjectId(target, k).size() <= MaxObjectIdLength &&
                    !(oldPlace && childObjectId(target, k) == entry->objectId))
                    free.push_back(k);
            main.moveTo(saved >= 0 ? saved : at);
            for (int k : free)
                m_placeBox->addItem(QStringLiteral("К объекту «%1», связь %2").arg(name).arg(k),
                                    QStringList{target, QString::number(k)});
        }
    }
    m_placeBox->setEnabled(m_placeBox->count() > 0);
    m_restoreButton->setEnabled(entry && m_placeBox->count() > 0);
}

void RecycleBinDialog::restoreSelected() {
    const BinEntry* selected = selectedEntry();
    if (!selected || m_placeBox->currentIndex() < 0)
        return;
    // A copy, since the pointer leads into m_bin and would not outlive a refill.
    const BinEntry entry = *selected;
    const QStringList place = m_placeBox->currentData().toStringList();
    DataSet& main = table();
    // The plan is made before anything is executed, so a refusal leaves only a message to show and
    // the list to read again.
    const BranchPlan plan =
        PlanRestoreBranch(main, folder(), entry, place.value(0), place.value(1).toInt());
    if (plan.refused()) {
        messageBox(refusalMessage(plan));
        fillEntries();
        return;
    }
    // Only the open profile is shown by the navigator, so only its plan runs under
    // rebuildingOnFailure.
    if (m_openProfile)
        rebuildingOnFailure([&] { ExecutePlan(main, plan); });
    else
        ExecutePlan(main, plan);
    fillEntries();
}

void RecycleBinDialog::emptyBin() {
    if (m_bin.empty())
        return;
    if (!confirmBox(QStringLiteral("Удалить навсегда все ветви из корзины (%1)?\n"
                                   "Восстановить их будет нельзя.")
                        .arg(m_bin.size())))
        return;
    // The purge gets the same entries the question counted, not a fresh reading of the bin.
    PurgeRecycleBin(table().database(), folder(), m_bin);
    fillEntries();
}

} // namespace orv

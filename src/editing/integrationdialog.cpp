#include "editing/integrationdialog.h"

#include "editing/profilebusy.h"
#include "editing/savefolderlist.h"
#include "platform/errors.h"
#include "session/navigator.h"
#include "session/programstate.h"
#include "store/identifiers.h"
#include "store/integration.h"
#include "store/layout.h"
#include "store/names.h"
#include "store/profiles.h"
#include "widgets/desktop.h"
#include "widgets/guard.h"
#include "widgets/windowhelpers.h"

#include <QDir>
#include <QFileIconProvider>
#include <QStandardItemModel>
#include <algorithm>

namespace orv {

IntegrationDialog* integrationDialog = nullptr;

namespace {

QString refusalMessage(const IntegrationPlan& plan, const QString& source) {
    switch (plan.check) {
    case Integration::NoSourceRoot:
        return QStringLiteral("В профиле «%1» нет корневого объекта «%2».")
            .arg(source, plan.offending);
    case Integration::PositionTaken:
        return QStringLiteral("Эта позиция уже занята другим объектом.");
    case Integration::DuplicateId:
        return QStringLiteral("Объект с идентификатором «%1» уже существует.").arg(plan.offending);
    case Integration::FolderInTheWay:
        return QStringLiteral("На месте папки нового объекта уже есть «%1».").arg(plan.offending);
    case Integration::SourceUnfinished:
        return QStringLiteral("В профиле «%1» осталось незавершённое изменение.\nОткройте "
                              "этот профиль, чтобы оно было завершено или отменено, и повторите "
                              "интеграцию.")
            .arg(source);
    case Integration::Ready:
        break;
    }
    return QString();
}

QString leftOutQuestion(const LeftOutBranch& branch, const QString& source) {
    return QStringLiteral("Ветку «%1» (объектов: %2) на первой связи корня профиля «%3» нельзя "
                          "поместить: первая связь нового объекта ведёт к его родителю.\n"
                          "Интегрировать профиль без этой ветки?")
        .arg(branch.name, QString::number(branch.objects), source);
}

// The links as paths in the other profile's folder.
QString leftOutLinksMessage(const QStringList& links, const QString& sourceFolder) {
    constexpr int Shown = 5;
    const QDir source(sourceFolder);
    QString text = QStringLiteral("Символические ссылки, ведущие за пределы папки своего "
                                  "объекта, не скопированы (%1):")
                       .arg(links.size());
    for (int i = 0; i < std::min<int>(Shown, links.size()); ++i)
        text += QStringLiteral("\n«%1»").arg(source.relativeFilePath(links[i]));
    if (links.size() > Shown)
        text += QStringLiteral("\n…");
    return text;
}

// However OK ends, neither profile's database stays held by these data sets.
struct Released {
    IntegrationDialog& form;
    ~Released() {
        for (DataSet* set : {&form.ADOTable1, &form.ADOQuery1, &form.ADOQuery2}) {
            set->close();
            set->setConnection(QString());
        }
        ReleaseQueries();
    }
};

} // namespace

IntegrationDialog::IntegrationDialog(QWidget* parent) : DialogBase(parent) {
    setWindowTitle(QStringLiteral("Интеграция профиля"));
    setFixedBorder();
    setFixedSize(441, 396);

    Label1 = new QLabel(QStringLiteral("Интеграция профиля"), this);
    Label1->setFont(boldFont(font(), 28));
    Label1->setGeometry(8, 4, 425, 44);

    Model = new QStandardItemModel(this);
    ShellListView1 = new QListView(this);
    ShellListView1->setGeometry(8, 52, 425, 296);
    setUpSaveList(ShellListView1, Model);
    ShellListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);

    const QFont bold = boldFont(font());
    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn1->setGeometry(8, 356, 208, 32);
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("Закрыть"), this);
    BitBtn2->setGeometry(225, 356, 208, 32);
    for (QPushButton* b : {BitBtn1, BitBtn2})
        b->setFont(bold);

    connectGuarded(BitBtn1, &QPushButton::clicked, this, &IntegrationDialog::BitBtn1Click);
    connectGuarded(BitBtn2, &QPushButton::clicked, this, &IntegrationDialog::BitBtn2Click);
}

int IntegrationDialog::itemCount() const {
    return saveListCount(Model);
}

int IntegrationDialog::selectedIndex() const {
    return saveListSelected(ShellListView1);
}

QString IntegrationDialog::itemName(int index) const {
    return saveListName(Model, index);
}

void IntegrationDialog::selectItem(int index) {
    saveListSelect(ShellListView1, index);
}

// The list is read from the Save folder by its path: the current directory stays the
// current object's folder, which activation and the documents rely on.
void IntegrationDialog::onShown() {
    fillSaveList(Model, false);
    selectItem(itemCount() > 0 ? 0 : -1);
    ShellListView1->setFocus();
}

void IntegrationDialog::BitBtn1Click() {
    if (itemCount() == 0)
        return;
    const int selected = selectedIndex();
    if (selected < 0) {
        messageBox(QStringLiteral("Выберите профиль в списке."));
        return;
    }
    SourceProfile = itemName(selected);
    SourceDatabasePath = databasePathOf(SourceProfile);
    // The open profile is no source of its own, however its name is spelt.
    if (sameProfileName(SourceProfile, State.ProfileName))
        return;
    if (!IsProfile(SourceProfile)) {
        messageBox(notAProfileMessage(SourceProfile));
        return;
    }

    Navigator& shell = navigator();
    const QString current = State.CurrentObjectID;
    const int k = connectionOfDirection(Slot, FindRoot(current));
    IntegrationPlan plan;
    {
        const Released released{*this};
        for (DataSet* set : {&ADOTable1, &ADOQuery1, &ADOQuery2})
            set->setConnection(connectionStringOf(SourceProfile));
        shell.query1().setConnection(connectionString());
        shell.query2().setConnection(connectionString());
        plan = PlanIntegration({shell.table(), shell.query1(), shell.query2()}, profileFolder(),
                               current, k, {ADOTable1, ADOQuery1, ADOQuery2},
                               profileFolderOf(SourceProfile));
    }
    if (plan.check != Integration::Ready) {
        messageBox(refusalMessage(plan, SourceProfile));
        return;
    }
    // Asked before anything is copied; without a "Да" nothing is.
    if (plan.leftOut && !confirmBox(leftOutQuestion(*plan.leftOut, SourceProfile)))
        return;

    try {
        CarryOutIntegration(shell.table(), plan);
    } catch (...) {
        // The table was read again after the rollback; the view follows it.
        const std::exception_ptr original = std::current_exception();
        try {
            shell.LoadTree(current);
        } catch (...) {
        }
        try {
            std::rethrow_exception(original);
        } catch (const Error& e) {
            // The file and the reason follow the news that nothing of the copy stayed.
            throw Error(QStringLiteral("Интеграция профиля «%1» не выполнена, открытый профиль "
                                       "остался как был.\n%2")
                            .arg(SourceProfile, e.message()));
        }
    }
    shell.LoadTree(current);
    if (!plan.leftOutLinks.isEmpty())
        messageBox(leftOutLinksMessage(plan.leftOutLinks, plan.sourceFolder));
    accept();
}

void IntegrationDialog::BitBtn2Click() {
    reject();
}

} // namespace orv

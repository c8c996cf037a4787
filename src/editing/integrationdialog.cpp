/*
 * Lets the user pick a profile from the Save folder and copies its object tree into the open
 * profile. OK first rejects a missing choice, the open profile itself and a folder that is no
 * profile. It then binds data sets to both databases just long enough to compute a plan. Refusals
 * and the question about a branch that cannot be placed come after those data sets are released
 * and before anything is copied. The plan is then carried out and the view reloaded, whether the
 * copy succeeds or fails.
 */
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

// Ready has no message and gives an empty string; the caller asks for a text only when the check
// has another value. What plan.offending holds depends on the case: an object identifier in some,
// the thing occupying a folder's place in another.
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

// A copied root becomes a child here, and a child's first connection is reserved for its parent.
// Whatever hung on that connection in the source therefore has no place, and the user must agree
// to lose it from the copy.
QString leftOutQuestion(const LeftOutBranch& branch, const QString& source) {
    return QStringLiteral("Ветку «%1» (объектов: %2) на первой связи корня профиля «%3» нельзя "
                          "поместить: первая связь нового объекта ведёт к его родителю.\n"
                          "Интегрировать профиль без этой ветки?")
        .arg(branch.name, QString::number(branch.objects), source);
}

// The links as paths in the other profile's folder.
QString leftOutLinksMessage(const QStringList& links, const QString& sourceFolder) {
    // Limits the height of the message while the heading still gives the full count: with 7 links
    // it says 7, lists five paths and ends with a line holding an ellipsis.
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
    IntegrationDialog& dialog;
    // Runs when the planning block ends, by an exception as well as normally. Closing comes before
    // clearing the connection, and the shell's two queries are released along with the three
    // source sets.
    ~Released() {
        for (DataSet* set :
             {&dialog.m_sourceObjects, &dialog.m_sourceTerms, &dialog.m_sourceQuestions}) {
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

    m_title = new QLabel(QStringLiteral("Интеграция профиля"), this);
    m_title->setFont(boldFont(font(), 28));
    m_title->setGeometry(8, 4, 425, 44);

    m_listModel = new QStandardItemModel(this);
    m_profileList = new QListView(this);
    m_profileList->setGeometry(8, 52, 425, 296);
    // The list model and view are handled through the shared save list helpers, here and in the
    // small accessors below.
    setUpSaveList(m_profileList, m_listModel);
    // The entries stand for folders on disk, so typing over a name in this list must not be
    // possible.
    m_profileList->setEditTriggers(QAbstractItemView::NoEditTriggers);

    const QFont bold = boldFont(font());
    m_okButton = new QPushButton(QStringLiteral("OK"), this);
    m_okButton->setGeometry(8, 356, 208, 32);
    m_okButton->setDefault(true);
    m_closeButton = new QPushButton(QStringLiteral("Закрыть"), this);
    m_closeButton->setGeometry(225, 356, 208, 32);
    for (QPushButton* b : {m_okButton, m_closeButton})
        b->setFont(bold);

    connectGuarded(m_okButton, &QPushButton::clicked, this,
                   &IntegrationDialog::integrateChosenProfile);
    connectGuarded(m_closeButton, &QPushButton::clicked, this, &QDialog::reject);
}

int IntegrationDialog::itemCount() const {
    return saveListCount(m_listModel);
}

int IntegrationDialog::selectedIndex() const {
    return saveListSelected(m_profileList);
}

QString IntegrationDialog::itemName(int index) const {
    return saveListName(m_listModel, index);
}

void IntegrationDialog::selectItem(int index) {
    saveListSelect(m_profileList, index);
}

// The list is read from the Save folder by its path: the current directory stays the
// current object's folder, which activation and the documents rely on.
void IntegrationDialog::onShown() {
    fillSaveList(m_listModel, false);
    // Preselects the first entry so that OK works at once; an empty list gets -1, which stands for
    // no selection.
    selectItem(itemCount() > 0 ? 0 : -1);
    m_profileList->setFocus();
}

void IntegrationDialog::integrateChosenProfile() {
    // With nothing to choose from, OK does nothing and the dialog stays open; a list without a
    // selection gets a message instead.
    if (itemCount() == 0)
        return;
    const int selected = selectedIndex();
    if (selected < 0) {
        messageBox(QStringLiteral("Выберите профиль в списке."));
        return;
    }
    m_sourceProfile = itemName(selected);
    m_sourceDatabasePath = databasePathOf(m_sourceProfile);
    // The open profile is no source of its own, however its name is spelt.
    if (sameProfileName(m_sourceProfile, State.ProfileName))
        return;
    if (!IsProfile(m_sourceProfile)) {
        messageBox(notAProfileMessage(m_sourceProfile));
        return;
    }

    Navigator& shell = navigator();
    const QString current = State.CurrentObjectID;
    // The slot is a direction around the centre; the plan needs the connection number, which
    // depends on the root as well.
    const int k = connectionOfDirection(m_slot, FindRoot(current));
    IntegrationPlan plan;
    {
        // Created before the first connection is set, so a failure halfway through the binding or
        // in the planning still unbinds everything.
        const Released released{*this};
        for (DataSet* set : {&m_sourceObjects, &m_sourceTerms, &m_sourceQuestions})
            set->setConnection(connectionStringOf(m_sourceProfile));
        shell.query1().setConnection(connectionString());
        shell.query2().setConnection(connectionString());
        plan = PlanIntegration({shell.table(), shell.query1(), shell.query2()}, profileFolder(),
                               current, k, {m_sourceObjects, m_sourceTerms, m_sourceQuestions},
                               profileFolderOf(m_sourceProfile));
    }
    // Checked outside the block above, so no message box waits for the user while the source
    // database is still bound.
    if (plan.check != Integration::Ready) {
        messageBox(refusalMessage(plan, m_sourceProfile));
        return;
    }
    // Asked before anything is copied; without a "Да" nothing is.
    if (plan.leftOut && !confirmBox(leftOutQuestion(*plan.leftOut, m_sourceProfile)))
        return;

    try {
        CarryOutIntegration(shell.table(), plan);
    } catch (...) {
        // The table was read again after the rollback; the view follows it.
        const std::exception_ptr original = std::current_exception();
        // A failure to reload the view is swallowed on purpose: the error that stopped the
        // integration was captured first and is the one to report.
        try {
            shell.LoadTree(current);
        } catch (...) {
        }
        // Rethrowing sorts the captured exception by type. An Error is wrapped with the profile's
        // name and its own message as the second line; any other type passes through unchanged.
        try {
            std::rethrow_exception(original);
        } catch (const Error& e) {
            // The file and the reason follow the news that nothing of the copy stayed.
            throw Error(QStringLiteral("Интеграция профиля «%1» не выполнена, открытый профиль "
                                       "остался как был.\n%2")
                            .arg(m_sourceProfile, e.message()));
        }
    }
    // The links that were not copied are reported only after the new branch is visible; they do
    // not make the integration fail.
    shell.LoadTree(current);
    if (!plan.leftOutLinks.isEmpty())
        messageBox(leftOutLinksMessage(plan.leftOutLinks, plan.sourceFolder));
    accept();
}

} // namespace orv

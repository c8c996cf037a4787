// Integrating a profile of 10,000 objects: what the user waits for between OK in the
// integration dialog and the redrawn navigator (the plan from both databases, the rows,
// terms and questions in one transaction, 10,000 folder copies, one reload of the table and
// the rebuild). The floor it is compared with is 2 s.

#include "editing/integrationdialog.h"
#include "platform/jpeg.h"
#include "platform/paths.h"
#include "session/programstate.h"
#include "store/database.h"
#include "store/dataset.h"
#include "store/identifiers.h"
#include "store/layout.h"
#include "tests/support/shellfixture.h"

#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>
#include <deque>
#include <unistd.h>

using namespace orv;

namespace {

constexpr double FloorMs = 2000;
const QString SourceName = QStringLiteral("Большой");

// A profile of `count` objects grown breadth-first along connections 2 to 6; every object
// has a folder with a note, a term and a question; a tenth of the terms repeat an earlier
// one in another letter case, and every twentieth object has a second question of the
// same number. The objects near the root carry pictograms.
void writeSourceProfile(int count) {
    const QString folder = profileFolderOf(SourceName);
    QDir().mkpath(folder);
    QFile::copy(dataFile(QStringLiteral("New.bas")), connectionStringOf(SourceName));
    auto db = Database::open(connectionStringOf(SourceName));
    Transaction t(*db);
    db->exec(QStringLiteral("DELETE FROM Main"));
    Statement row(*db, QStringLiteral("INSERT INTO Main (ObjectID, ObjectName, ConnectObject1, "
                                      "ConnectObject2, ConnectObject3, ConnectObject4, "
                                      "ConnectObject5, ConnectObject6, ConnectDoc1) "
                                      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)"));
    Statement term(*db, QStringLiteral("INSERT INTO AlphabeticalaIndex (ObjectID, Term) "
                                       "VALUES (?1, ?2)"));
    Statement question(*db, QStringLiteral("INSERT INTO Questions (ObjectID, NumberOfTheQuestion, "
                                           "Question_F, Answer1_F, NumberOfTheCorrectAnswer_F, "
                                           "Question_S, NumberOfTheCorrectAnswer_S) "
                                           "VALUES (?1, ?2, ?3, ?4, 1, ?5, 2)"));
    const QImage pictures[4] = {QImage(), test::solidPicture(43, 33, Qt::red),
                                test::solidPicture(130, 100, Qt::green),
                                test::solidPicture(391, 299, Qt::blue)};
    std::deque<QString> queue{RootObjectID};
    int made = 0;
    while (!queue.empty() && made < count) {
        const QString id = queue.front();
        queue.pop_front();
        QString links[6];
        links[0] = id == RootObjectID ? NoLink : id.chopped(1);
        for (int k = 2; k <= 6; ++k) {
            const bool exists = made + int(queue.size()) + 1 < count;
            links[k - 1] = exists ? childObjectId(id, k) : NoLink;
            if (exists)
                queue.push_back(links[k - 1]);
        }
        row.bind(1, id);
        row.bind(2, QStringLiteral("Объект ") + id);
        for (int k = 0; k < 6; ++k)
            row.bind(3 + k, links[k]);
        row.bind(9, QStringLiteral("Конспект"));
        row.step();
        row.reset();
        term.bind(1, id);
        term.bind(2, made % 10 == 9 ? QStringLiteral("ТЕРМИН %1").arg(made - 9)
                                    : QStringLiteral("термин %1").arg(made));
        term.step();
        term.reset();
        for (int q = 0; q < (made % 20 == 0 ? 2 : 1); ++q) {
            question.bind(1, id);
            question.bind(2, 1);
            question.bind(3, QStringLiteral("Что такое объект %1?").arg(id));
            question.bind(4, QStringLiteral("Ответ"));
            question.bind(5, QStringLiteral("Вопрос о %1").arg(id));
            question.step();
            question.reset();
        }
        const QString objectFolder = objectFolderIn(folder, id);
        QDir().mkdir(objectFolder);
        QFile note(objectFolder + QStringLiteral("/Конспект.doc"));
        note.open(QIODevice::WriteOnly);
        note.write(QByteArray(2048, 'x'));
        if (id.size() <= 3)
            for (int level = 1; level <= 3; ++level) {
                QDir().mkpath(pictogramFolder(objectFolder));
                writeJpeg(pictures[level], folder, pictogramFile(objectFolder, level));
            }
        ++made;
    }
    t.commit();
}

// Takes the copied branch "11" out of the open profile again, folders included.
void removeCopy(NavigatorWindow& shell) {
    DataSet& table = shell.m_objects;
    Database& db = table.database();
    db.exec(QStringLiteral("DELETE FROM Main WHERE ObjectID LIKE '11%'"));
    db.exec(QStringLiteral("DELETE FROM AlphabeticalaIndex WHERE ObjectID LIKE '11%'"));
    db.exec(QStringLiteral("DELETE FROM Questions WHERE ObjectID LIKE '11%'"));
    db.exec(QStringLiteral("UPDATE Main SET ConnectObject1 = '0' WHERE ObjectID = '1'"));
    const QDir profile(profileFolder());
    for (const QString& name : profile.entryList({QStringLiteral("11*")}, QDir::Dirs))
        QDir(profile.filePath(name)).removeRecursively();
    table.reopen();
    shell.LoadTree(RootObjectID);
    ::sync(); // the removal's disk work is not charged to the next integration
}

void BM_IntegrateProfile(benchmark::State& state) {
    const int objects = int(state.range(0));
    test::ShellFixture f;
    f.profile();
    writeSourceProfile(objects);
    ::sync();
    f.open();
    IntegrationDialog& dialog = *integrationDialog;
    for (auto _ : state) {
        state.PauseTiming();
        dialog.m_slot = 0; // connection 1 of the root: the copy is "11"
        dialog.show();
        for (int i = 0; i < dialog.itemCount(); ++i)
            if (dialog.itemName(i) == SourceName)
                dialog.selectItem(i);
        state.ResumeTiming();

        dialog.m_okButton->click();

        state.PauseTiming();
        DataSet check;
        check.setConnection(connectionString());
        check.openTable();
        if (!f.ui.messages.isEmpty() || !f.ui.errors.isEmpty() ||
            check.recordCount() != objects + 1) {
            state.SkipWithError("the integration did not go through");
            break;
        }
        check.close();
        check.setConnection(QString());
        removeCopy(f.shell());
        state.ResumeTiming();
    }
    state.counters["objects"] = objects;
    state.counters["floor_ms"] = FloorMs;
    state.SetLabel("floor 2000 ms");
}

} // namespace

BENCHMARK(BM_IntegrateProfile)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(5);

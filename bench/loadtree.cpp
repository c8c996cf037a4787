// The rebuild of the view: LoadTree of a full four-level figure (259 lookups, pictograms at
// levels 1 to 3) in a profile just big enough to fill it and in one of 100,000 objects,
// and the opening of the large profile's table.

#include "platform/jpeg.h"
#include "platform/paths.h"
#include "shell/spheretree.h"
#include "shell/view.h"
#include "store/database.h"
#include "store/dataset.h"
#include "store/identifiers.h"
#include "store/layout.h"
#include "store/state.h"
#include "tests/support/fixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <benchmark/benchmark.h>
#include <deque>

using namespace orv;

namespace {

long residentKb() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// A profile of `count` objects, grown breadth-first from the root so the view around "1"
// is full; pictograms for the objects that can be drawn at levels 1 to 3 around the root.
struct BenchProfile {
    test::TempProgramFolder program;
    QString name;

    BenchProfile(const QString& profileName, int count) : name(profileName) {
        State.ProfileName = name;
        State.DatabasePath = databasePathOf(name);
        const QString folder = profileFolderOf(name);
        QDir().mkpath(folder);
        QFile::copy(dataFile(QStringLiteral("New.bas")), connectionStringOf(name));
        auto db = Database::open(connectionStringOf(name));
        Transaction t(*db);
        db->exec(QStringLiteral("DELETE FROM Main"));
        Statement insert(
            *db, QStringLiteral("INSERT INTO Main (ObjectID, ObjectName, ConnectObject1, "
                                "ConnectObject2, ConnectObject3, ConnectObject4, ConnectObject5, "
                                "ConnectObject6) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)"));
        std::deque<QString> queue{RootObjectID};
        int made = 0;
        const QImage pictures[4] = {QImage(), test::solidPicture(43, 33, Qt::red),
                                    test::solidPicture(130, 100, Qt::green),
                                    test::solidPicture(391, 299, Qt::blue)};
        while (!queue.empty() && made < count) {
            const QString id = queue.front();
            queue.pop_front();
            const bool root = id == RootObjectID;
            QString links[6];
            links[0] = root ? QString() : id.left(id.size() - 1); // the parent
            for (int k = root ? 1 : 2; k <= 6; ++k) {
                const QString child = childObjectId(id, k);
                const bool exists = made + int(queue.size()) + 1 < count;
                links[k - 1] = exists ? child : NoLink;
                if (exists)
                    queue.push_back(child);
            }
            insert.bind(1, id);
            insert.bind(2, QStringLiteral("Объект ") + id);
            for (int k = 0; k < 6; ++k)
                insert.bind(3 + k, links[k].isEmpty() ? NoLink : links[k]);
            insert.step();
            insert.reset();
            const QString objFolder = objectFolderIn(folder, id);
            QDir().mkdir(objFolder);
            if (id.size() <= 3)
                for (int level = 1; level <= 3; ++level) {
                    QDir().mkpath(pictogramFolder(objFolder));
                    writeJpeg(pictures[level], pictogramFile(objFolder, level));
                }
            ++made;
        }
        t.commit();
    }
};

void runLoadTree(benchmark::State& state, int objects) {
    BenchProfile profile(QStringLiteral("Bench"), objects);
    DataSet table;
    table.setConnection(connectionString());
    table.openTable();
    RebuildTree(table, RootObjectID); // first lookups build the index, pictures the cache
    for (auto _ : state) {
        RebuildTree(table, RootObjectID);
        benchmark::DoNotOptimize(View.RootSphere.get());
    }
    state.counters["objects"] = table.recordCount();
    View.RootSphere.reset();
}

void BM_LoadTree_Small(benchmark::State& state) {
    runLoadTree(state, 300);
}
void BM_LoadTree_Large(benchmark::State& state) {
    runLoadTree(state, 100000);
}

void BM_OpenLargeTable(benchmark::State& state) {
    BenchProfile profile(QStringLiteral("Bench"), 100000);
    const long before = residentKb();
    long peak = 0;
    for (auto _ : state) {
        DataSet table;
        table.setConnection(connectionString());
        table.openTable();
        table.locate(QStringLiteral("ObjectID"), QStringLiteral("1"));
        peak = std::max(peak, residentKb());
        benchmark::DoNotOptimize(table.recordCount());
    }
    state.counters["resident_MB"] = peak / 1024.0;
    state.counters["added_MB"] = (peak - before) / 1024.0;
}

} // namespace

BENCHMARK(BM_LoadTree_Small)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadTree_Large)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenLargeTable)->Unit(benchmark::kMillisecond)->Iterations(3);

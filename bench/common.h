#pragma once
// What the benchmark programs share: a program folder kept in the build folder, with the
// benchmark profiles built into it once; the whole program's navigator shown on the
// offscreen screen; the resident memory of the process; and the floors each figure is
// printed beside.

#include "editing/profilebusy.h"
#include "platform/jpeg.h"
#include "platform/paths.h"
#include "session/programstate.h"
#include "shell/navigatorwindow.h"
#include "shell/view.h"
#include "shell/windowcreation.h"
#include "store/database.h"
#include "store/identifiers.h"
#include "store/layout.h"
#include "tests/support/fixture.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <deque>
#include <vector>

namespace orv::bench {

// Raised whenever the way the profiles are built changes: older ones are built again.
inline const QByteArray ProfileLayout = "profile layout 2: full tree, pictograms to depth 3\n";

inline const QSize Sizes[] = {{1920, 1080}, {3840, 2160}};

// <build>/bench-data: Data, copied from the generated one on every run, and Save.
inline QString programFolder() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/bench-data");
}

inline void prepareProgramFolder() {
    resetProgramState();
    State.ProgramFolder = programFolder();
    QDir(dataFolder()).removeRecursively();
    test::copyTree(test::generatedDataFolder(), dataFolder());
    QDir().mkpath(saveFolder());
}

// A profile of `objects` objects grown breadth-first from the root, every object with its
// folder, so the view around "1" is full; pictograms of levels 1 to 3 for the objects that
// view can show with them. Built into a hidden folder and renamed into place when done.
inline void ensureProfile(const QString& name, int objects) {
    const QString folder = profileFolderOf(name);
    const QString stamp = joinPath(folder, QStringLiteral(".bench-layout"));
    QFile stampFile(stamp);
    if (stampFile.open(QIODevice::ReadOnly) && stampFile.readAll() == ProfileLayout)
        return;
    QDir(folder).removeRecursively();
    const QString part = joinPath(saveFolder(), QStringLiteral(".") + name + ".part");
    QDir(part).removeRecursively();
    QDir().mkpath(part);
    const QString dbFile = joinPath(part, DatabaseFileName);
    QFile::copy(dataFile(QStringLiteral("New.bas")), dbFile);
    {
        auto db = Database::open(dbFile);
        Transaction t(*db);
        db->exec(QStringLiteral("DELETE FROM Main"));
        Statement insert(
            *db, QStringLiteral("INSERT INTO Main (ObjectID, ObjectName, ConnectObject1, "
                                "ConnectObject2, ConnectObject3, ConnectObject4, ConnectObject5, "
                                "ConnectObject6) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)"));
        const QImage pictures[4] = {QImage(), test::solidPicture(43, 33, Qt::red),
                                    test::solidPicture(130, 100, Qt::green),
                                    test::solidPicture(391, 299, Qt::blue)};
        std::deque<QString> queue{RootObjectID};
        int made = 0;
        while (!queue.empty() && made < objects) {
            const QString id = queue.front();
            queue.pop_front();
            const bool root = id == RootObjectID;
            QString links[6];
            links[0] = root ? NoLink : id.left(id.size() - 1); // the parent
            for (int k = root ? 1 : 2; k <= 6; ++k) {
                const bool exists = made + int(queue.size()) + 1 < objects;
                links[k - 1] = exists ? childObjectId(id, k) : NoLink;
                if (exists)
                    queue.push_back(links[k - 1]);
            }
            insert.bind(1, id);
            insert.bind(2, QStringLiteral("Объект ") + id);
            for (int k = 0; k < 6; ++k)
                insert.bind(3 + k, links[k]);
            insert.step();
            insert.reset();
            const QString objFolder = objectFolderIn(part, id);
            QDir().mkdir(objFolder);
            if (id.size() <= 3) {
                QDir().mkpath(pictogramFolder(objFolder));
                for (int level = 1; level <= 3; ++level)
                    writeJpeg(pictures[level], objFolder, pictogramFile(objFolder, level));
            }
            ++made;
        }
        t.commit();
    }
    QFile out(joinPath(part, QStringLiteral(".bench-layout")));
    out.open(QIODevice::WriteOnly);
    out.write(ProfileLayout);
    out.close();
    QDir().rename(part, folder);
}

inline double residentMB() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

template <class F> double medianMs(int runs, F&& f) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    std::nth_element(ms.begin(), ms.begin() + runs / 2, ms.end());
    return ms[size_t(runs / 2)];
}

// The floor of every drawing figure: a plain fill of a canvas of the same size.
inline double fillFloorMs(QSize size) {
    QImage canvas(size, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    unsigned colour = 0;
    return medianMs(41, [&] {
        canvas.fill(QColor::fromRgb(0xff000000u | (++colour & 1)));
        benchmark::DoNotOptimize(canvas.constBits());
    });
}

// Times the loop body as the user waits for it and prints the floor beside it: its time
// and how many times the floor the figure is.
template <class Body>
void timeAgainstFloor(benchmark::State& state, const std::string& floorName, double floorMs,
                      Body&& body) {
    QElapsedTimer t;
    t.start();
    for (auto _ : state)
        body();
    const double ms = t.nsecsElapsed() / 1e6 / double(state.iterations());
    state.counters[floorName + "_ms"] = floorMs;
    state.counters["x_" + floorName] = ms / floorMs;
}

// The whole program on the offscreen screen: every form created over the kept program
// folder, the navigator shown at a size with a profile open, modal shows answered.
class RunningProgram {
public:
    RunningProgram() { createWindows(programFolder()); }
    ~RunningProgram() { destroyWindows(); }
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    // Opens the profile as the profile dialog's OK does, at the size.
    void open(const QString& profile, QSize size) {
        State.ProfileName = profile;
        navigatorWindow->resize(size);
        navigatorWindow->ApplySize();
        if (!navigatorWindow->isVisible()) {
            // Showing runs the queued LoadProfile, which opens ProfileName as the profile
            // dialog's OK would; a rejected dialog would end the program instead.
            m_ui.onModal = [](QDialog*) { return int(QDialog::Accepted); };
            navigatorWindow->show();
            settle();
            m_ui.onModal = nullptr;
        }
        navigatorWindow->OpenChosenProfile();
        paint();
    }
    // Lets Qt paint what was asked to be painted, as the event loop would next.
    static void paint() { QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest); }
    static void settle() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    NavigatorWindow& shell() { return *navigatorWindow; }

private:
    test::UiRecorder m_ui;
};

// Made once and left to the end of the process: its windows must not outlive the
// application object, which main destroys first.
inline RunningProgram& runningProgram() {
    static RunningProgram* n = new RunningProgram;
    return *n;
}

} // namespace orv::bench

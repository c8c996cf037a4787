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

#include <QBackingStore>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <vector>

namespace orv::bench {

// Raised whenever the way the profiles are built changes: older ones are built again.
inline const QByteArray ProfileLayout =
    "profile layout 3: full tree, photo-like pictograms to depth 3\n";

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

// A picture like a photograph for the pictogram of `seed`: soft light over the whole, shapes
// with edges, and grain, so that it decodes as slowly as a real one (one colour decodes two to
// three times faster).
inline QImage photoPicture(int w, int h, uint seed) {
    QImage img(w, h, QImage::Format_RGB32);
    quint32 grain = seed * 2654435761u + 1;
    const int hue = int(seed * 47 % 360);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            grain = grain * 1664525u + 1013904223u;
            const int noise = int(grain >> 27) - 16;
            const double fx = double(x) / w, fy = double(y) / h;
            const int r = int(90 + 120 * fx + 30 * std::sin(fy * 9 + hue)) + noise;
            const int g = int(60 + 110 * fy + 40 * std::sin(fx * 13)) + noise;
            const int b = int(140 - 80 * fx * fy + 50 * std::cos((fx + fy) * 7)) + noise;
            row[x] = qRgb(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
        }
    }
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    for (int k = 0; k < 6; ++k) {
        grain = grain * 1664525u + 1013904223u;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromHsv((hue + k * 61) % 360, 160 + k * 12, 100 + k * 25, 190));
        p.drawEllipse(QPointF((grain >> 8) % uint(w), (grain >> 16) % uint(h)), w / (4.0 + k),
                      h / (5.0 + k));
    }
    return img;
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
        const QSize pictureSizes[4] = {{0, 0}, {43, 33}, {130, 100}, {391, 299}};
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
                    writeJpeg(photoPicture(pictureSizes[level].width(),
                                           pictureSizes[level].height(), uint(made * 4 + level)),
                              objFolder, pictogramFile(objFolder, level));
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

// The resident memory of the process; with "VmHWM:" its peak since the last reset.
inline double residentMB(const QByteArray& field = "VmRSS:") {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').value(0).toDouble() / 1024;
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

// Run on the X server of `bench --x-server` (Qt's xcb platform), or offscreen.
inline bool onXServer() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// On the X server: waits until it has done every request sent, the copies of the last
// flush among them, so a figure holds the server's work as the user waits for it.
inline void waitForServer() {
    waitForWindowServer();
}

// The second floor on the X server: its copy of one whole frame of that size from the
// window's shared picture (MIT-SHM), as a flush of the whole window asks it.
inline double serverCopyFloorMs(QSize size) {
    QWindow window;
    window.setGeometry(QRect(QPoint(0, 0), size));
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        qFatal("the X server did not show the window of the copy floor");
    QBackingStore store(&window);
    store.resize(size);
    const QRegion whole(QRect(QPoint(0, 0), size));
    store.beginPaint(whole);
    static_cast<QImage*>(store.paintDevice())->fill(Qt::darkGray);
    store.endPaint();
    return medianMs(41, [&] {
        store.flush(whole);
        waitForServer();
    });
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

// A drawing figure beside its floors: the fill and, on the X server, the server's copy of a
// whole frame.
template <class Body>
void timeAgainstFrameFloors(benchmark::State& state, QSize size, Body&& body) {
    const double copyMs = onXServer() ? serverCopyFloorMs(size) : 0;
    timeAgainstFloor(state, "fill", fillFloorMs(size), body);
    if (copyMs > 0) {
        state.counters["xcopy_ms"] = copyMs;
        state.counters["x_xcopy"] = state.counters["x_fill"] * state.counters["fill_ms"] / copyMs;
    }
}

// The whole program on the offscreen screen or the X server: every form created over the
// kept program folder, the navigator shown at a size with a profile open, modal shows answered.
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
    static void paint() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        waitForServer();
    }
    // One move to the neighbour in `direction`, frame by frame as the timer drives it, each
    // frame painted, and the new view loaded and drawn.
    static void move(int direction) {
        View.AnimationStep = 0;
        View.ReturnDirection = oppositeDirection(direction);
        for (int s = 0; s <= AnimationSteps + 1; ++s) {
            navigatorWindow->onAnimationTick();
            paint();
        }
    }
    // The k-th of the moves a user makes: three down the tree, three back up, to other
    // children each time; -1 where the centre has no such neighbour.
    static int direction(int k) {
        const QString centre = State.CurrentObjectID;
        const QString parent = centre.left(centre.size() - 1);
        const bool up = centre != RootObjectID && (centre.size() >= 4 || (k / 3) % 2 == 1);
        int found = -1;
        for (int i = 0, child = 0; i < 6; ++i) {
            const QString& id = View.NeighbourIDs[size_t(i)];
            if (id != NoLink && (up ? id == parent : id != parent && child++ == k % 5))
                found = i;
        }
        return found;
    }
    static void moves(int count) {
        for (int k = 0, made = 0; made < count && k < 10 * count; ++k)
            if (const int d = direction(k); d >= 0) {
                move(d);
                ++made;
            }
    }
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

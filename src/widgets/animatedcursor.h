#pragma once
// Animated cursors: RIFF "ACON" files (.ani). Our reader turns one into QCursor frames;
// a player steps through them on a widget with a timer. Icons (.ico) are read here too.

#include <QCursor>
#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <vector>

namespace orv {

struct AnimatedCursor {
    std::vector<QCursor> frames;
    std::vector<int> delaysMs; // one per frame
    bool isNull() const { return frames.empty(); }
};

// Raises FileError for a missing, oversized or damaged file; the message says why.
AnimatedCursor readAniCursor(const QString& path);
// The same for bytes already in memory; nameForErrors names them in the messages.
AnimatedCursor decodeAniCursor(const QByteArray& data, const QString& nameForErrors);
// A cursor of the navigator: one that cannot be read is told as "Cursor not loaded" with
// the reason on the next line, and the result is empty, so the plain cursor stays.
AnimatedCursor loadCursorReported(const QString& path);

// An .ico file with all its images, read through the bounded reader (a pipe in its place
// never waits) and held to the same frame sizes as a cursor. Raises FileError.
QIcon readIconFile(const QString& path);

// Shows one animated cursor on a widget; setting the one already shown keeps its frame.
class CursorPlayer : public QObject {
public:
    explicit CursorPlayer(QWidget* target);
    void play(const AnimatedCursor* cursor); // null: the widget's plain cursor
    const AnimatedCursor* playing() const { return m_cursor; }

private:
    void step();
    QPointer<QWidget> m_target;
    const AnimatedCursor* m_cursor = nullptr;
    size_t m_frame = 0;
    QTimer m_timer;
};

} // namespace orv

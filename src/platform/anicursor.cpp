/*
 * Raises FileError for every cursor path it is given; the player only remembers its widget and the
 * cursor pointer.
 */
#include "platform/anicursor.h"

#include "platform/errors.h"

namespace orv {

AnimatedCursor readAniCursor(const QString& path) {
    throw FileError(QStringLiteral("Cursor reader not ready: %1").arg(path));
}

CursorPlayer::CursorPlayer(QWidget* target) : m_target(target) {}
void CursorPlayer::play(const AnimatedCursor* cursor) { m_cursor = cursor; }
void CursorPlayer::step() {}

} // namespace orv

/*
 * Checks typed names and shortens long texts for display. The profile name check builds on the
 * general one, and the lookup in the Save folder compares names by folded case.
 */
#include "store/names.h"

#include "store/database.h"
#include "store/layout.h"

#include <QDir>

namespace orv {

QString boundedText(const QString& text, qsizetype limit) {
    if (text.size() <= limit)
        return text;
    qsizetype keep = limit - 1;
    // When the first dropped unit is a low surrogate, its high half would end the kept text, so
    // that goes too: with limit 5, a pair at indexes 3 and 4 leaves three units before the "…".
    if (keep > 0 && text[keep].isLowSurrogate())
        --keep;
    return text.left(keep) + u'…';
}

QString joinedNamePath(const QStringList& names) {
    return names.join(QStringLiteral(" › "));
}

bool TestStrigCorrect(const QString& text) {
    static const QString forbidden = QStringLiteral("\\|/:<>*?\"§");
    for (QChar c : forbidden)
        if (text.contains(c))
            return false;
    return !text.isEmpty();
}

QString nameCharactersMessage() {
    return QStringLiteral("Введите данные без использования\nследующих знаков: \\/:*?\"<>|");
}

bool ProfileNameCorrect(const QString& name) {
    if (!TestStrigCorrect(name) || name == u'.' || name == QStringLiteral(".."))
        return false;
    for (QChar c : name)
        if (c.category() == QChar::Other_Control)
            return false;
    return true;
}

bool sameProfileName(const QString& a, const QString& b) {
    return foldCase(a) == foldCase(b);
}

bool ProfileExists(const QString& name) {
    // Files and hidden entries are listed along with folders, so any of them makes the name count
    // as taken.
    const QStringList entries =
        QDir(saveFolder())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries)
        if (sameProfileName(entry, name))
            return true;
    return false;
}

QString profileNameMessage() {
    return QStringLiteral("Введите данные без использования\nследующих знаков: \\/:*?\"<>|§");
}

} // namespace orv

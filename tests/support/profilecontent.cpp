/*
 * Fills a test profile with rows and files, and reads them back as lists of strings that a test
 * can compare. Every function opens what it needs by path, so the calls share nothing but the
 * profile on disk. addTaggedChild writes one identifier into each place of an object through the
 * row writers, and buildBranchTree repeats it over a small tree. objectContent reads one object in
 * the same twelve-item layout that taggedContent makes from a tag alone, while contentOf takes the
 * whole profile, for a comparison of before and after.
 */
#include "tests/support/profilecontent.h"

#include "platform/paths.h"
#include "store/database.h"
#include "store/identifiers.h"
#include "store/layout.h"
#include "store/schema.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace orv::test {

namespace {

QString databaseIn(const QString& profileFolder) {
    return joinPath(profileFolder, DatabaseFileName);
}

// Each row becomes one string, its cells joined by '|', so a cell that holds '|' itself cannot be
// told from two cells. A null value leaves the query without a bound parameter; an empty string
// that is not null is still bound.
QStringList select(const QString& database, const QString& sql, const QString& value = {}) {
    auto db = Database::open(database);
    // Declared after db, so the statement is destroyed before the connection it runs on.
    Statement st(*db, sql);
    if (!value.isNull())
        st.bind(1, value);
    QStringList rows;
    while (st.step()) {
        QStringList cells;
        for (int i = 0; i < st.columnCount(); ++i)
            cells << st.text(i);
        rows << cells.join(u'|');
    }
    return rows;
}

} // namespace

void addTerm(const QString& database, const QString& objectId, const QString& term) {
    auto db = Database::open(database);
    Statement st(*db, QStringLiteral("INSERT INTO AlphabeticalaIndex (ObjectID, Term) "
                                     "VALUES (?1, ?2)"));
    st.bind(1, objectId);
    st.bind(2, term);
    st.step();
}

// Both correct-answer columns get the constant 1; the number and the text are what tell questions
// apart.
void addQuestion(const QString& database, const QString& objectId, int number,
                 const QString& question) {
    auto db = Database::open(database);
    Statement st(*db, QStringLiteral("INSERT INTO Questions (ObjectID, NumberOfTheQuestion, "
                                     "Question_F, NumberOfTheCorrectAnswer_F, "
                                     "NumberOfTheCorrectAnswer_S) VALUES (?1, ?2, ?3, 1, 1)"));
    st.bind(1, objectId);
    st.bind(2, number);
    st.bind(3, question);
    st.step();
}

void addResult(const QString& database, const QString& objectId, const QString& time, double score,
               int questions, int wrongClicks) {
    auto db = Database::open(database);
    Statement st(*db,
                 QStringLiteral("INSERT INTO Results (ObjectID, TestTime, Score, "
                                "NumberOfQuestions, WrongClicks) VALUES (?1, ?2, ?3, ?4, ?5)"));
    st.bind(1, objectId);
    st.bind(2, time);
    // The score is bound as text in QString::number's default six significant digits: 50 becomes
    // "50" and 33.33333333 becomes "33.3333".
    st.bind(3, QString::number(score));
    st.bind(4, questions);
    st.bind(5, wrongClicks);
    st.step();
}

namespace {
// Shared by addTaggedChild and taggedContent, so the stored and the expected result cannot drift
// apart.
const QString TaggedResultTime = QStringLiteral("2026-01-05T10:00:00Z");
} // namespace

// The tag must be decimal digits within the range of int: toInt gives 0 for anything else, and the
// result would no longer tell its object.
QString addTaggedChild(ProfileBuilder& profile, const QString& parent, int k) {
    // The name has to carry the identifier before addChild returns it, so childObjectId works it
    // out from the same parent and k.
    const QString id =
        profile.addChild(parent, k, QStringLiteral("Объект ") + childObjectId(parent, k));
    profile.setField(id, QStringLiteral("ConnectDoc1"), QStringLiteral("Документ ") + id);
    addTerm(profile.database(), id, QStringLiteral("Термин ") + id);
    addQuestion(profile.database(), id, 1, QStringLiteral("Вопрос ") + id);
    // The tag as the number of questions: the result tells whose it is.
    addResult(profile.database(), id, TaggedResultTime, 50, id.toInt(), 1);
    QFile notes(joinPath(objectFolderIn(profile.folder(), id), QStringLiteral("notes.txt")));
    notes.open(QIODevice::WriteOnly);
    notes.write(id.toUtf8());
    return id;
}

// Parents come before their children, as later calls name identifiers that earlier ones made:
// child 5 of 12 is 125, the parent in the next call.
void buildBranchTree(ProfileBuilder& profile) {
    addTaggedChild(profile, RootObjectID, 2);
    addTaggedChild(profile, QStringLiteral("12"), 3);
    addTaggedChild(profile, QStringLiteral("123"), 4);
    addTaggedChild(profile, QStringLiteral("12"), 5);
    addTaggedChild(profile, QStringLiteral("125"), 3);
    addTaggedChild(profile, RootObjectID, 3);
    const QString deep = joinPath(objectFolderIn(profile.folder(), QStringLiteral("1253")),
                                  QStringLiteral("Рисунки/2024"));
    // QFile creates no folders, so both levels of the path are made first.
    QDir().mkpath(deep);
    QFile picture(joinPath(deep, QStringLiteral("схема.txt")));
    picture.open(QIODevice::WriteOnly);
    picture.write("1253 deep");
}

QStringList objectContent(const QString& profileFolder, const QString& objectId) {
    const QString db = databaseIn(profileFolder);
    const QStringList row = select(db,
                                   QStringLiteral("SELECT ObjectName, ConnectObject1, "
                                                  "ConnectObject2, ConnectObject3, ConnectObject4, "
                                                  "ConnectObject5, ConnectObject6, ConnectDoc1 "
                                                  "FROM Main WHERE ObjectID = ?1"),
                                   objectId);
    if (row.isEmpty())
        return {};
    // split keeps empty parts, so an empty link still holds its place among the eight cells.
    QStringList content = row[0].split(u'|');
    // The joined string is appended as one item even when there are no terms, so later items never
    // shift.
    content << select(db,
                      QStringLiteral("SELECT Term FROM AlphabeticalaIndex WHERE ObjectID = ?1 "
                                     "ORDER BY Term"),
                      objectId)
                   .join(u',');
    content << select(db,
                      QStringLiteral("SELECT NumberOfTheQuestion, Question_F FROM Questions "
                                     "WHERE ObjectID = ?1 ORDER BY NumberOfTheQuestion"),
                      objectId)
                   .join(u',');
    // rowid settles the order of results that share a time.
    content << select(db,
                      QStringLiteral("SELECT TestTime, NumberOfQuestions FROM Results "
                                     "WHERE ObjectID = ?1 ORDER BY TestTime, rowid"),
                      objectId)
                   .join(u',');
    const QString folder = objectFolderIn(profileFolder, objectId);
    QFile notes(joinPath(folder, QStringLiteral("notes.txt")));
    // A folder whose notes.txt cannot be opened gives an empty string, the same as an empty file;
    // only a missing folder gives "-".
    content << (!folderExists(folder)             ? QStringLiteral("-")
                : notes.open(QIODevice::ReadOnly) ? QString::fromUtf8(notes.readAll())
                                                  : QString());
    return content;
}

// Matches objectContent only when links has six items. For tag 123 the question is "1|Вопрос 123"
// and the last item is "123".
QStringList taggedContent(const QString& tag, const QStringList& links) {
    return QStringList{QStringLiteral("Объект ") + tag} + links +
           QStringList{QStringLiteral("Документ ") + tag, QStringLiteral("Термин ") + tag,
                       QStringLiteral("1|Вопрос ") + tag, TaggedResultTime + u'|' + tag, tag};
}

ProfileContent contentOf(const QString& profileFolder) {
    const QString db = databaseIn(profileFolder);
    ProfileContent c;
    c.main = select(db, QStringLiteral("SELECT ") + mainColumns().join(QStringLiteral(", ")) +
                            QStringLiteral(" FROM Main"));
    c.terms = select(db, QStringLiteral("SELECT ObjectID, Term FROM AlphabeticalaIndex"));
    c.questions = select(db, QStringLiteral("SELECT * FROM Questions"));
    c.results = select(db, QStringLiteral("SELECT * FROM Results"));
    QDirIterator it(profileFolder,
                    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The extra 1 drops the slash, so profileFolder must come without a trailing one: below
        // "/tmp/p", "/tmp/p/a/b" becomes "a/b".
        const QString name = path.mid(profileFolder.size() + 1);
        // The rows are compared above; the bytes of the database, and of files whose names begin
        // with its name, may differ while the rows are equal.
        if (name.startsWith(DatabaseFileName))
            continue;
        const QFileInfo info = it.fileInfo();
        // Asked before isDir, which follows a link and would report a link to a folder as a
        // folder.
        if (info.isSymLink()) {
            c.entries << name + QStringLiteral(" -> ") + info.symLinkTarget();
        } else if (info.isDir()) {
            c.entries << name + u'/';
        } else {
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            c.entries << name + QStringLiteral(": ") + QString::fromUtf8(f.readAll());
        }
    }
    // Neither the queries nor the iterator promise an order. Sorting makes == independent of it,
    // and duplicates stay, so a row stored twice still counts.
    for (QStringList* list : {&c.main, &c.terms, &c.questions, &c.results, &c.entries})
        list->sort();
    return c;
}

void PrintTo(const ProfileContent& c, std::ostream* os) {
    for (const QStringList* list : {&c.main, &c.terms, &c.questions, &c.results, &c.entries})
        *os << '\n' << list->join(QStringLiteral("; ")).toStdString();
}

} // namespace orv::test

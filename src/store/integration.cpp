#include "store/integration.h"

#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/workers.h"
#include "store/database.h"
#include "store/dataset.h"
#include "store/folders.h"
#include "store/identifiers.h"
#include "store/journal.h"
#include "store/layout.h"
#include "store/objects.h"
#include "store/profiles.h"
#include "store/results.h"
#include "store/schema.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace orv {

namespace {

// The thirteen fields a question is copied with, in this order; three of them are numbers.
const QStringList& questionFields() {
    static const QStringList fields = {QStringLiteral("NumberOfTheQuestion"),
                                       QStringLiteral("Question_F"),
                                       QStringLiteral("Answer1_F"),
                                       QStringLiteral("Answer2_F"),
                                       QStringLiteral("Answer3_F"),
                                       QStringLiteral("Answer4_F"),
                                       QStringLiteral("NumberOfTheCorrectAnswer_F"),
                                       QStringLiteral("Question_S"),
                                       QStringLiteral("Answer1_S"),
                                       QStringLiteral("Answer2_S"),
                                       QStringLiteral("Answer3_S"),
                                       QStringLiteral("Answer4_S"),
                                       QStringLiteral("NumberOfTheCorrectAnswer_S")};
    return fields;
}

// A number is written as a number, an empty one as nothing; a damaged one as it was read.
QVariant questionValue(const QString& field, const QString& text) {
    if (!field.startsWith(QStringLiteral("NumberOf")))
        return text;
    if (text.isEmpty())
        return QVariant();
    bool ok = false;
    const qint64 n = text.toLongLong(&ok);
    return ok ? QVariant(n) : QVariant(text);
}

// The cursor positions of the rows, grouped by their ObjectID, in table order.
QHash<QString, std::vector<int>> rowsByObject(DataSet& rows) {
    QHash<QString, std::vector<int>> byObject;
    const int id = rows.columnIndex(col::ObjectID);
    for (rows.first(); !rows.eof(); rows.next())
        byObject[foldCase(rows.fieldAt(id))].push_back(rows.recNo());
    return byObject;
}

void planTerms(IntegrationPlan& plan, ProfileTables target, ProfileTables source) {
    // A term the profile holds already, for any object and in any letter case, is dropped.
    QSet<QString> known;
    target.terms.openQuery(Query{tables::Terms, {col::Term}, {}, {}, {}});
    const int held = target.terms.columnIndex(col::Term);
    for (target.terms.first(); !target.terms.eof(); target.terms.next())
        known.insert(foldCase(target.terms.fieldAt(held)));

    source.terms.openQuery(Query{tables::Terms, {col::ObjectID, col::Term}, {}, {}, {}});
    const QHash<QString, std::vector<int>> termsOf = rowsByObject(source.terms);
    const int term = source.terms.columnIndex(col::Term);
    for (const IntegratedObject& object : plan.objects) {
        const auto rows = termsOf.constFind(foldCase(object.source));
        if (rows == termsOf.constEnd())
            continue;
        for (int row : *rows) {
            source.terms.moveTo(row);
            const QString& text = source.terms.fieldAt(term);
            if (!known.contains(foldCase(text))) {
                known.insert(foldCase(text));
                plan.terms.push_back({object.id(), text});
            }
        }
    }
}

void planQuestions(IntegrationPlan& plan, ProfileTables target, ProfileTables source) {
    // Numbers already taken under the new identifiers (rows an earlier object left behind).
    QSet<QString> planned;
    for (const IntegratedObject& object : plan.objects)
        planned.insert(foldCase(object.id()));
    QHash<QString, QSet<QString>> taken;
    target.questions.openQuery(
        Query{tables::Questions, {col::ObjectID, col::NumberOfTheQuestion}, {}, {}, {}});
    for (target.questions.first(); !target.questions.eof(); target.questions.next()) {
        const QString id = foldCase(target.questions.fieldAt(0));
        if (planned.contains(id))
            taken[id].insert(target.questions.fieldAt(1));
    }

    QStringList columns{col::ObjectID};
    columns += questionFields();
    source.questions.openQuery(Query{tables::Questions, columns, {}, {}, {}});
    const QHash<QString, std::vector<int>> questionsOf = rowsByObject(source.questions);
    for (const IntegratedObject& object : plan.objects) {
        const auto rows = questionsOf.constFind(foldCase(object.source));
        if (rows == questionsOf.constEnd())
            continue;
        QSet<QString>& numbers = taken[foldCase(object.id())];
        for (int row : *rows) {
            source.questions.moveTo(row);
            // Two questions with one number under one object become one.
            const QString& number = source.questions.fieldAt(1);
            if (numbers.contains(number))
                continue;
            numbers.insert(number);
            QVariantList values{object.id()};
            for (int f = 0; f < questionFields().size(); ++f)
                values << questionValue(questionFields()[f], source.questions.fieldAt(f + 1));
            plan.questions.push_back(std::move(values));
        }
    }
}

// The results of the copied objects go with them; a profile that never kept results has none.
void planResults(IntegrationPlan& plan, Database& source) {
    if (!hasResultsTable(source))
        return;
    QHash<QString, QString> copyOf;
    for (const IntegratedObject& object : plan.objects)
        copyOf.insert(foldCase(object.source), object.id());
    Statement rows(source, QStringLiteral("SELECT ") + resultColumns().join(QStringLiteral(", ")) +
                               QStringLiteral(" FROM Results ORDER BY rowid"));
    while (rows.step()) {
        const auto to = copyOf.constFind(foldCase(rows.text(0)));
        if (to == copyOf.constEnd())
            continue;
        QVariantList values{*to};
        for (int c = 1; c < resultColumns().size(); ++c)
            values << rows.text(c);
        plan.results.push_back(std::move(values));
    }
}

QString insertSql(const QString& table, const QStringList& columns) {
    QStringList marks;
    for (int i = 1; i <= columns.size(); ++i)
        marks << QStringLiteral("?%1").arg(i);
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
}

void insertAll(Statement& insert, const QVariantList& values) {
    for (int i = 0; i < values.size(); ++i)
        insert.bind(i + 1, values[i]);
    insert.step();
    insert.reset();
}

// Copies the folders of the plan's objects, a share of them on each of a few threads: the
// copies are independent, and most of their time is the file system's. What was made is
// added to copied, also when a copy fails; the first failure goes on once all have stopped.

} // namespace

QString IntegratedObjectID(const QString& sourceId, const QString& prefix, int cut) {
    return prefix + sourceId.mid(cut);
}

void IntegrationBranch(IntegrationPlan& plan, DataSet& source, const QString& s,
                       const QString& prefix, quint8 cut) {
    if (!locateObject(source, s))
        return;
    // Connection 1 is the parent's, never followed.
    bool child[7] = {};
    for (int c = 2; c <= 6; ++c) {
        locateObject(source, s);
        const QString link = source.fieldText(connectColumn(c));
        child[c] = link == childObjectId(s, c) && isLinkToObject(source, link);
        if (child[c])
            IntegrationBranch(plan, source, link, prefix, cut);
    }

    locateObject(source, s);
    const QString id = IntegratedObjectID(s, prefix, cut);
    // Name, program and documents as they are; the identifier and the links of the copy.
    QStringList row;
    for (const QString& column : mainColumns())
        row << source.fieldText(column);
    const auto set = [&row](const QString& column, const QString& value) {
        row[mainColumns().indexOf(column)] = value;
    };
    set(col::ObjectID, id);
    set(connectColumn(1), id.chopped(1)); // the parent
    for (int c = 2; c <= 6; ++c)
        set(connectColumn(c), child[c] ? childObjectId(id, c) : NoLink);
    plan.objects.push_back({s, row});
}

IntegrationPlan PlanIntegration(ProfileTables target, const QString& targetFolder,
                                const QString& parent, int k, ProfileTables source,
                                const QString& sourceFolder) {
    IntegrationPlan plan;
    plan.parent = parent;
    plan.connection = k;
    plan.root = childObjectId(parent, k);
    plan.sourceFolder = sourceFolder;
    plan.targetFolder = targetFolder;
    const auto refuse = [&plan](Integration why, const QString& what) {
        plan.check = why;
        plan.offending = what;
        return plan;
    };

    if (!locateObject(target.main, parent))
        throw DatabaseError(QStringLiteral("Объект «%1» не найден.").arg(parent));
    if (isLinkToObject(target.main, target.main.fieldText(connectColumn(k))))
        return refuse(Integration::PositionTaken, plan.root);

    // Its folders may be half renamed: only an open of that profile finishes or undoes it.
    if (entryExists(journalFile(sourceFolder)))
        return refuse(Integration::SourceUnfinished, journalFile(sourceFolder));

    source.main.setTableName(tables::Main);
    source.main.openTable();
    if (!locateObject(source.main, RootObjectID))
        return refuse(Integration::NoSourceRoot, RootObjectID);
    IntegrationBranch(plan, source.main, RootObjectID, plan.root, 1);
    locateObject(source.main, RootObjectID);
    const QString lost = source.main.fieldText(connectColumn(1));
    if (lost == childObjectId(RootObjectID, 1) && isLinkToObject(source.main, lost)) {
        IntegrationPlan walk;
        IntegrationBranch(walk, source.main, lost, QString(), 0); // only counted
        locateObject(source.main, lost);
        plan.leftOut =
            LeftOutBranch{lost, source.main.fieldText(col::ObjectName), int(walk.objects.size())};
    }

    for (const IntegratedObject& object : plan.objects) {
        if (target.main.find(col::ObjectID, object.id()) >= 0)
            return refuse(Integration::DuplicateId, object.id());
        const QString folder = objectFolderIn(targetFolder, object.id());
        if (entryExists(folder))
            return refuse(Integration::FolderInTheWay, folder);
    }
    // Looked for side by side, a share of the folders in each piece: the listings are the file
    // system's work.
    constexpr int Share = 256;
    std::vector<QStringList> links((plan.objects.size() + Share - 1) / Share);
    RunPiecesIf(links.size() > 1, int(links.size()), [&](int piece) {
        QStringList ids;
        for (size_t i = size_t(piece) * Share;
             i < std::min(plan.objects.size(), size_t(piece + 1) * Share); ++i)
            ids << plan.objects[i].source;
        links[size_t(piece)] = LinksLeftOutOfCopy(sourceFolder, ids);
    });
    for (const QStringList& some : links)
        plan.leftOutLinks += some;
    planTerms(plan, target, source);
    planQuestions(plan, target, source);
    planResults(plan, source.main.database());
    locateObject(target.main, parent);
    return plan;
}

void CarryOutIntegration(DataSet& main, const IntegrationPlan& plan) {
    if (plan.check != Integration::Ready)
        throw Error(QStringLiteral("Интеграция отклонена: «%1».").arg(plan.offending));
    const QString cwd = currentDir();
    Database& db = main.database();
    JournaledChange change(db, plan.targetFolder,
                           QStringLiteral("интеграция ветви «%1»").arg(plan.root));
    for (const IntegratedObject& object : plan.objects) {
        const QString from = objectFolderIn(plan.sourceFolder, object.source);
        if (folderExists(from)) // an object without folder stays one, as in the other profile
            change.copy(from, objectFolderIn(plan.targetFolder, object.id()));
    }
    try {
        change.run([&] {
            if (!locateObject(main, plan.parent))
                throw DatabaseError(QStringLiteral("Объект «%1» не найден.").arg(plan.parent));
            main.edit();
            main.setField(connectColumn(plan.connection), plan.root);
            main.post();

            // One prepared statement per table; the table is read again once, at the end.
            Statement rows(db, insertSql(tables::Main, mainColumns()));
            for (const IntegratedObject& object : plan.objects)
                insertAll(rows, QVariantList(object.row.begin(), object.row.end()));
            Statement terms(db, insertSql(tables::Terms, {col::ObjectID, col::Term}));
            for (const auto& [id, term] : plan.terms)
                insertAll(terms, {id, term});
            QStringList columns{col::ObjectID};
            columns += questionFields();
            Statement questions(db, insertSql(tables::Questions, columns));
            for (const QVariantList& question : plan.questions)
                insertAll(questions, question);
            if (!plan.results.empty()) {
                Statement results(db, insertSql(tables::Results, resultColumns()));
                for (const QVariantList& result : plan.results)
                    insertAll(results, result);
            }
        });
    } catch (...) {
        // The database has rolled back and the journal took the copies back; the error the
        // user sees is the one that stopped the change, not a later one.
        setCurrentDir(cwd);
        reopenAfterRollback(main, plan.parent);
        throw;
    }
    setCurrentDir(cwd);
    main.reopen();
    locateObject(main, plan.parent);
}

} // namespace orv

// Copying another profile's tree in as a branch: the identifiers, both links, folders,
// terms and questions of the copy, the refusals, and the rollback that leaves everything as
// it was.

#include "editing/profilebusy.h"
#include "platform/errors.h"
#include "platform/paths.h"
#include "session/programstate.h"
#include "store/database.h"
#include "store/dataset.h"
#include "store/identifiers.h"
#include "store/integration.h"
#include "store/journal.h"
#include "store/layout.h"
#include "store/objects.h"
#include "tests/support/faults.h"
#include "tests/support/fixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <gtest/gtest.h>
#include <memory>

using namespace orv;
using namespace orv::test;

namespace {

const QString Target = QStringLiteral("Цель");
const QString Source = QStringLiteral("Источник");

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Appends a row to a table of a profile; values are given column by column.
void addRow(const QString& profile, const QString& table,
            const std::vector<std::pair<QString, QVariant>>& values) {
    DataSet rows;
    rows.setConnection(connectionStringOf(profile));
    rows.setTableName(table);
    rows.openTable();
    rows.append();
    for (const auto& [column, value] : values) {
        if (value.typeId() == QMetaType::Int)
            rows.setField(column, qint64(value.toInt()));
        else
            rows.setField(column, value.toString());
    }
    rows.post();
}

void addTerm(const QString& profile, const QString& id, const QString& term) {
    addRow(profile, tables::Terms, {{col::ObjectID, id}, {col::Term, term}});
}

void addQuestion(const QString& profile, const QString& id, int number, const QString& text,
                 int correct = 2) {
    addRow(profile, tables::Questions,
           {{col::ObjectID, id},
            {col::NumberOfTheQuestion, number},
            {QStringLiteral("Question_F"), text},
            {QStringLiteral("Answer1_F"), QStringLiteral("а")},
            {QStringLiteral("NumberOfTheCorrectAnswer_F"), correct},
            {QStringLiteral("Question_S"), text + QStringLiteral(" (2)")},
            {QStringLiteral("NumberOfTheCorrectAnswer_S"), 4}});
}

// Every row of a table, all its columns, in table order.
QStringList rowsOf(const QString& profile, const QString& table) {
    const auto db = Database::open(connectionStringOf(profile));
    Statement st(*db, QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table));
    QStringList out;
    while (st.step()) {
        QStringList cells;
        for (int i = 0; i < st.columnCount(); ++i)
            cells << st.text(i);
        out << cells.join(u'|');
    }
    return out;
}

// Rows of the three tables and every entry below the profile folder, with file contents
// and link targets: what a rollback must leave exactly as it was.
QStringList snapshot(const QString& profile) {
    QStringList out;
    for (const QString& table : {tables::Main, tables::Terms, tables::Questions})
        for (const QString& row : rowsOf(profile, table))
            out << table + u':' + row;
    const QString folder = profileFolderOf(profile);
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    QStringList entries;
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = path.mid(folder.size());
        if (name.startsWith(u'/' + DatabaseFileName))
            continue;
        const QFileInfo info = it.fileInfo();
        if (info.isSymLink())
            entries << name + QStringLiteral(" -> ") + info.symLinkTarget();
        else if (info.isFile())
            entries << name + u'=' + QString::fromUtf8(readFile(path));
        else
            entries << name + u'/';
    }
    entries.sort();
    return out + entries;
}

QStringList mainRow(const QString& profile, const QString& id) {
    DataSet t;
    t.setConnection(connectionStringOf(profile));
    t.openTable();
    QStringList row;
    if (t.locate(col::ObjectID, id)) {
        row << t.fieldText(col::ObjectName);
        for (int k = 1; k <= 6; ++k)
            row << t.fieldText(connectColumn(k));
        row << t.fieldText(col::ActivatePath) << t.fieldText(col::ActivateName)
            << t.fieldText(col::ConnectDoc1) << t.fieldText(col::ConnectDoc2);
    }
    return row;
}

// The rows the select gives for one object, each as its columns joined by spaces.
QStringList selected(const QString& profile, const QString& id,
                     void (*select)(DataSet&, const QString&), const QStringList& columns) {
    DataSet q;
    q.setConnection(connectionStringOf(profile));
    select(q, id);
    QStringList out;
    for (q.first(); !q.eof(); q.next()) {
        QStringList cells;
        for (const QString& column : columns)
            cells << q.fieldText(column);
        out << cells.join(u' ');
    }
    return out;
}

QStringList termsOf(const QString& profile, const QString& id) {
    return selected(profile, id, SelectTermsOf, {col::Term});
}

QStringList questionsOf(const QString& profile, const QString& id) {
    return selected(profile, id, SelectQuestionsOf,
                    {col::NumberOfTheQuestion, QStringLiteral("Question_F"),
                     QStringLiteral("NumberOfTheCorrectAnswer_F"), QStringLiteral("Question_S"),
                     QStringLiteral("NumberOfTheCorrectAnswer_S")});
}

// The open profile "Цель" with 1 - 15, and the other profile "Источник":
//   1 (root) - 12 - 123, and 13; with files, a link, documents, terms and questions.
class IntegrationTest : public ::testing::Test {
protected:
    void SetUp() override {
        State.ProfileName = Target;
        State.DatabasePath = databasePathOf(Target);
        ProfileBuilder target(Target);
        target.addChild(RootObjectID, 5, QStringLiteral("Пятый"));
        target.release();
        addTerm(Target, QStringLiteral("15"), QStringLiteral("Атом"));

        ProfileBuilder source(Source, QStringLiteral("Другое дерево"));
        source.addChild(RootObjectID, 2, QStringLiteral("Ветвь"));
        source.addChild(RootObjectID, 3, QStringLiteral("Лист"));
        source.addChild(QStringLiteral("12"), 3, QStringLiteral("Глубже"));
        source.setField(QStringLiteral("123"), col::ActivatePath, QStringLiteral("bin"));
        source.setField(QStringLiteral("123"), col::ActivateName, QStringLiteral("run.sh"));
        source.setField(QStringLiteral("13"), col::ConnectDoc1, QStringLiteral("Конспект"));
        source.release();
        const QString from = profileFolderOf(Source);
        writeFile(from + QStringLiteral("/1/readme.txt"), "корень");
        writeFile(from + QStringLiteral("/123/bin/run.sh"), "#!/bin/sh");
        writeFile(from + QStringLiteral("/13/Конспект.doc"), "документ");
        writeFile(from + QStringLiteral("/13/Qel_Data_file/navigator1.jpg"), "jpeg");
        // Links of 12: one within its folder, one out of the profiles, one into another
        // object's folder, which in the copy would be a folder of the open profile.
        writeFile(from + QStringLiteral("/12/notes/a.txt"), "заметка");
        QFile::link(QStringLiteral("notes/a.txt"), from + QStringLiteral("/12/kept"));
        QFile::link(QStringLiteral("/etc/hostname"), from + QStringLiteral("/12/outside"));
        QFile::link(QStringLiteral("../13/Конспект.doc"), from + QStringLiteral("/12/sibling"));
        addTerm(Source, QStringLiteral("1"), QStringLiteral("Дерево"));
        addTerm(Source, QStringLiteral("12"), QStringLiteral("атом")); // "Атом" is there already
        addTerm(Source, QStringLiteral("12"), QStringLiteral("Молекула"));
        addTerm(Source, QStringLiteral("123"), QStringLiteral("МОЛЕКУЛА")); // visited first
        addQuestion(Source, QStringLiteral("13"), 1, QStringLiteral("Первый"));
        addQuestion(Source, QStringLiteral("13"), 1, QStringLiteral("Тот же номер"));
        addQuestion(Source, QStringLiteral("13"), 2, QStringLiteral("Второй"), 3);

        table.setConnection(connectionString());
        table.openTable();
    }
    void TearDown() override {
        table.close();
        table.setConnection(QString());
    }

    IntegrationPlan plan(const QString& parent, int k) {
        DataSet terms, questions, sourceMain, sourceTerms, sourceQuestions;
        terms.setConnection(connectionString());
        questions.setConnection(connectionString());
        for (DataSet* d : {&sourceMain, &sourceTerms, &sourceQuestions})
            d->setConnection(connectionStringOf(Source));
        return PlanIntegration({table, terms, questions}, profileFolder(), parent, k,
                               {sourceMain, sourceTerms, sourceQuestions}, profileFolderOf(Source));
    }
    void integrate(const QString& parent, int k) {
        const IntegrationPlan p = plan(parent, k);
        ASSERT_EQ(p.check, Integration::Ready) << p.offending;
        CarryOutIntegration(table, p);
    }
    TempProgramFolder program;
    DataSet table;
};

TEST(IntegratedObjectID, PrefixTakesThePlaceOfTheCutHead) {
    const struct {
        const char *source, *prefix;
        int cut;
        const char* copy;
    } cases[] = {{"1", "153", 1, "153"},
                 {"12", "153", 1, "1532"},
                 {"123", "153", 1, "15323"},
                 {"1365", "12", 1, "12365"},
                 {"1365", "14", 2, "1465"}};
    for (const auto& c : cases)
        EXPECT_EQ(
            IntegratedObjectID(QString::fromLatin1(c.source), QString::fromLatin1(c.prefix), c.cut),
            QString::fromLatin1(c.copy))
            << c.source;
}

TEST_F(IntegrationTest, ThreeLevelTreeAtFifteenGetsIdentifiersLinksFoldersTermsQuestions) {
    const QStringList sourceBefore = snapshot(Source);
    // Direction 3 of "15" (rotation 1) is its connection 3.
    const IntegrationPlan p =
        plan(QStringLiteral("15"), connectionOfDirection(3, FindRoot(QStringLiteral("15"))));
    ASSERT_EQ(p.check, Integration::Ready);
    const QString from = profileFolderOf(Source);
    EXPECT_EQ(p.leftOutLinks, QStringList({from + QStringLiteral("/12/outside"),
                                           from + QStringLiteral("/12/sibling")}));
    CarryOutIntegration(table, p);

    const QString z = NoLink;
    EXPECT_EQ(mainRow(Target, QStringLiteral("15")),
              QStringList({"Пятый", "1", z, "153", z, z, z, "", "", "", ""}));
    EXPECT_EQ(mainRow(Target, QStringLiteral("153")),
              QStringList({"Другое дерево", "15", "1532", "1533", z, z, z, "", "", "", ""}));
    EXPECT_EQ(mainRow(Target, QStringLiteral("1532")),
              QStringList({"Ветвь", "153", z, "15323", z, z, z, "", "", "", ""}));
    EXPECT_EQ(mainRow(Target, QStringLiteral("15323")),
              QStringList({"Глубже", "1532", z, z, z, z, z, "bin", "run.sh", "", ""}));
    EXPECT_EQ(mainRow(Target, QStringLiteral("1533")),
              QStringList({"Лист", "153", z, z, z, z, z, "", "", "Конспект", ""}));
    EXPECT_EQ(rowsOf(Target, tables::Main).size(), 6);

    const QString to = profileFolder();
    EXPECT_EQ(readFile(to + QStringLiteral("/153/readme.txt")), "корень");
    EXPECT_EQ(readFile(to + QStringLiteral("/15323/bin/run.sh")), "#!/bin/sh");
    EXPECT_EQ(readFile(to + QStringLiteral("/1533/Конспект.doc")), "документ");
    EXPECT_EQ(readFile(to + QStringLiteral("/1533/Qel_Data_file/navigator1.jpg")), "jpeg");
    // A link that leads into its own folder is copied as the link; one that leads anywhere
    // else is left out, so nothing written through the copy can reach outside it.
    EXPECT_EQ(QFileInfo(to + QStringLiteral("/1532/kept")).symLinkTarget(),
              to + QStringLiteral("/1532/notes/a.txt"));
    EXPECT_FALSE(entryExists(to + QStringLiteral("/1532/outside")));
    EXPECT_FALSE(entryExists(to + QStringLiteral("/1532/sibling")));

    // Terms are unique in the whole profile without regard to case; the first one met wins,
    // and the walk meets the deepest objects first.
    EXPECT_EQ(termsOf(Target, QStringLiteral("153")), QStringList{"Дерево"});
    EXPECT_EQ(termsOf(Target, QStringLiteral("15323")), QStringList{"МОЛЕКУЛА"});
    EXPECT_EQ(termsOf(Target, QStringLiteral("1532")), QStringList());
    EXPECT_EQ(termsOf(Target, QStringLiteral("15")), QStringList{"Атом"});
    // Questions are unique by number under their object, with every field and its type.
    EXPECT_EQ(questionsOf(Target, QStringLiteral("1533")),
              QStringList({"1 Первый 2 Первый (2) 4", "2 Второй 3 Второй (2) 4"}));

    EXPECT_EQ(snapshot(Source), sourceBefore) << "the other profile is only read";
    EXPECT_TRUE(PossibleRename(profileFolderOf(Source))) << "and not held afterwards";
    EXPECT_EQ(table.fieldText(col::ObjectID), QStringLiteral("15"));
    EXPECT_EQ(table.recordCount(), 6) << "the table shows the new rows";
}

TEST_F(IntegrationTest, SecondCopyElsewhereIsIndependentAndGetsNoTerms) {
    integrate(QStringLiteral("15"), 3);
    integrate(RootObjectID, 2);
    EXPECT_EQ(mainRow(Target, QStringLiteral("12")),
              QStringList({"Другое дерево", "1", "122", "123", "0", "0", "0", "", "", "", ""}));
    EXPECT_EQ(mainRow(Target, QStringLiteral("1223")).value(1), QStringLiteral("122"));
    EXPECT_EQ(mainRow(Target, QStringLiteral("1")),
              QStringList({"Корень", "0", "12", "0", "0", "15", "0", "", "", "", ""}));
    EXPECT_EQ(mainRow(Target, QStringLiteral("153")).value(1), QStringLiteral("15"));
    for (const char* id : {"12", "122", "1223", "123"})
        EXPECT_EQ(termsOf(Target, QString::fromLatin1(id)), QStringList()) << id;
    EXPECT_EQ(questionsOf(Target, QStringLiteral("123")).size(), 2);
    EXPECT_EQ(readFile(profileFolder() + QStringLiteral("/123/Конспект.doc")), "документ");
}

TEST_F(IntegrationTest, DamagedLinksAndTheRootsFirstConnectionAreNotFollowed) {
    {
        ProfileBuilder source(Source);
        source.addChild(RootObjectID, 1, QStringLiteral("На первой связи"));
        source.addChild(QStringLiteral("11"), 2, QStringLiteral("Под ней"));
        source.addChild(QStringLiteral("13"), 4, QStringLiteral("Чужая ссылка"));
        // 13 points at 134 by another connection, and at rows that do not exist.
        source.setField(QStringLiteral("13"), connectColumn(4), QStringLiteral("0"));
        source.setField(QStringLiteral("13"), connectColumn(5), QStringLiteral("134"));
        source.setField(QStringLiteral("13"), connectColumn(6), QStringLiteral("99"));
        source.setField(QStringLiteral("12"), connectColumn(2), QStringLiteral("1"));
        source.setField(QStringLiteral("123"), connectColumn(6), QStringLiteral("x"));
    }
    const IntegrationPlan p = plan(QStringLiteral("15"), 3);
    ASSERT_EQ(p.check, Integration::Ready);
    QStringList sources;
    for (const IntegratedObject& o : p.objects)
        sources << o.source;
    // Children before their parent, connections 2 to 6 in order.
    EXPECT_EQ(sources, QStringList({"123", "12", "13", "1"}));
    // The branch on the root's connection 1 is told by its object's name and size.
    ASSERT_TRUE(p.leftOut);
    EXPECT_EQ(p.leftOut->id, QStringLiteral("11"));
    EXPECT_EQ(p.leftOut->name, QStringLiteral("На первой связи"));
    EXPECT_EQ(p.leftOut->objects, 2);
    CarryOutIntegration(table, p);
    EXPECT_EQ(mainRow(Target, QStringLiteral("1533")),
              QStringList({"Лист", "153", "0", "0", "0", "0", "0", "", "", "Конспект", ""}));
    EXPECT_EQ(mainRow(Target, QStringLiteral("1532")).value(2), NoLink);
    EXPECT_EQ(mainRow(Target, QStringLiteral("15323")).value(6), NoLink);
    EXPECT_TRUE(mainRow(Target, QStringLiteral("1531")).isEmpty());
}

struct RefusalCase {
    const char* what;
    std::function<void()> prepare;
    Integration expected;
    const char* offending;
};

TEST_F(IntegrationTest, RefusalsNameWhatIsInTheWayAndChangeNothing) {
    const RefusalCase cases[] = {
        {"the position leads to an object",
         [] { ProfileBuilder(Target).addChild(QStringLiteral("15"), 3, QStringLiteral("Занято")); },
         Integration::PositionTaken, "153"},
        {"a row left behind has one of the new identifiers",
         [] {
             ProfileBuilder t(Target);
             t.addChild(QStringLiteral("15"), 3, QStringLiteral("Остаток"), false);
             t.addChild(QStringLiteral("153"), 2, QStringLiteral("Остаток"), false);
             t.setField(QStringLiteral("15"), connectColumn(3), NoLink);
             t.setField(QStringLiteral("153"), col::ObjectID, QStringLiteral("1539"));
         },
         Integration::DuplicateId, "1532"},
        {"a file stands where a new folder goes",
         [] { writeFile(objectFolder(QStringLiteral("15323")), "x"); }, Integration::FolderInTheWay,
         "15323"},
        {"the other profile has no root",
         [] { ProfileBuilder(Source).setField(RootObjectID, col::ObjectID, QStringLiteral("7")); },
         Integration::NoSourceRoot, "1"},
        {"the other profile holds a change left unfinished",
         [] { writeFile(journalFile(profileFolderOf(Source)), "journal"); },
         Integration::SourceUnfinished, ".journal"},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.what);
        table.close();
        c.prepare();
        table.openTable();
        const QStringList before = snapshot(Target);
        const IntegrationPlan p = plan(QStringLiteral("15"), 3);
        EXPECT_EQ(p.check, c.expected);
        EXPECT_TRUE(p.offending.endsWith(QString::fromLatin1(c.offending))) << p.offending;
        EXPECT_THROW(CarryOutIntegration(table, p), Error);
        EXPECT_EQ(snapshot(Target), before);
        // Undo for the next case.
        table.close();
        table.setConnection(QString());
        QDir(profileFolder()).removeRecursively();
        QDir(profileFolderOf(Source)).removeRecursively();
        SetUp();
    }
}

struct FailureCase {
    const char* what;
    // Runs between the plan and its execution, as a change by someone else could.
    std::function<void(DataSet& table)> inject;
    const char* reason; // part of the message the user sees
    // What holds while the integration runs.
    std::function<std::shared_ptr<void>()> hold = [] { return nullptr; };
};

TEST_F(IntegrationTest, FailureMidwayLeavesRowsLinksTermsQuestionsAndFoldersAsBefore) {
    const FailureCase cases[] = {
        {"the database refuses a row",
         [](DataSet& t) {
             t.database().exec(QStringLiteral(
                 "CREATE TRIGGER refuse BEFORE INSERT ON Main WHEN NEW.ObjectID = '1533' "
                 "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
         },
         "refused"},
        {"the database refuses a question",
         [](DataSet& t) {
             t.database().exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Questions "
                                              "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
         },
         "refused"},
        {"a file stands where the last folder goes",
         [](DataSet&) { writeFile(objectFolder(QStringLiteral("153")), "x"); }, "153"},
        {"the disk is full at a large file",
         [](DataSet&) {
             writeFile(objectFolderIn(profileFolderOf(Source), QStringLiteral("123")) +
                           QStringLiteral("/большой.bin"),
                       QByteArray(2 << 20, 'b'));
         },
         "большой.bin", [] { return std::make_shared<FileSizeLimit>(1 << 20); }},
        {"a file of the other profile cannot be read",
         [](DataSet&) {
             const QString file = objectFolderIn(profileFolderOf(Source), QStringLiteral("13")) +
                                  QStringLiteral("/закрытый.txt");
             writeFile(file, "x");
             QFile::setPermissions(file, {});
         },
         "закрытый.txt", [] { return std::make_shared<PermissionsHold>(); }},
        {"an object folder of the other profile is a link",
         [](DataSet&) {
             const QString folder = objectFolderIn(profileFolderOf(Source), QStringLiteral("13"));
             QDir(folder).removeRecursively();
             QFile::link(QDir::tempPath(), folder);
         },
         "13"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        setCurrentDir(objectFolder(QStringLiteral("15")));
        const IntegrationPlan p = plan(QStringLiteral("15"), 3);
        ASSERT_EQ(p.check, Integration::Ready);
        c.inject(table);
        const QStringList before = snapshot(Target);
        try {
            const std::shared_ptr<void> held = c.hold();
            CarryOutIntegration(table, p);
            ADD_FAILURE() << "the integration went through";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.reason))) << e.message();
        }
        EXPECT_EQ(snapshot(Target), before);
        EXPECT_EQ(QDir(currentDir()).canonicalPath(),
                  QDir(objectFolder(QStringLiteral("15"))).canonicalPath());
        // The table was read again: it shows the database as it is, cursor on the parent.
        ASSERT_TRUE(table.active());
        EXPECT_EQ(table.recordCount(), 2);
        EXPECT_EQ(table.fieldText(col::ObjectID), QStringLiteral("15"));
        EXPECT_EQ(table.fieldText(connectColumn(3)), NoLink);
        // Undo for the next case.
        table.close();
        table.setConnection(QString());
        QDir(profileFolder()).removeRecursively();
        const QString source = profileFolderOf(Source);
        QFile::remove(objectFolderIn(source, QStringLiteral("13")));
        QDir(source).removeRecursively();
        SetUp();
    }
}

} // namespace

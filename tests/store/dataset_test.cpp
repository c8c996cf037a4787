/*
 * Exercises access to a profile's database through a cursor: opening, reading, searching, editing,
 * deleting and rolling back. Most tests start from a new template database with a single root row,
 * add rows through append, setField and post, and read them back through the same DataSet or
 * another one on that path. Data sets on one path share a connection, and a second one shows what
 * is stored, not what the first remembers. The DatabaseOpen tests make their own files, as they
 * deal with missing, damaged and released ones.
 */
#include "platform/errors.h"
#include "store/database.h"
#include "store/dataset.h"
#include "store/schema.h"
#include "tests/support/qtprint.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace orv;

namespace {

// A fresh template database in a temporary folder, with a few extra rows.
class DataSetTest : public ::testing::Test {
protected:
    // The database is written before openTable(), because opening a path without a file raises an
    // error and creates nothing.
    void SetUp() override {
        path = dir.path() + QStringLiteral("/index.mdb");
        writeTemplateDatabase(path);
        table.setConnection(path);
        table.openTable();
    }
    // Only two columns are set. The others stay null and read as empty text, unlike the root row's
    // links, which hold "0".
    void addRow(const QString& id, const QString& name) {
        table.append();
        table.setField(QStringLiteral("ObjectID"), id);
        table.setField(QStringLiteral("ObjectName"), name);
        table.post();
    }
    // Declared before table and so destroyed after it: the data set lets go of the file before the
    // folder is deleted.
    QTemporaryDir dir;
    QString path;
    DataSet table;
};

TEST_F(DataSetTest, TemplateHoldsExactlyTheRootRow) {
    ASSERT_EQ(table.recordCount(), 1);
    EXPECT_EQ(table.fieldText(QStringLiteral("ObjectID")), QStringLiteral("1"));
    for (int k = 1; k <= 6; ++k)
        EXPECT_EQ(table.fieldText(QStringLiteral("ConnectObject%1").arg(k)), QStringLiteral("0"));
    EXPECT_EQ(table.fieldText(QStringLiteral("ObjectName")), QString());
    // The other tables are there from the start and can be queried, but hold no rows.
    for (const char* other : {"AlphabeticalaIndex", "Questions"}) {
        DataSet q;
        q.setConnection(path);
        q.openQuery(Query{QString::fromLatin1(other)});
        EXPECT_EQ(q.recordCount(), 0) << other;
    }
}

// Text bound to a statement is text, also when empty or null: never SQL's NULL.
TEST_F(DataSetTest, BoundTextStaysTextWhenEmpty) {
    auto db = Database::open(path);
    for (const QString& text : {QString(), QStringLiteral(""), QStringLiteral("Атом")}) {
        // SQLite itself names the type of the bound value, so a null QString passed on as NULL
        // would give "null" here. The second column returns the value; Qt treats a null and an
        // empty string as equal, so one comparison fits all three.
        Statement st(*db, QStringLiteral("SELECT typeof(?1), ?1"));
        st.bind(1, text);
        ASSERT_TRUE(st.step());
        EXPECT_EQ(st.text(0), QStringLiteral("text")) << text.isNull();
        EXPECT_EQ(st.text(1), text);
    }
}

// Case is ignored for Cyrillic too, where SQLite's built-in NOCASE folds only ASCII letters. Whole
// values are compared: "Яд" begins "Ядро" and is still not found.
TEST_F(DataSetTest, LocateIgnoresCaseAndLeavesCursorWhenNotFound) {
    addRow(QStringLiteral("11"), QStringLiteral("Атом"));
    addRow(QStringLiteral("12"), QStringLiteral("Ядро"));
    ASSERT_TRUE(table.locate(QStringLiteral("ObjectName"), QStringLiteral("атом")));
    EXPECT_EQ(table.fieldText(QStringLiteral("ObjectID")), QStringLiteral("11"));
    EXPECT_TRUE(table.locate(QStringLiteral("ObjectName"), QStringLiteral("ЯДРО")));
    EXPECT_FALSE(table.locate(QStringLiteral("ObjectName"), QStringLiteral("Яд")));
    // The failed search came after the cursor had reached 12, so 12 must still be the current row.
    EXPECT_EQ(table.fieldText(QStringLiteral("ObjectID")), QStringLiteral("12"));
}

TEST_F(DataSetTest, PostIsVisibleInTheSameDataSetAndInANewOne) {
    addRow(QStringLiteral("13"), QStringLiteral("Новый"));
    EXPECT_EQ(table.recordCount(), 2);
    ASSERT_TRUE(table.locate(QStringLiteral("ObjectID"), QStringLiteral("13")));
    table.edit();
    table.setField(QStringLiteral("ObjectName"), QStringLiteral("Переименован"));
    table.post();
    // Found by the new name in other case, so the lookup has followed the edit without a reopen.
    EXPECT_TRUE(table.locate(QStringLiteral("ObjectName"), QStringLiteral("переименован")));

    DataSet other;
    other.setConnection(path);
    other.openTable();
    ASSERT_TRUE(other.locate(QStringLiteral("ObjectID"), QStringLiteral("13")));
    EXPECT_EQ(other.fieldText(QStringLiteral("ObjectName")), QStringLiteral("Переименован"));
}

// Pasted into the text of a statement, this value would end its string early and start a second
// statement. It has to be treated as a plain value when stored, when used as the condition of a
// query and when searched for.
TEST_F(DataSetTest, QuotesAndApostrophesAreStoredAndFoundAsTheyAre) {
    const QString tricky = QStringLiteral("O'Brien \"ядро\"'; DROP TABLE Main; --");
    addRow(QStringLiteral("14"), tricky);
    DataSet q;
    q.setConnection(path);
    q.openQuery(Query{QStringLiteral("Main"), {}, QStringLiteral("ObjectName"), tricky});
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.fieldText(QStringLiteral("ObjectName")), tricky);
    EXPECT_TRUE(table.locate(QStringLiteral("ObjectName"), tricky));
}

// A step past either end sets eof() or bof() but leaves the cursor on the end row, so its fields
// can still be read. The loops elsewhere in these tests rely on eof() staying false until a step
// goes beyond the last row.
TEST_F(DataSetTest, CursorMovesStopOnTheEndRows) {
    addRow(QStringLiteral("11"), QStringLiteral("a"));
    addRow(QStringLiteral("12"), QStringLiteral("b"));
    table.last();
    table.next();
    EXPECT_TRUE(table.eof());
    EXPECT_EQ(table.fieldText(QStringLiteral("ObjectID")), QStringLiteral("12"));
    table.first();
    table.prior();
    EXPECT_TRUE(table.bof());
    EXPECT_EQ(table.fieldText(QStringLiteral("ObjectID")), QStringLiteral("1"));
}

// With rows 1, 11, 12 and 13, deleting 12 puts the cursor on 13, the row after it. Deleting 13,
// which has none after it, puts the cursor on 11.
TEST_F(DataSetTest, DeleteMovesToANeighbourAndUpdatesCountAndLookups) {
    addRow(QStringLiteral("11"), QStringLiteral("a"));
    addRow(QStringLiteral("12"), QStringLiteral("b"));
    addRow(QStringLiteral("13"), QStringLiteral("c"));
    ASSERT_TRUE(table.locate(QStringLiteral("ObjectID"), QStringLiteral("12")));
    table.remove();
    EXPECT_EQ(table.recordCount(), 3);
    EXPECT_EQ(table.fieldText(QStringLiteral("ObjectID")), QStringLiteral("13"));
    EXPECT_FALSE(table.locate(QStringLiteral("ObjectID"), QStringLiteral("12")));
    ASSERT_TRUE(table.locate(QStringLiteral("ObjectID"), QStringLiteral("13")));
    table.remove(); // the last row: the cursor goes to the one before
    EXPECT_EQ(table.fieldText(QStringLiteral("ObjectID")), QStringLiteral("11"));
    // Reading the table again shows that both deletions reached the file: four rows less two.
    table.reopen();
    EXPECT_EQ(table.recordCount(), 2);
}

TEST_F(DataSetTest, FieldsReadAsTextOrInteger) {
    DataSet q;
    q.setConnection(path);
    q.openQuery(Query{QStringLiteral("Questions")});
    q.append();
    q.setField(QStringLiteral("ObjectID"), QStringLiteral("1"));
    q.setField(QStringLiteral("NumberOfTheQuestion"), qint64(3));
    q.post();
    q.reopen();
    EXPECT_EQ(q.fieldInt(QStringLiteral("NumberOfTheQuestion")), 3);
    EXPECT_EQ(q.fieldText(QStringLiteral("Question_F")), QString()); // null reads empty
    EXPECT_EQ(q.fieldInt(QStringLiteral("NumberOfTheCorrectAnswer_F")), 0);
    // An unknown column raises an error, so a misspelt name cannot pass for an empty field.
    EXPECT_THROW(q.fieldText(QStringLiteral("NoSuchColumn")), DatabaseError);
}

TEST_F(DataSetTest, FilterKeepsRowsBetweenBoundsInRussianOrder) {
    DataSet q;
    q.setConnection(path);
    q.openQuery(Query{QStringLiteral("AlphabeticalaIndex")});
    // Added out of order and in mixed case, so the sorted result cannot come from the order of
    // insertion.
    for (const char* term : {"ёж", "Атом", "атлас", "Бор", "вода"}) {
        q.append();
        q.setField(QStringLiteral("ObjectID"), QStringLiteral("1"));
        q.setField(QStringLiteral("Term"), QString::fromUtf8(term));
        q.post();
    }
    q.openQuery(Query{QStringLiteral("AlphabeticalaIndex"), {}, {}, {}, QStringLiteral("Term")});
    QStringList order;
    for (q.first(); !q.eof(); q.next())
        order << q.fieldText(QStringLiteral("Term"));
    // Case does not count: "атлас" comes before "Атом" because л precedes о. By character codes
    // the capitals would come first, giving Атом, Бор, атлас.
    EXPECT_EQ(order,
              (QStringList{QStringLiteral("атлас"), QStringLiteral("Атом"), QStringLiteral("Бор"),
                           QStringLiteral("вода"), QStringLiteral("ёж")}));
    // The bounds follow the same order as the sorting: both words that begin with а lie between
    // "а" and "аяяя", and "Бор" lies beyond. Switching the filter off brings all five back without
    // another query.
    q.setFilter(QStringLiteral("Term"), QStringLiteral("а"), QStringLiteral("аяяя"));
    q.setFiltered(true);
    EXPECT_EQ(q.recordCount(), 2);
    q.setFiltered(false);
    EXPECT_EQ(q.recordCount(), 5);
}

// The second insert throws before commit() is reached. Leaving the block then destroys the
// uncommitted transaction, which has to take back the first insert as well.
TEST_F(DataSetTest, TransactionRollsBackAfterAnErrorInTheMiddle) {
    try {
        Transaction t(table.database());
        addRow(QStringLiteral("15"), QStringLiteral("первый"));
        addRow(QStringLiteral("15"), QStringLiteral("второй")); // unique ObjectID refuses it
        t.commit();
        FAIL() << "the duplicate identifier was accepted";
    } catch (const DatabaseError&) {
    }
    // table took part in the failed inserts, so a new data set is asked what is really stored.
    DataSet fresh;
    fresh.setConnection(path);
    fresh.openTable();
    EXPECT_EQ(fresh.recordCount(), 1);
    EXPECT_FALSE(fresh.locate(QStringLiteral("ObjectID"), QStringLiteral("15")));
}

// SQLite creates a missing file by default when it opens a path, so the test also looks that none
// has appeared.
TEST(DatabaseOpen, MissingAndDamagedFilesRaiseAndWriteNothing) {
    QTemporaryDir dir;
    DataSet t;
    t.setConnection(dir.path() + QStringLiteral("/none.mdb"));
    EXPECT_THROW(t.openTable(), DatabaseError);
    EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/none.mdb")));

    const QString damaged = dir.path() + QStringLiteral("/index.mdb");
    QFile f(damaged);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A file of nothing but this letter lacks the header that an SQLite database begins with. It
    // is read again afterwards to prove that the failed opening changed no byte.
    const QByteArray junk(4096, 'x');
    f.write(junk);
    f.close();
    t.setConnection(damaged);
    EXPECT_THROW(t.openTable(), DatabaseError);
    QFile again(damaged);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), junk);
}

TEST(DatabaseOpen, UnbindingEveryDataSetReleasesTheFile) {
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/index.mdb");
    writeTemplateDatabase(path);
    // A weak pointer observes the connection without keeping it open.
    std::weak_ptr<Database> watch;
    {
        DataSet a, b;
        a.setConnection(path);
        b.setConnection(path);
        a.openTable();
        b.openTable();
        EXPECT_EQ(&a.database(), &b.database()); // one connection per profile
        // The owner returned by open() lives only to the end of this statement, so a and b remain
        // the holders. Unbinding a alone must not close the connection that b still uses.
        watch = Database::open(path);
        a.setConnection(QString());
        EXPECT_FALSE(watch.expired());
        b.setConnection(QString());
    }
    EXPECT_TRUE(watch.expired());
}

// ---- Columns by position, and lookups that follow every change -----------------------------

TEST_F(DataSetTest, ColumnsResolvedOnceReadTheCurrentRow) {
    addRow(QStringLiteral("11"), QStringLiteral("Атом"));
    // An index is looked up once and then serves every row the cursor visits. An unknown name
    // gives -1, while reading at an index out of range raises an error.
    const int id = table.columnIndex(QStringLiteral("ObjectID"));
    const int name = table.columnIndex(QStringLiteral("objectname")); // without regard to case
    ASSERT_GE(id, 0);
    ASSERT_GE(name, 0);
    EXPECT_EQ(table.columnIndex(QStringLiteral("NoSuchColumn")), -1);
    EXPECT_THROW(table.fieldAt(99), DatabaseError);

    ASSERT_TRUE(table.locate(QStringLiteral("ObjectID"), QStringLiteral("11")));
    // fieldAt() hands out a reference, and its address is compared before the cursor moves or the
    // row is edited.
    const QString& atom = table.fieldAt(name);
    EXPECT_EQ(atom, QStringLiteral("Атом"));
    EXPECT_EQ(&table.fieldAt(name), &atom) << "the same row reads the same string";
    EXPECT_EQ(table.fieldAt(table.columnIndex(QStringLiteral("ActivatePath"))), QString());
    table.first();
    EXPECT_EQ(table.fieldAt(id), QStringLiteral("1"));
    EXPECT_EQ(table.fieldAt(name), QString());

    // While a row is edited, its unposted value reads back; after post, the stored one.
    table.last();
    table.edit();
    table.setField(QStringLiteral("ObjectName"), QStringLiteral("Ядро"));
    EXPECT_EQ(table.fieldAt(name), QStringLiteral("Ядро"));
    EXPECT_EQ(table.fieldAt(id), QStringLiteral("11"));
    table.post();
    EXPECT_EQ(table.fieldAt(name), QStringLiteral("Ядро"));
    EXPECT_TRUE(table.locate(QStringLiteral("ObjectName"), QStringLiteral("ЯДРО")));
    // After the post the old name must be forgotten, or the lookup would lead to a row that no
    // longer bears it.
    EXPECT_FALSE(table.locate(QStringLiteral("ObjectName"), QStringLiteral("атом")));
}

TEST_F(DataSetTest, LookupsStayRightThroughInsertsEditsAndDeletes) {
    // Names repeat, identifiers do not: the first row in cursor order is the one found.
    const char* rows[][2] = {
        {"11", "Ядро"}, {"12", "Поле"}, {"13", "ядро"}, {"14", "Заряд"}, {"15", "Поле"}};
    for (const auto& r : rows)
        addRow(QString::fromLatin1(r[0]), QString::fromUtf8(r[1]));
    // Gives the identifier of the row found, or "-", so one comparison shows both that something
    // was found and that it was the right row.
    const auto idAfterLocate = [&](const char* field, const QString& value) {
        return table.locate(QString::fromLatin1(field), value)
                   ? table.fieldText(QStringLiteral("ObjectID"))
                   : QStringLiteral("-");
    };
    EXPECT_EQ(idAfterLocate("ObjectName", QStringLiteral("ЯДРО")), QStringLiteral("11"));
    EXPECT_EQ(idAfterLocate("ObjectID", QStringLiteral("14")), QStringLiteral("14"));

    ASSERT_TRUE(table.locate(QStringLiteral("ObjectID"), QStringLiteral("11")));
    table.remove(); // the first "ядро" goes: the second one is found now
    EXPECT_EQ(idAfterLocate("ObjectName", QStringLiteral("Ядро")), QStringLiteral("13"));
    ASSERT_TRUE(table.locate(QStringLiteral("ObjectID"), QStringLiteral("12")));
    table.remove();
    // The two deletions moved 13, 14 and 15 up by two places, so a lookup that remembered the old
    // positions would miss them. The root row stands before the gap and has not moved.
    for (const char* id : {"13", "14", "15", "1"})
        EXPECT_EQ(idAfterLocate("ObjectID", QString::fromLatin1(id)), QString::fromLatin1(id));
    EXPECT_EQ(idAfterLocate("ObjectID", QStringLiteral("11")), QStringLiteral("-"));
    // The first "Поле" was 12 and is gone, so the search now reaches 15.
    EXPECT_EQ(idAfterLocate("ObjectName", QStringLiteral("поле")), QStringLiteral("15"));

    ASSERT_TRUE(table.locate(QStringLiteral("ObjectID"), QStringLiteral("14")));
    table.edit();
    // Changing the identifier itself has to remove 14 from the lookup and enter 16 for the same
    // row.
    table.setField(QStringLiteral("ObjectID"), QStringLiteral("16"));
    table.post();
    EXPECT_EQ(idAfterLocate("ObjectID", QStringLiteral("14")), QStringLiteral("-"));
    EXPECT_EQ(idAfterLocate("ObjectID", QStringLiteral("16")), QStringLiteral("16"));
    // A third "Поле" is added behind 15. The name must still lead to 15, the earlier row, while 17
    // is found by its identifier.
    addRow(QStringLiteral("17"), QStringLiteral("Поле"));
    EXPECT_EQ(idAfterLocate("ObjectID", QStringLiteral("17")), QStringLiteral("17"));
    EXPECT_EQ(idAfterLocate("ObjectName", QStringLiteral("ПОЛЕ")), QStringLiteral("15"));

    // What the cursor shows is what another data set reads from the file.
    DataSet fresh;
    fresh.setConnection(path);
    fresh.openTable();
    // Both lists take identifier and name together in cursor order, so a wrong value and a wrong
    // order both show.
    QStringList here, there;
    for (table.first(); !table.eof(); table.next())
        here << table.fieldText(QStringLiteral("ObjectID")) +
                    table.fieldText(QStringLiteral("ObjectName"));
    for (fresh.first(); !fresh.eof(); fresh.next())
        there << fresh.fieldText(QStringLiteral("ObjectID")) +
                     fresh.fieldText(QStringLiteral("ObjectName"));
    EXPECT_EQ(here, there);
}

TEST_F(DataSetTest, LongCellsAndManyRowsReadBackWhole) {
    // A row whose text does not fit the short form of its cell ends.
    const QString longName = QString(40000, u'ж') + QStringLiteral("конец");
    // 40005 Cyrillic letters of two bytes each make 80010 bytes, more than the largest SQLite page
    // of 65536, so the text has to continue on further pages. The different ending shows that the
    // tail was not cut off.
    addRow(QStringLiteral("11"), longName);
    {
        // One transaction makes the 3000 inserts a single commit; otherwise each would be
        // committed on its own, which is far slower.
        Transaction t(table.database());
        for (int i = 0; i < 3000; ++i)
            addRow(QStringLiteral("2%1").arg(i), QStringLiteral("Имя %1").arg(i));
        t.commit();
    }
    DataSet fresh;
    fresh.setConnection(path);
    fresh.openTable();
    // The root row, the long one and the 3000 added ones.
    EXPECT_EQ(fresh.recordCount(), 3002);
    ASSERT_TRUE(fresh.locate(QStringLiteral("ObjectID"), QStringLiteral("11")));
    EXPECT_EQ(fresh.fieldText(QStringLiteral("ObjectName")), longName);
    EXPECT_EQ(fresh.fieldText(QStringLiteral("ConnectObject1")), QString());
    // The first, a middle and the last of the added rows: identifiers 20, 21499 and 22999.
    for (int i : {0, 1499, 2999}) {
        ASSERT_TRUE(fresh.locate(QStringLiteral("ObjectID"), QStringLiteral("2%1").arg(i)));
        EXPECT_EQ(fresh.fieldText(QStringLiteral("ObjectName")), QStringLiteral("Имя %1").arg(i));
    }
    // Rows are read in the order they were added, so the last one is that of i = 2999.
    fresh.last();
    EXPECT_EQ(fresh.fieldText(QStringLiteral("ObjectID")), QStringLiteral("22999"));
}

} // namespace

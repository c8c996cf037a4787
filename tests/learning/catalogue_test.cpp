// The alphabetical catalogue: the keyword filter (terms that begin with it, letter case not
// counted, any alphabet), the order of the list, "OK" with its two messages, and the
// way from a term added in the term editor to its object in the centre.

#include "learning/catalogue.h"
#include "learning/termeditor.h"
#include "platform/errors.h"
#include "platform/paths.h"
#include "session/programstate.h"
#include "store/database.h"
#include "store/layout.h"
#include "store/names.h"
#include "store/terms.h"
#include "tests/learning/termrows.h"
#include "tests/support/shellfixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QSet>
#include <QTest>
#include <gtest/gtest.h>

using namespace orv;
using namespace orv::test;

namespace {

class CatalogueTest : public ::testing::Test {
protected:
    void SetUp() override {
        f.profile().addChild(QStringLiteral("1"), 1, QStringLiteral("Физика"));
        f.profile().addChild(QStringLiteral("1"), 2, QStringLiteral("Химия"));
        f.profile().addChild(QStringLiteral("1"), 3, QStringLiteral("Без папки"), false);
        insertTerms(f.profile().database(), {{QStringLiteral("11"), QStringLiteral("атом")},
                                             {QStringLiteral("12"), QStringLiteral("Бат")},
                                             {QStringLiteral("11"), QStringLiteral("Атлас")},
                                             {QStringLiteral("12"), QStringLiteral("д'Артаньян")},
                                             {QStringLiteral("11"), QStringLiteral("ёж")},
                                             {QStringLiteral("12"), QStringLiteral("ежевика")},
                                             {QStringLiteral("11"), QStringLiteral("Ёлка")},
                                             {QStringLiteral("12"), QStringLiteral("zebra")},
                                             {QStringLiteral("11"), QStringLiteral("Zeus")},
                                             {QStringLiteral("12"), QStringLiteral("атмосфера")},
                                             {QStringLiteral("13"), QStringLiteral("Ящер")}});
        f.open();
        c = catalogueDialog;
    }
    void TearDown() override { c->hide(); }
    // The terms the grid lists, top to bottom.
    QStringList listed() const {
        QStringList terms;
        for (int r = 0; r < c->m_rows.rowCount(); ++r)
            terms << c->m_rows.cellText(r, 1);
        return terms;
    }
    ShellFixture f;
    CatalogueDialog* c = nullptr;
};

QStringList words(const char* spaced) {
    return QString::fromUtf8(spaced).split(u' ', Qt::SkipEmptyParts);
}

TEST_F(CatalogueTest, KeywordListsTheTermsThatBeginWithItInTermOrder) {
    c->show();
    const struct {
        const char* keyword;
        const char* listed;
    } cases[] = {
        // Dictionary order sorts ё as е, so the terms of one beginning need not be neighbours.
        {"", "Атлас атмосфера атом Бат д'Артаньян ёж ежевика Ёлка Ящер zebra Zeus"},
        {"ат", "Атлас атмосфера атом"}, // not "Бат"
        {"АТ", "Атлас атмосфера атом"},
        {"атм", "атмосфера"},
        {"атомы", ""},
        {"д'", "д'Артаньян"}, // a quote is a letter like any other
        {"'", ""},
        // ё is found as е, as the order sorts it.
        {"ё", "ёж ежевика Ёлка"},
        {"е", "ёж ежевика Ёлка"},
        {"еж", "ёж ежевика"},
        {"ёж", "ёж ежевика"},
        {"ЕЛ", "Ёлка"},
        {"я", "Ящер"},
        {"Z", "zebra Zeus"}, // another alphabet
        {"zeb", "zebra"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.keyword);
        c->m_keywordEdit->setText(QString::fromUtf8(k.keyword));
        EXPECT_EQ(listed(), words(k.listed));
        EXPECT_EQ(c->m_termGrid->currentRow(), listed().isEmpty() ? -1 : 0);
    }
}

TEST_F(CatalogueTest, GridShowsTermsWithTheirObjectsNamesAndTheArrowKeysOfTheKeywordMoveIt) {
    c->show();
    EXPECT_FALSE(c->m_termGrid->column(0).visible); // ObjectID
    EXPECT_TRUE(c->m_termGrid->column(1).visible);
    EXPECT_TRUE(c->m_termGrid->column(2).visible);
    // The name beside each term tells one meaning of a term from another; a term whose
    // object has no row has none.
    insertTerms(connectionString(), {{QStringLiteral("14"), QStringLiteral("Призрак")}});
    c->hide();
    c->show();
    c->m_keywordEdit->setText(QStringLiteral("а"));
    QStringList rows;
    for (int r = 0; r < c->m_rows.rowCount(); ++r)
        rows << c->m_rows.cellText(r, 1) + u'|' + c->m_rows.cellText(r, 2);
    EXPECT_EQ(rows, QStringList({QStringLiteral("Атлас|Физика"), QStringLiteral("атмосфера|Химия"),
                                 QStringLiteral("атом|Физика")}));
    c->m_keywordEdit->setText(QStringLiteral("приз"));
    EXPECT_EQ(c->m_rows.cellText(0, 2), QString());
    EXPECT_EQ(c->focusWidget(), c->m_keywordEdit);
    c->m_keywordEdit->setText(QStringLiteral("ат"));
    QTest::keyClick(c->m_keywordEdit, Qt::Key_Down);
    QTest::keyClick(c->m_keywordEdit, Qt::Key_Down);
    QTest::keyClick(c->m_keywordEdit, Qt::Key_Down); // beyond the last row stays on it
    EXPECT_EQ(c->m_termGrid->currentRow(), 2);
    QTest::keyClick(c->m_keywordEdit, Qt::Key_Up);
    EXPECT_EQ(c->m_termGrid->currentRow(), 1);
    EXPECT_EQ(c->m_keywordEdit->text(), QStringLiteral("ат"));
    // A click on a row chooses it.
    const int rh = c->m_termGrid->rowHeight();
    QTest::mouseClick(c->m_termGrid->viewport(), Qt::LeftButton, {}, QPoint(60, 2 * rh + rh / 2));
    EXPECT_EQ(c->m_termGrid->currentRow(), 2);
}

TEST_F(CatalogueTest, OkMakesTheChosenTermsObjectTheCentre) {
    c->show();
    c->m_keywordEdit->setText(QStringLiteral("ат"));
    c->m_termGrid->setCurrentRow(1); // "атмосфера" of "12"
    c->m_okButton->click();
    EXPECT_EQ(f.ui.messages, QStringList());
    EXPECT_FALSE(c->isVisible());
    EXPECT_EQ(State.CurrentObjectID, QStringLiteral("12"));
    EXPECT_EQ(QDir(currentDir()).canonicalPath(),
              QDir(objectFolder(QStringLiteral("12"))).canonicalPath());
    EXPECT_EQ(f.shell().m_objects.fieldText(QStringLiteral("ObjectID")), QStringLiteral("12"));
    EXPECT_FALSE(c->m_profileData.active());
    EXPECT_EQ(c->m_profileData.connection(), QString());
    EXPECT_EQ(c->m_rows.rowCount(), 0); // nothing of the profile is kept while closed
}

TEST_F(CatalogueTest, OkWithoutATermOrWithoutItsObjectTellsAndStays) {
    // A term left behind by an object whose row is gone, and one of a damaged row.
    insertTerms(connectionString(), {{QStringLiteral("14"), QStringLiteral("Призрак")},
                                     {QString(), QStringLiteral("Пустышка")}});
    QDir().mkdir(objectFolder(QStringLiteral("14")));
    const struct {
        const char* keyword;
        const char* message;
    } cases[] = {
        {"атомы", "Ничего не найдено"},
        {"ящер", "Объект не найден!"},     // its object has no folder
        {"призрак", "Объект не найден!"},  // its object has no row
        {"пустышка", "Объект не найден!"}, // it names no object at all
    };
    c->show();
    for (const auto& k : cases) {
        SCOPED_TRACE(k.keyword);
        f.ui.messages.clear();
        c->m_keywordEdit->setText(QString::fromUtf8(k.keyword));
        c->m_okButton->click();
        EXPECT_EQ(f.ui.messages, QStringList({QString::fromUtf8(k.message)}));
        EXPECT_TRUE(c->isVisible());
        EXPECT_EQ(State.CurrentObjectID, QStringLiteral("1"));
        EXPECT_EQ(QDir(currentDir()).canonicalPath(),
                  QDir(objectFolder(QStringLiteral("1"))).canonicalPath());
    }
}

TEST_F(CatalogueTest, EveryShowStartsAfreshAndCancelMovesNothing) {
    c->show();
    c->m_keywordEdit->setText(QStringLiteral("ат"));
    c->m_cancelButton->click();
    EXPECT_FALSE(c->isVisible());
    EXPECT_EQ(c->m_profileData.connection(), QString());
    insertTerms(connectionString(), {{QStringLiteral("12"), QStringLiteral("Аргон")}});

    c->show();
    EXPECT_EQ(c->m_keywordEdit->text(), QString());
    EXPECT_EQ(listed().size(), 12);
    EXPECT_EQ(listed().value(0), QStringLiteral("Аргон"));
    EXPECT_EQ(State.CurrentObjectID, QStringLiteral("1"));
}

// Two objects that carry the same term (two profiles joined) show two rows, each leading
// to its own object.
TEST_F(CatalogueTest, SameTermOfTwoObjectsLeadsToEach) {
    insertTerms(connectionString(), {{QStringLiteral("12"), QStringLiteral("Энергия")},
                                     {QStringLiteral("11"), QStringLiteral("энергия")}});
    for (int row : {0, 1}) {
        c->show();
        c->m_keywordEdit->setText(QStringLiteral("энерг"));
        ASSERT_EQ(listed().size(), 2);
        c->m_termGrid->setCurrentRow(row);
        c->m_okButton->click();
        EXPECT_EQ(State.CurrentObjectID, row == 0 ? QStringLiteral("12") : QStringLiteral("11"));
    }
}

TEST_F(CatalogueTest, TermAddedInTheEditorLeadsFromTheCatalogueToItsObject) {
    ASSERT_TRUE(f.shell().LoadTree(QStringLiteral("11")));
    termEditorDialog->show();
    termEditorDialog->m_addButton->click();
    termEditorDialog->m_termEdit->setPlainText(QStringLiteral("Нейтрон"));
    termEditorDialog->m_confirmButton->click();
    termEditorDialog->hide();
    ASSERT_TRUE(f.shell().LoadTree(QStringLiteral("12")));

    c->show();
    c->m_keywordEdit->setText(QStringLiteral("нейт"));
    EXPECT_EQ(listed(), QStringList({QStringLiteral("Нейтрон")}));
    c->m_okButton->click();
    EXPECT_EQ(State.CurrentObjectID, QStringLiteral("11"));
    EXPECT_FALSE(c->isVisible());
}

// Over a few hundred terms of mixed alphabets and cases, every prefix lists exactly the
// terms a plain scan finds, in the order of the program's text comparison.
TEST(TermCatalogue, PrefixRangeAgreesWithAScanInTextOrder) {
    TempProgramFolder program;
    ProfileBuilder profile(QStringLiteral("Термины"));
    const char* parts[] = {"ат", "Ом", "ёж", "е", "я", "Z", "ab", "д'", " ", "1", "ЁЛ", "ü", "ß"};
    std::vector<std::pair<QString, QString>> rows;
    QStringList terms;
    for (int i = 0; i < 400; ++i) {
        QString t;
        for (unsigned k = 0, v = unsigned(i) * 7 + 3; k < 1 + unsigned(i) % 4; ++k, v = v * 31 + 17)
            t += QString::fromUtf8(parts[v % std::size(parts)]);
        terms << t;
        rows.push_back({QString::number(i), t});
    }
    insertTerms(profile.database(), rows);
    const TermCatalogue c = ReadTermCatalogue(*Database::open(profile.database()));

    QStringList inOrder = terms; // stable: equal texts keep the order they were stored in
    const TextOrder order;
    std::stable_sort(inOrder.begin(), inOrder.end(), [&order](const QString& a, const QString& b) {
        return order.compare(a, b) < 0;
    });
    QStringList prefixes = {QString(),
                            QStringLiteral("А"),
                            QStringLiteral("ё"),
                            QStringLiteral("Е"),
                            QStringLiteral("zab"),
                            QStringLiteral("Д'"),
                            QStringLiteral(" "),
                            QStringLiteral("SS"),
                            QStringLiteral("Ü"),
                            QStringLiteral("нет такого")};
    for (const QString& t : terms)
        for (int len = 1; len <= 3; ++len)
            prefixes << t.left(len).toUpper();
    prefixes.removeDuplicates();
    // Folded as Unicode folds letter case, with ё as е.
    const auto folded = [](const QString& t) { return t.toCaseFolded().replace(u'ё', u'е'); };
    for (const QString& prefix : prefixes) {
        QStringList expected;
        for (qsizetype i = 0; i < inOrder.size(); ++i)
            if (folded(inOrder[i]).startsWith(folded(prefix)))
                expected << inOrder[i];
        QStringList listed;
        for (int p : positionsBeginningWith(c, prefix))
            listed << c.termAt(p);
        ASSERT_EQ(listed, expected) << prefix;
    }
}

// The catalogue is read in blocks, each sorted on its own by the heads of its keys and then
// merged: over terms of several blocks, each group of terms below, stored three times far
// apart, comes in the order of the program's text comparison, equal texts in the order they
// were stored, and every beginning of them finds what a scan finds.
TEST(TermCatalogue, TermsOfManyBlocksComeInTextOrder) {
    const struct {
        const char* shows;
        std::vector<const char*> terms;
    } groups[] = {
        {"texts alike far beyond the heads of their sort keys",
         {"трансформатор напряжения б", "трансформатор напряжения А", "трансформатор напряжени"}},
        {"keys alike in their first twelve code units",
         {"абвгдежзийкл2", "абвгдежзийкл1", "АБВГДЕЖЗИЙКЛ", "абвгдежзийклм", "абвгдежзийкл"}},
        {"equal texts in several blocks", {"атом", "Атом", "АТОМ"}},
        {"ё and е", {"ёлка", "елка", "Ёлка", "ель", "ёж", "еж", "Ёж"}},
        {"letter case", {"Zeta", "zeta", "ZETA", "zet"}},
        {"digits", {"10", "9", "1", "100", "01", "9а"}},
        {"spaces and punctuation", {"д'Артаньян", "д Артаньян", "дАртаньян", "д-р"}},
    };
    TempProgramFolder program;
    ProfileBuilder profile(QStringLiteral("Термины"));
    profile.release();
    // Fillers for three blocks and more, the groups' terms spread among them three times.
    QStringList stored;
    for (int i = 0; i < TermCatalogue::BlockRows * 5 / 2; ++i)
        stored << QStringLiteral("слово %1").arg(i * 7919 % 100000);
    for (int copy = 0; copy < 3; ++copy)
        for (const auto& g : groups)
            for (const char* t : g.terms)
                stored.insert((stored.size() * 4099 + copy * 9001) % stored.size(),
                              QString::fromUtf8(t));
    std::vector<std::pair<QString, QString>> rows;
    for (qsizetype i = 0; i < stored.size(); ++i)
        rows.push_back({QString::number(i), stored[i]}); // each row its own object
    {
        auto db = Database::open(profile.database());
        Transaction t(*db);
        insertTerms(profile.database(), rows);
        t.commit();
    }
    const TermCatalogue c = ReadTermCatalogue(*Database::open(profile.database()));
    ASSERT_EQ(c.size(), int(rows.size()));

    auto expected = rows; // stable: equal texts keep the order they were stored in
    const TextOrder order;
    std::stable_sort(expected.begin(), expected.end(), [&order](const auto& a, const auto& b) {
        return order.compare(a.second, b.second) < 0;
    });
    const auto folded = [](const QString& t) { return t.toCaseFolded().replace(u'ё', u'е'); };
    for (const auto& g : groups) {
        SCOPED_TRACE(g.shows);
        QSet<QString> terms;
        for (const char* t : g.terms)
            terms << QString::fromUtf8(t);
        QStringList wanted, listed;
        for (const auto& [id, term] : expected)
            if (terms.contains(term))
                wanted << id + u':' + term;
        for (int p = 0; p < c.size(); ++p)
            if (terms.contains(c.termAt(p)))
                listed << c.objectIdAt(p) + u':' + c.termAt(p);
        EXPECT_EQ(listed, wanted);
        QStringList prefixes;
        for (const QString& t : terms)
            for (qsizetype length = 1; length <= t.size(); ++length)
                prefixes << t.left(length) << t.left(length).toUpper();
        prefixes.removeDuplicates();
        for (const QString& prefix : prefixes) {
            QStringList found, scanned;
            for (int p : positionsBeginningWith(c, prefix))
                found << c.objectIdAt(p);
            for (const auto& [id, term] : expected)
                if (folded(term).startsWith(folded(prefix)))
                    scanned << id;
            ASSERT_EQ(found, scanned) << prefix;
        }
    }
}

// Damage to the table in the middle of the terms fails the reading with the database's
// error, however many blocks have been handed to the helper by then.
TEST(TermCatalogue, DamageAmongTheTermsFailsTheReading) {
    TempProgramFolder program;
    ProfileBuilder profile(QStringLiteral("Термины"));
    profile.release();
    const QString marker = QStringLiteral("отметка посреди таблицы");
    std::vector<std::pair<QString, QString>> rows;
    for (int i = 0; i < TermCatalogue::BlockRows * 4; ++i)
        rows.push_back({QString::number(i), i == TermCatalogue::BlockRows * 3
                                                ? marker
                                                : QStringLiteral("термин %1").arg(i)});
    {
        auto db = Database::open(profile.database());
        Transaction t(*db);
        insertTerms(profile.database(), rows);
        t.commit();
    }
    // The page that holds the marker (terms have no index, so only the table holds it) gets
    // a header no page has.
    QFile file(profile.database());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray bytes = file.readAll();
    const qsizetype at = bytes.indexOf(marker.toUtf8());
    ASSERT_GE(at, 0);
    const int pageSize = (uchar(bytes[16]) << 8) | uchar(bytes[17]);
    ASSERT_TRUE(file.seek(at / pageSize * pageSize));
    ASSERT_EQ(file.write(QByteArray(12, '\xff')), 12);
    file.close();

    EXPECT_THROW(ReadTermCatalogue(*Database::open(profile.database())), DatabaseError);
}

// Bytes of a term that are no UTF-8, or a byte order mark before it, read as any text of
// the profile reads.
TEST(TermCatalogue, TermBytesFromElsewhereReadAsText) {
    TempProgramFolder program;
    ProfileBuilder profile(QStringLiteral("Термины"));
    profile.release();
    const QByteArray terms[] = {"\xEF\xBB\xBF"
                                "bom",
                                "cut \xD0", "\xC3\x28 broken", "plain"};
    auto db = Database::open(profile.database());
    for (const QByteArray& t : terms)
        db->exec(QStringLiteral("INSERT INTO AlphabeticalaIndex (ObjectID, Term) VALUES ('11', "
                                "CAST(X'%1' AS TEXT))")
                     .arg(QString::fromLatin1(t.toHex())));
    const TermCatalogue c = ReadTermCatalogue(*db);
    QStringList listed, expected;
    for (int p = 0; p < c.size(); ++p)
        listed << c.termAt(p);
    Statement read(*db, QStringLiteral("SELECT Term FROM AlphabeticalaIndex"));
    while (read.step())
        expected << read.text(0);
    const TextOrder order;
    std::stable_sort(
        expected.begin(), expected.end(),
        [&order](const QString& a, const QString& b) { return order.compare(a, b) < 0; });
    EXPECT_EQ(listed, expected);
}

// A term or name of megabytes from elsewhere is kept and shown only as long as a term or
// a name can be typed; the keyword can be typed no longer than a term.
TEST_F(CatalogueTest, TextsFromAProfileAreCutToWhatCanBeTyped) {
    auto db = Database::open(connectionString());
    Statement st(*db, QStringLiteral("UPDATE Main SET ObjectName = ?1 WHERE ObjectID = '11'"));
    st.bind(1, QString(10'000'000, u'ф'));
    st.step();
    insertTerms(connectionString(), {{QStringLiteral("11"), QString(10'000'000, u'ъ')}});
    c->show();
    c->m_keywordEdit->setText(QString(TermLimit + 10, u'ъ'));
    EXPECT_EQ(c->m_keywordEdit->text().size(), TermLimit);
    c->m_keywordEdit->setText(QString(TermLimit - 1, u'ъ')); // what is kept of the term before "…"
    ASSERT_EQ(c->m_rows.rowCount(), 1);
    EXPECT_EQ(c->m_rows.cellText(0, 1), QString(TermLimit - 1, u'ъ') + u'…');
    EXPECT_EQ(c->m_rows.cellText(0, 2), QString(ObjectNameLimit - 1, u'ф') + u'…');
}

TEST_F(CatalogueTest, DialogLooksUsable) {
    c->show();
    c->m_keywordEdit->setText(QStringLiteral("а"));
    c->m_termGrid->setCurrentRow(1);
    QCoreApplication::processEvents(); // scroll bars come and go in a queued call
    const QImage shot = c->grab().toImage();
    EXPECT_EQ(shot.size(), QSize(513, 417));
    EXPECT_EQ(c->windowTitle(), QStringLiteral("Алфавитный каталог"));
    EXPECT_EQ(c->m_termGrid->size(), QSize(497, 305));
    const QString png = qEnvironmentVariable("ORV_SHOT_DIR");
    if (!png.isEmpty())
        shot.save(png + QStringLiteral("/catalogue.png"));
}

} // namespace

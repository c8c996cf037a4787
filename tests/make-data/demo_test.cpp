// The demo profile: a tree that follows the identifier rule with links on both sides,
// a folder and three masked pictograms per object, terms, questions and a document;
// written once, and never half.

#include "make-data/generator.h"
#include "platform/errors.h"
#include "platform/jpeg.h"
#include "platform/paths.h"
#include "store/database.h"
#include "store/layout.h"
#include "tests/support/fixture.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <array>
#include <gtest/gtest.h>
#include <map>

using namespace orv;

namespace {

// Builds a fresh demo profile in a temporary folder for each fixture test, then reads it back
// through the database and the files on disk. The Main rows are gathered into a map keyed by
// ObjectID, which the tests use to check the tree and to find each object's folder, terms,
// questions and documents. A listing of the Save folder taken before and after a second call shows
// whether that call touched anything. The failure case stands outside the fixture, because it
// needs a Save folder where no profile was written first.
struct Row {
    QString name;
    std::array<QString, 7> links; // 1..6
    QString doc1, doc2;
};

class DemoProfile : public ::testing::Test {
protected:
    // Runs before each test, so the write must report true here: the folder is new and holds no
    // profile yet. A failed assertion skips the test body.
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(data::writeDemoProfile(save(), test::generatedDataFolder()));
    }
    QString save() const { return m_dir.path() + QStringLiteral("/Save"); }
    QString profile() const { return joinPath(save(), data::DemoProfileName); }
    QString database() const { return joinPath(profile(), DatabaseFileName); }

    // Column 0 becomes the key and ConnectObject1 to ConnectObject6 go to slots 1 to 6, so slot 0
    // stays empty. A repeated ObjectID would keep just its last row.
    std::map<QString, Row> rows() const {
        auto db = Database::open(database());
        Statement st(*db, QStringLiteral("SELECT ObjectID, ObjectName, ConnectObject1, "
                                         "ConnectObject2, ConnectObject3, ConnectObject4, "
                                         "ConnectObject5, ConnectObject6, ConnectDoc1, "
                                         "ConnectDoc2 FROM Main"));
        std::map<QString, Row> out;
        while (st.step()) {
            Row r;
            r.name = st.text(1);
            // ConnectObject1 is column 2 of the SELECT, hence 1 + k: slot 6 comes from column 7,
            // and the documents follow at 8 and 9. Changing the column list means changing these
            // indexes.
            for (int k = 1; k <= 6; ++k)
                r.links[size_t(k)] = st.text(1 + k);
            r.doc1 = st.text(8);
            r.doc2 = st.text(9);
            out[st.text(0)] = r;
        }
        return out;
    }

    // Every file below the profile with its size and modification time.
    QStringList snapshot() const {
        QStringList out;
        // Folders and hidden entries are listed too, so a stray temporary file or an empty new
        // folder would change the result.
        QDirIterator it(save(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            out << it.filePath() + u' ' + QString::number(it.fileInfo().size()) + u' ' +
                       QString::number(it.fileInfo().lastModified().toMSecsSinceEpoch());
        }
        // The iterator promises no order, so two listings can be compared only once sorted.
        out.sort();
        return out;
    }

private:
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(DemoProfile, IdentifiersFollowTheRuleAndLinksAreSymmetric) {
    const auto all = rows();
    ASSERT_TRUE(all.count(RootObjectID));
    EXPECT_GE(all.size(), 20u);
    int deepest = 0;
    for (const auto& [id, row] : all) {
        SCOPED_TRACE(id.toStdString());
        EXPECT_FALSE(row.name.isEmpty());
        deepest = std::max(deepest, int(id.size()));
        const bool root = id == RootObjectID;
        if (!root) {
            // An identifier is its parent's plus one digit, the parent's slot that holds it. For
            // an id P3 the parent is P, and slot 3 of P must hold P3.
            const QString parent = id.chopped(1);
            const int k = id.back().digitValue();
            // Must stop the test on failure, since at() below throws for a missing key.
            ASSERT_TRUE(all.count(parent));
            EXPECT_EQ(row.links[1], parent);
            EXPECT_EQ(all.at(parent).links[size_t(k)], id);
            // Slot 1 of a non-root object leads up to its parent, so its children start at 2; the
            // root has no parent and may use slot 1 for a child.
            EXPECT_GE(k, parent == RootObjectID ? 1 : 2);
            EXPECT_LE(k, 6);
        }
        // The same rule seen from the parent: slot 4 of P is either NoLink or P4, and slot 1 of P4
        // must lead back to P. Together with the check above, a link present on one side alone
        // fails.
        for (int k = root ? 1 : 2; k <= 6; ++k) {
            const QString& link = row.links[size_t(k)];
            if (link == NoLink)
                continue;
            EXPECT_EQ(link, id + QString::number(k));
            ASSERT_TRUE(all.count(link)) << "link to a missing row " << link.toStdString();
            EXPECT_EQ(all.at(link).links[1], id);
        }
    }
    EXPECT_EQ(deepest, 4); // four levels below and with the root
}

TEST_F(DemoProfile, EveryObjectHasItsFolderAndMaskedPictograms) {
    // Sampled below at the large pictogram's own coordinates, so it has to cover that picture's
    // size.
    const QImage mask = readJpeg(joinPath(test::generatedDataFolder(), QStringLiteral("Mask.jpg")));
    // Index 0 is a filler so that the level can be the index: level 2 must be 130 by 100.
    const QSize sizes[4] = {{}, {43, 33}, {130, 100}, {391, 299}};
    for (const auto& [id, row] : rows()) {
        SCOPED_TRACE(id.toStdString());
        const QString folder = objectFolderIn(profile(), id);
        ASSERT_TRUE(folderExists(folder));
        for (int level = 1; level <= 3; ++level) {
            const QImage pictogram = readJpeg(pictogramFile(folder, level));
            EXPECT_EQ(pictogram.size(), sizes[level]) << level;
        }
        // Outside the editor's mask the painting is black, as the editor stores it.
        const QImage large = readJpeg(pictogramFile(folder, 3));
        // Each holds the brightest channel value met in its region, so one bright pixel is enough
        // to raise it.
        int outside = 0, inside = 0;
        for (int y = 0; y < large.height(); ++y)
            for (int x = 0; x < large.width(); ++x) {
                const QRgb p = large.pixel(x, y);
                // The reference picks the region from the mask's green value. With mask green 4
                // and a pixel of 12, 60, 30, outside rises to at least 60, still under the limit
                // of 70.
                int& slot = qGreen(mask.pixel(x, y)) < 10 ? outside : inside;
                slot = std::max({slot, qRed(p), qGreen(p), qBlue(p)});
            }
        // JPEG is lossy and smears light across the mask's edge, so black is checked with a margin
        // and not as zero.
        EXPECT_LT(outside, 70);
        EXPECT_GT(inside, 150) << "an empty pictogram";
    }
}

TEST_F(DemoProfile, HoldsTermsQuestionsAndADocument) {
    auto db = Database::open(database());
    std::map<QString, int> termsOf;
    // Shared by all objects: a term may not come back under another object either, and the
    // comparison is made on the folded text.
    QSet<QString> seen;
    Statement terms(*db, QStringLiteral("SELECT ObjectID, Term FROM AlphabeticalaIndex"));
    while (terms.step()) {
        ++termsOf[terms.text(0)];
        const QString folded = foldCase(terms.text(1));
        EXPECT_FALSE(seen.contains(folded)) << "term twice: " << terms.text(1).toStdString();
        seen.insert(folded);
    }
    const auto all = rows();
    // Indexing termsOf yields 0 for an object without terms, so it fails the check like one with a
    // single term.
    for (const auto& [id, row] : all)
        EXPECT_GE(termsOf[id], 2) << id.toStdString();

    std::map<QString, std::vector<qint64>> numbers;
    // The ordering matters: the numbering check below compares list positions with question
    // numbers.
    Statement q(*db, QStringLiteral("SELECT ObjectID, NumberOfTheQuestion, Question_F, "
                                    "Answer1_F, Answer2_F, Answer3_F, Answer4_F, "
                                    "NumberOfTheCorrectAnswer_F, Question_S, Answer1_S, "
                                    "Answer2_S, Answer3_S, Answer4_S, "
                                    "NumberOfTheCorrectAnswer_S FROM Questions "
                                    "ORDER BY ObjectID, NumberOfTheQuestion"));
    while (q.step()) {
        ASSERT_TRUE(all.count(q.text(0)));
        numbers[q.text(0)].push_back(q.integer(1));
        for (int column : {2, 3, 4, 5, 6, 8, 9, 10, 11, 12})
            EXPECT_FALSE(q.text(column).isEmpty()) << q.text(0).toStdString() << " " << column;
        // Columns 7 and 13 hold the number of the correct answer in the _F and _S sets, each with
        // four answers, hence 1 to 4.
        for (int column : {7, 13}) {
            EXPECT_GE(q.integer(column), 1);
            EXPECT_LE(q.integer(column), 4);
        }
    }
    EXPECT_GE(numbers.size(), 3u);
    // Numbers must run from 1 without gaps or repeats: 1, 2, 4 fails at index 2, where 3 is
    // expected. Objects without questions aren't in the map.
    for (const auto& [id, list] : numbers)
        for (size_t i = 0; i < list.size(); ++i)
            EXPECT_EQ(list[i], qint64(i + 1)) << id.toStdString();

    int documents = 0;
    for (const auto& [id, row] : all)
        for (const QString& doc : {row.doc1, row.doc2}) {
            if (doc.isEmpty())
                continue;
            ++documents;
            // The row stores the name without its extension; the file lies in the object's own
            // folder and must begin as RTF despite the .doc ending.
            QFile file(joinPath(objectFolderIn(profile(), id), doc + QStringLiteral(".doc")));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
            EXPECT_TRUE(file.readAll().startsWith("{\\rtf1"));
        }
    EXPECT_GE(documents, 1);
}

TEST_F(DemoProfile, IsWrittenOnlyOnce) {
    const QStringList before = snapshot();
    // An existing profile is reported by false, not by an exception.
    EXPECT_FALSE(data::writeDemoProfile(save(), test::generatedDataFolder()));
    EXPECT_EQ(snapshot(), before);
}

TEST(DemoProfileFailure, LeavesNothingBehind) {
    QTemporaryDir dir;
    const QString save = dir.path() + QStringLiteral("/Save");
    // A Data folder without the template database.
    EXPECT_THROW(data::writeDemoProfile(save, dir.path() + QStringLiteral("/NoData")), FileError);
    // entryList also gives an empty list for a folder that doesn't exist, so it makes no
    // difference whether Save was created before the error.
    EXPECT_TRUE(
        QDir(save).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

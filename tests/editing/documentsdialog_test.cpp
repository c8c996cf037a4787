// The documents dialog: the ".doc" files of the object's folder in both boxes, one file
// action per document, the name check, and nothing half done when a step fails.

#include "editing/documentsdialog.h"
#include "platform/paths.h"
#include "session/programstate.h"
#include "shell/navigatorwindow.h"
#include "store/dataset.h"
#include "store/layout.h"
#include "store/names.h"
#include "store/objects.h"
#include "tests/editing/rowfields.h"
#include "tests/support/faults.h"
#include "tests/support/shellfixture.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

using namespace orv;
using namespace orv::test;

namespace {

// The documents dialog over the root "1" of "Тест".
class DocumentsTest : public ::testing::Test {
protected:
    // The template's text must be known and not empty before a test runs: files() writes "T" for
    // content equal to it, so with an empty template an empty file would pass for a fresh
    // document. Messages are cleared last, so the tests count just those that come after the
    // opening.
    void SetUp() override {
        f.open();
        template_ = QString::fromUtf8(readFile(dataFile(QStringLiteral("Index.doc"))));
        ASSERT_FALSE(template_.isEmpty());
        f.ui.messages.clear();
    }
    // Runs even after a failed ASSERT has ended a test early, so the dialog is hidden before the
    // fixture member f is destroyed.
    void TearDown() override { d().hide(); }
    DocumentsDialog& d() { return *documentsDialog; }
    QString obj() const { return objectFolder(RootObjectID); }
    // The folder's entries as "name=content" ("T" for the template's content), "name/" for
    // folders, in name order.
    QStringList files() {
        QStringList out;
        // Hidden is needed for names that start with a dot, such as ".doc" in the action table,
        // and System for entries such as pipes. Without them a leftover of a failed step could go
        // unnoticed.
        for (const QFileInfo& e : QDir(obj()).entryInfoList(QDir::AllEntries | QDir::Hidden |
                                                                QDir::System | QDir::NoDotAndDotDot,
                                                            QDir::Name)) {
            if (e.isDir()) {
                out << e.fileName() + QLatin1Char('/');
                continue;
            }
            // The template was decoded with the same fromUtf8 call, so bytes that are not valid
            // UTF-8 are replaced alike on both sides and the comparison still works.
            const QString content = QString::fromUtf8(readFile(e.filePath()));
            out << e.fileName() + QLatin1Char('=') +
                       (content == template_ ? QStringLiteral("T") : content);
        }
        return out;
    }
    // Empties the folder and writes "name=content" files.
    void writeFiles(const QStringList& entries) {
        // Subfolders stay, since the filter takes files alone. The ASSERT below leaves just this
        // helper, not the test that called it.
        QDir dir(obj());
        for (const QString& e : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
            dir.remove(e);
        for (const QString& e : entries) {
            // The entry is cut at its first "=": "Б.doc=b" gives the file "Б.doc" with the content
            // "b", and a later "=" would belong to the content.
            QFile file(dir.filePath(e.section(QLatin1Char('='), 0, 0)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(e.section(QLatin1Char('='), 1).toUtf8());
        }
    }
    // Goes through the shell's own data set, so the database and the row on screen agree before
    // the dialog opens. The row has to be located first, because edit() and post() work on the
    // current one.
    void setDocs(const QString& doc1, const QString& doc2) {
        DataSet& t = f.shell().m_objects;
        ASSERT_TRUE(locateObject(t, RootObjectID));
        t.edit();
        t.setField(col::ConnectDoc1, doc1);
        t.setField(col::ConnectDoc2, doc2);
        t.post();
    }
    // ConnectDoc1 and ConnectDoc2 as the database holds them, and as the shell shows them.
    QStringList stored() {
        return storedFields(RootObjectID, {col::ConnectDoc1, col::ConnectDoc2});
    }
    QStringList shown() {
        return rowFields(f.shell().m_objects, RootObjectID, {col::ConnectDoc1, col::ConnectDoc2});
    }
    // The dialog is shown before the texts are set, because showing it fills the boxes with the
    // stored names and would replace what was typed. Hiding it again is left to the caller, since
    // after a refusal it stays open.
    void submit(const QString& doc1, const QString& doc2) {
        d().show();
        d().m_document1Box->setEditText(doc1);
        d().m_document2Box->setEditText(doc2);
        d().m_okButton->click();
    }
    static QStringList items(const QComboBox* box) {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }
    ShellFixture f;
    QString template_;
};

TEST_F(DocumentsTest, BothBoxesListTheDocFilesOfTheFolderAndShowTheStoredNames) {
    d().show();
    EXPECT_EQ(items(d().m_document1Box), QStringList());
    EXPECT_EQ(items(d().m_document2Box), QStringList());
    EXPECT_EQ(d().m_document1Box->currentText(), QString());
    // Calling show() on a visible widget does nothing, so the dialog must be hidden for the next
    // show() to read the folder again.
    d().hide();

    // Of these, "Письмо.DOC" is left out for its capital extension and "x.txt" for its other one,
    // while the hidden file is listed. The folder made below ends in ".doc" and is left out too,
    // as it is not a file.
    writeFiles({QStringLiteral("Б.doc=b"), QStringLiteral("а.doc=a"),
                QStringLiteral(".скрытый.doc=h"), QStringLiteral("Письмо.DOC=x"),
                QStringLiteral("x.txt=t")});
    QDir(obj()).mkdir(QStringLiteral("Папка.doc"));
    // The second name has no file. It must still appear as the text of its box, though it is not
    // among the items.
    setDocs(QStringLiteral("а"), QStringLiteral("Нет такого"));
    d().show();
    // The extension is cut off and the order ignores case: "а" comes before "Б", although by
    // character code the capital Б (U+0411) would precede the small а (U+0430).
    const QStringList listed = {QStringLiteral(".скрытый"), QStringLiteral("а"),
                                QStringLiteral("Б")};
    EXPECT_EQ(items(d().m_document1Box), listed);
    EXPECT_EQ(items(d().m_document2Box), listed);
    EXPECT_EQ(d().m_document1Box->currentText(), QStringLiteral("а"));
    EXPECT_EQ(d().m_document2Box->currentText(), QStringLiteral("Нет такого"));
    EXPECT_EQ(d().m_oldDocument1, QStringLiteral("а"));
    EXPECT_EQ(d().m_oldDocument2, QStringLiteral("Нет такого"));
}

// One document's file action: old stored name, typed name, files before and after.
struct ActionRow {
    const char* what;
    // The stored name without its extension; empty stands for no document attached before.
    const char* old;
    const char* typed;
    QStringList before;
    // Written in the order files() returns, because the two lists are compared entry by entry.
    QStringList after;
};

// The names lack ".doc", the files carry it. What happens depends on the old name, the typed name
// and which files exist: "Старый" to "Новый" moves the file because no "Новый.doc" is there, while
// "А" to "Б" finds "Б.doc" and leaves both alone. In the last row the old name is empty, so old
// name plus extension would spell ".doc"; renaming without a check for the empty name would carry
// off that unrelated file.
const ActionRow actionTable[] = {
    {"a new name makes a fresh document", "", "Лекция", {}, {"Лекция.doc=T"}},
    {"a new name for an existing document renames it",
     "Старый",
     "Новый",
     {"Старый.doc=s"},
     {"Новый.doc=s"}},
    {"another existing document is attached",
     "А",
     "Б",
     {"А.doc=a", "Б.doc=b"},
     {"А.doc=a", "Б.doc=b"}},
    {"an empty text detaches, the file stays", "А", "", {"А.doc=a"}, {"А.doc=a"}},
    {"unchanged with its file changes nothing", "А", "А", {"А.doc=a"}, {"А.doc=a"}},
    {"unchanged without its file makes it", "А", "А", {}, {"А.doc=T"}},
    {"no earlier name: a file called .doc is left alone",
     "",
     "Н",
     {".doc=x"},
     {".doc=x", "Н.doc=T"}},
};

TEST_F(DocumentsTest, OkDoesTheFileActionOfTheTableForEachDocument) {
    for (const ActionRow& row : actionTable) {
        // Each row runs once per document with the other one empty before and after, so a mix-up
        // of the two fields shows as a value in the wrong place.
        for (int doc = 1; doc <= 2; ++doc) {
            SCOPED_TRACE(std::string(row.what) + ", document " + std::to_string(doc));
            const QString old = QString::fromUtf8(row.old);
            const QString typed = QString::fromUtf8(row.typed);
            // Also clears away the files of the run before, so the rows do not depend on each
            // other.
            writeFiles(row.before);
            setDocs(doc == 1 ? old : QString(), doc == 2 ? old : QString());

            submit(doc == 1 ? typed : QString(), doc == 2 ? typed : QString());

            EXPECT_EQ(f.ui.messages, QStringList());
            EXPECT_EQ(f.ui.errors, QStringList());
            EXPECT_FALSE(d().isVisible());
            EXPECT_EQ(files(), row.after);
            const QStringList docs = {doc == 1 ? typed : QString(), doc == 2 ? typed : QString()};
            // Checked twice, because the database could hold the new names while the shell's row
            // still shows the old ones.
            EXPECT_EQ(stored(), docs);
            EXPECT_EQ(shown(), docs);
        }
    }
}

TEST_F(DocumentsTest, DocumentTwoIsWorkedOutAfterDocumentOne) {
    // Both name one file and only document 1 gets a new name: the file goes with
    // document 1, document 2 gets a fresh document under the old name.
    writeFiles({QStringLiteral("Общий.doc=o")});
    setDocs(QStringLiteral("Общий"), QStringLiteral("Общий"));
    submit(QStringLiteral("Новый"), QStringLiteral("Общий"));
    // Document 1 finds no "Новый.doc" and renames "Общий.doc", so "o" moves along. Document 2 then
    // has an unchanged name without a file and gets a copy of the template. Had both actions been
    // chosen beforehand, document 2 would still have seen its file and made nothing.
    EXPECT_EQ(files(), QStringList({QStringLiteral("Новый.doc=o"), QStringLiteral("Общий.doc=T")}));
    EXPECT_EQ(stored(), QStringList({QStringLiteral("Новый"), QStringLiteral("Общий")}));
}

TEST_F(DocumentsTest, RefusedNameWritesNothingForEitherDocument) {
    writeFiles({QStringLiteral("Старый.doc=s")});
    setDocs(QStringLiteral("Старый"), QString());
    // "a/b" and "../Save" would lead out of the object's folder if they were used as file names.
    // The § is refused as well, although the message text does not name it.
    for (const QString& bad :
         {QStringLiteral("Атом§"), QStringLiteral("a/b"), QStringLiteral("../Save"),
          QStringLiteral("Что?"), QStringLiteral("x:y"), QStringLiteral("<|>*\"\\")}) {
        for (int doc = 1; doc <= 2; ++doc) {
            SCOPED_TRACE(bad.toStdString() + " in document " + std::to_string(doc));
            f.ui.messages.clear();
            // The other box holds a good new name, which must not be acted on either.
            submit(doc == 1 ? bad : QStringLiteral("Новый"), doc == 2 ? bad : QStringLiteral("Д2"));
            EXPECT_EQ(f.ui.messages, QStringList({nameCharactersMessage()}));
            EXPECT_TRUE(d().isVisible());
            EXPECT_EQ(files(), QStringList({QStringLiteral("Старый.doc=s")}));
            EXPECT_EQ(stored(), QStringList({QStringLiteral("Старый"), QString()}));
            // After a refusal the dialog is still open with the bad text; hiding it makes the next
            // submit() start from the stored names.
            d().hide();
        }
    }
    // The refusals leave nothing behind that blocks a good name. The text typed after that is
    // dropped by Cancel, so the files and the row keep the state of the last OK.
    submit(QStringLiteral("Новый"), QString());
    d().show();
    d().m_document1Box->setEditText(QStringLiteral("Другой"));
    d().m_cancelButton->click();
    EXPECT_FALSE(d().isVisible());
    EXPECT_EQ(files(), QStringList({QStringLiteral("Новый.doc=s")}));
    EXPECT_EQ(stored(), QStringList({QStringLiteral("Новый"), QString()}));
}

TEST_F(DocumentsTest, FailureAfterAFileStepPutsTheFilesBackAndStoresNothing) {
    struct Failure {
        const char* what;
        // Breaks one thing just before OK; remove undoes it, so that the next case and later tests
        // find the template and the table as they were.
        std::function<void()> inject;
        std::function<void()> remove;
        const char* error; // part of the error text
        // What holds while OK runs.
        std::function<std::shared_ptr<void>()> hold = [] { return nullptr; };
    };
    const QString templ = dataFile(QStringLiteral("Index.doc"));
    DataSet& t = f.shell().m_objects;
    const Failure failures[] = {
        {"the database refuses the row",
         [&] {
             // SQLite runs the trigger before the row changes and aborts the update with this
             // text. By then both file steps are done, so the rename and the fresh copy have to be
             // undone.
             t.database().exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON Main "
                                              "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
         },
         [&] { t.database().exec(QStringLiteral("DROP TRIGGER refuse")); }, "refused"},
        {"the template is missing", [&] { QFile::rename(templ, templ + QStringLiteral(".x")); },
         [&] { QFile::rename(templ + QStringLiteral(".x"), templ); }, "Index.doc"},
        {"a pipe stands in the template's place, which is never waited on",
         [&] {
             // Opening a pipe for reading normally blocks until somebody opens it for writing, so
             // a plain open of the template would hang here instead of failing.
             QFile::rename(templ, templ + QStringLiteral(".x"));
             ASSERT_EQ(::mkfifo(QFile::encodeName(templ).constData(), 0600), 0);
         },
         [&] {
             QFile::remove(templ);
             QFile::rename(templ + QStringLiteral(".x"), templ);
         },
         "Index.doc"},
        {"the disk is full as the fresh copy is written",
         [&] {
             QFile::rename(templ, templ + QStringLiteral(".x"));
             QFile big(templ);
             ASSERT_TRUE(big.open(QIODevice::WriteOnly));
             big.write(QByteArray(2 << 20, 't'));
         },
         [&] {
             QFile::remove(templ);
             QFile::rename(templ + QStringLiteral(".x"), templ);
         },
         "Свежий.doc", [] { return std::make_shared<FileSizeLimit>(1 << 20); }},
    };
    for (const Failure& failure : failures) {
        SCOPED_TRACE(failure.what);
        writeFiles({QStringLiteral("Старый.doc=s")});
        setDocs(QStringLiteral("Старый"), QString());
        f.ui.errors.clear();
        // Has to follow setDocs(), whose own update of the row the trigger would refuse.
        failure.inject();
        // Document 1 is renamed, then document 2's fresh copy or the row fails.
        {
            const std::shared_ptr<void> held = failure.hold();
            submit(QStringLiteral("Новый"), QStringLiteral("Свежий"));
        }
        // Comes before the checks, because a failing ASSERT leaves the test at once and would skip
        // the repair.
        failure.remove();

        ASSERT_EQ(f.ui.errors.size(), 1);
        EXPECT_TRUE(f.ui.errors[0].contains(QString::fromUtf8(failure.error))) << f.ui.errors[0];
        EXPECT_TRUE(d().isVisible());
        // "Новый.doc" must be back under its old name with its content, and no "Свежий.doc", whole
        // or partial, may remain.
        EXPECT_EQ(files(), QStringList({QStringLiteral("Старый.doc=s")}));
        EXPECT_EQ(stored(), QStringList({QStringLiteral("Старый"), QString()}));
        EXPECT_EQ(shown(), QStringList({QStringLiteral("Старый"), QString()}));
        d().hide();
    }
}

TEST_F(DocumentsTest, DialogLooksUsable) {
    writeFiles({QStringLiteral("Конспект лекции.doc=k"), QStringLiteral("Задачи.doc=z")});
    setDocs(QStringLiteral("Конспект лекции"), QString());
    d().show();
    EXPECT_EQ(d().windowTitle(), QStringLiteral("Присоединение документов"));
    EXPECT_EQ(d().m_document1Label->text(), QStringLiteral("Документ 1"));
    EXPECT_EQ(d().m_document2Label->text(), QStringLiteral("Документ 2"));
    // For a window, focusWidget() names the child that gets the focus once the window is
    // activated, so this holds even where the test window is not active.
    EXPECT_EQ(d().focusWidget(), static_cast<QWidget*>(d().m_document1Box));
    const QImage shot = d().grab().toImage();
    // grab() renders in device pixels, so the sizes agree at a pixel ratio of 1.
    EXPECT_EQ(shot.size(), d().size());
    // The picture is written just when this variable names a folder; otherwise the test leaves no
    // file behind.
    const QString png = qEnvironmentVariable("ORV_SHOT_DIR");
    if (!png.isEmpty())
        shot.save(png + QStringLiteral("/documents.png"));
}

} // namespace

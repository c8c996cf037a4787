// Every input kept in tests/fuzz_corpus (the seeds and each input that once failed) goes
// through its fuzz entry again: none may crash or break a rule of its target.

#include "fuzz/entries.h"
#include "tests/support/fixture.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace orv;
using namespace orv::test;

TEST(FuzzCorpus, EveryKeptInputPassesItsTarget) {
    TempProgramFolder program;
    UiRecorder ui;
    for (const fuzz::Target& target : fuzz::targets()) {
        const QDir corpus(QStringLiteral(ORV_FUZZ_CORPUS "/") + QString::fromLatin1(target.name));
        const QStringList files = corpus.entryList(QDir::Files | QDir::Hidden, QDir::Name);
        EXPECT_FALSE(files.isEmpty()) << "no seeds for " << target.name;
        for (const QString& name : files) {
            QFile f(corpus.filePath(name));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
            try {
                target.run(f.readAll());
            } catch (const std::exception& e) {
                ADD_FAILURE() << target.name << "/" << name.toStdString() << ": " << e.what();
            }
        }
    }
}

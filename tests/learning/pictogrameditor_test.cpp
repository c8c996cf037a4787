// The pictogram editor: brush stamps along a movement, the picture it starts from, the
// mask and the three sizes on save, editing with another program, and the pictogram on
// the spheres after the menu command.

#include "learning/pictogrameditor.h"
#include "platform/jpeg.h"
#include "platform/paths.h"
#include "session/programstate.h"
#include "shell/view.h"
#include "store/layout.h"
#include "tests/support/shellfixture.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

using namespace orv;
using namespace orv::test;

namespace {

// Gives the case table below a std::vector<QPoint> from a braced list; the case without movement
// gets by with a plain {}.
std::vector<QPoint> points(std::initializer_list<QPoint> list) {
    return list;
}

TEST(BrushStamps, LieOnePixelApartFromTheOldPointUpToTheNewOne) {
    const struct {
        QPoint from, to;
        std::vector<QPoint> stamps;
    } cases[] = {
        {{7, 7}, {7, 7}, {}},                                               // no movement
        {{0, 0}, {4, 0}, points({{0, 0}, {1, 0}, {2, 0}, {3, 0}})},         // the new point not
        {{5, 5}, {5, 2}, points({{5, 5}, {5, 4}, {5, 3}})},                 // upwards
        {{0, 0}, {3, 4}, points({{0, 0}, {1, 1}, {1, 2}, {2, 2}, {2, 3}})}, // length 5
        {{10, 10}, {8, 8}, points({{10, 10}, {9, 9}, {9, 9}})},             // length 2.83: 3
        {{0, 0}, {1, 0}, points({{0, 0}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.from.x() << "," << c.from.y() << " -> " << c.to.x() << "," << c.to.y());
        EXPECT_EQ(BrushStamps(c.from, c.to), c.stamps);
    }
    // A fast movement across the whole area: no gap between two stamps, none beyond.
    const QPoint from(3, 290), to(388, 4);
    // 385 across and 286 up give the length 479.6. The count is asserted fatally because
    // line.back() below needs a stamp to exist.
    const std::vector<QPoint> line = BrushStamps(from, to);
    ASSERT_EQ(line.size(), 480u); // ceil of the length 479.6
    // At most one pixel on each axis allows diagonal neighbours and repeated pixels, but no hole.
    for (size_t i = 1; i < line.size(); ++i) {
        const QPoint step = line[i] - line[i - 1];
        EXPECT_LE(std::max(std::abs(step.x()), std::abs(step.y())), 1) << i;
    }
    // The last stamp lies 479 units along, 0.6 short of the end. That is about 0.85 in Manhattan
    // distance, and rounding both coordinates can add up to 1, hence the limit of 2.
    EXPECT_LE((QPointF(line.back()) - QPointF(to)).manhattanLength(), 2.0);
}

// "11" (Физика) without a pictogram, "12" (Химия) with a green one.
class PictogramEditorTest : public ::testing::Test {
protected:
    // Both children and the green pictures are put into the profile before f.open(), so the shell
    // starts with them in place. The global editor is picked up only after that.
    void SetUp() override {
        f.profile().addChild(QStringLiteral("1"), 1, QStringLiteral("Физика"));
        f.profile().addChild(QStringLiteral("1"), 2, QStringLiteral("Химия"));
        for (int level = 1; level <= 3; ++level)
            f.profile().setPictogram(QStringLiteral("12"), level,
                                     solidPicture(pictogramSize(level).width(),
                                                  pictogramSize(level).height(), Qt::green));
        f.open();
        e = pictogramEditor;
        mask = readJpeg(dataFile(QStringLiteral("Mask.jpg")));
    }
    // Runs even when a fatal assertion has ended a test early, so no visible editor is carried
    // into the next one.
    void TearDown() override { e->hide(); }
    // Shows the editor on id; only what the editor says counts (the navigator tells of a
    // damaged pictogram itself).
    void openOn(const QString& id) {
        // openOn has to return void, since a fatal gtest assertion returns from the function it
        // stands in without a value.
        ASSERT_TRUE(f.shell().LoadTree(id));
        f.ui.messages.clear();
        f.ui.errors.clear();
        e->show();
    }
    QString file(const QString& id, int level) const {
        return pictogramFile(objectFolder(id), level);
    }
    // Compares each colour channel on its own and ignores alpha. The default tolerance absorbs the
    // losses of JPEG; pixels just painted in memory are checked with tolerance 0.
    static bool near(QRgb p, QColor c, int tolerance = 40) {
        return std::abs(qRed(p) - c.red()) <= tolerance &&
               std::abs(qGreen(p) - c.green()) <= tolerance &&
               std::abs(qBlue(p) - c.blue()) <= tolerance;
    }
    ShellFixture f;
    // Borrowed from the global pictogramEditor: the fixture hides it but does not delete it.
    PictogramEditor* e = nullptr;
    QImage mask;
};

TEST_F(PictogramEditorTest, StartsFromTheStoredPictogramOrTheMask) {
    openOn(QStringLiteral("11"));
    // QImage equality also compares the pixel format, so the mask has to be converted to that of
    // the drawing first.
    EXPECT_EQ(e->m_drawing, mask.convertToFormat(QImage::Format_RGB32));
    // Hidden first, because show() on a widget that is already visible does nothing, and openOn
    // relies on a real show.
    e->hide();
    openOn(QStringLiteral("12"));
    EXPECT_TRUE(near(e->m_drawing.pixel(5, 5), Qt::green));
    EXPECT_EQ(e->m_drawing.size(), QSize(391, 299));
    EXPECT_EQ(f.ui.messages, QStringList());
}

TEST_F(PictogramEditorTest, DamagedPictogramOpensOnTheMaskWithAMessage) {
    QFile jpeg(file(QStringLiteral("12"), 3));
    ASSERT_TRUE(jpeg.open(QIODevice::ReadWrite));
    const QByteArray whole = jpeg.readAll();
    // Half the bytes leave the start of the JPEG in place while the end of the picture is lost.
    // The file is closed before the editor is opened on it.
    jpeg.resize(whole.size() / 2);
    jpeg.close();
    openOn(QStringLiteral("12"));
    // Fatal, because the next line indexes the list. openOn has dropped whatever LoadTree
    // reported, so this one message comes from showing the editor.
    ASSERT_EQ(f.ui.messages.size(), 1);
    EXPECT_TRUE(f.ui.messages[0].contains(file(QStringLiteral("12"), 3))) << f.ui.messages[0];
    EXPECT_EQ(f.ui.errors, QStringList());
    EXPECT_EQ(e->m_drawing, mask.convertToFormat(QImage::Format_RGB32));
    EXPECT_TRUE(e->isVisible());
    EXPECT_TRUE(e->m_saveButton->isEnabled());
}

TEST_F(PictogramEditorTest, FastStrokePaintsAContinuousLineAndAStillMouseNothing) {
    openOn(QStringLiteral("11"));
    e->m_brushColour = Qt::red;
    e->m_brushSizeBox->setValue(1);
    QTest::mousePress(e->m_canvas, Qt::LeftButton, {}, QPoint(20, 150));
    const QImage pressed = e->m_drawing.copy();
    e->continueStroke(20, 150); // no movement: no stamp
    EXPECT_EQ(e->m_drawing, pressed);
    e->continueStroke(370, 150); // one jump across the area
    // The jump of 350 pixels gives stamps at x = 20 to 369, the new point being left out. With
    // radius 1 they cover 19 to 370, which is exactly the range checked.
    for (int x = 19; x <= 370; ++x)
        EXPECT_TRUE(near(e->m_drawing.pixel(x, 150), Qt::red, 0)) << x;
    EXPECT_FALSE(near(e->m_drawing.pixel(20, 140), Qt::red, 0)); // radius 1 only
    e->endStroke();
    e->continueStroke(370, 250); // not painting any more
    // This pixel lies halfway along the movement from y = 150 to 250, so it would be red if the
    // ended stroke still painted. The last position follows the mouse all the same.
    EXPECT_FALSE(near(e->m_drawing.pixel(370, 200), Qt::red, 0));
    EXPECT_EQ(e->m_lastY, 250);
}

TEST_F(PictogramEditorTest, SaveClipsByTheMaskAndWritesTheThreeSizes) {
    openOn(QStringLiteral("11"));
    // The folder must be absent beforehand, so that the save has to create it.
    ASSERT_FALSE(folderExists(pictogramFolder(objectFolder(QStringLiteral("11")))));
    e->m_brushColour = Qt::red;
    e->m_brushSizeBox->setValue(30);
    // Starting a stroke paints a stamp at once; no movement is needed.
    e->startStroke(195, 149); // inside the white of the mask
    e->endStroke();
    e->startStroke(10, 10); // in its black corner: shown, but stored black
    e->endStroke();
    EXPECT_TRUE(near(e->m_drawing.pixel(10, 10), Qt::red, 0));
    e->m_saveButton->click();

    EXPECT_FALSE(e->isVisible());
    EXPECT_EQ(f.ui.errors, QStringList());
    for (int level = 1; level <= 3; ++level) {
        SCOPED_TRACE(level);
        const QImage stored = readJpeg(file(QStringLiteral("11"), level));
        // Fatal, so that the pixel reads below stay inside the picture.
        ASSERT_EQ(stored.size(), pictogramSize(level));
        // At level 3 this is 391 / 2 = 195 and 299 / 2 = 149, the very point of the first stamp.
        // The white check there is at y = 224, beyond the stamp's lower edge at 179.
        const QPoint middle(stored.width() / 2, stored.height() / 2);
        EXPECT_TRUE(near(stored.pixel(middle), Qt::red)) << Qt::hex << stored.pixel(middle);
        EXPECT_TRUE(near(stored.pixel(0, 0), Qt::black)) << Qt::hex << stored.pixel(0, 0);
        // Beside the stamp the white of the mask stays white.
        EXPECT_TRUE(near(stored.pixel(middle.x(), stored.height() * 3 / 4), Qt::white));
    }
}

TEST_F(PictogramEditorTest, ClearThenCancelLeavesTheStoredPictogram) {
    openOn(QStringLiteral("12"));
    // Four slots, so that levels 1 to 3 index directly. Whole bytes are compared, which would also
    // reveal a file written again with the same picture.
    QByteArray before[4];
    for (int level = 1; level <= 3; ++level) {
        // Inside this loop f is the file and hides the fixture's f.
        QFile f(file(QStringLiteral("12"), level));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        before[level] = f.readAll();
    }
    e->m_clearButton->click();
    EXPECT_EQ(e->m_drawing, mask.convertToFormat(QImage::Format_RGB32));
    e->m_cancelButton->click();
    EXPECT_FALSE(e->isVisible());
    for (int level = 1; level <= 3; ++level) {
        QFile f(file(QStringLiteral("12"), level));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), before[level]) << level;
    }
}

TEST_F(PictogramEditorTest, FailedWriteKeepsTheStoredPictogramAndTheEditorOpen) {
    openOn(QStringLiteral("11"));
    // A file stands where the pictogram folder must go.
    QFile blocker(pictogramFolder(objectFolder(QStringLiteral("11"))));
    // Opening for writing creates the empty file. This works only because "11" has no pictogram
    // folder yet.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    e->m_saveButton->click();
    ASSERT_EQ(f.ui.errors.size(), 1);
    EXPECT_TRUE(e->isVisible());
    EXPECT_TRUE(QFileInfo(blocker.fileName()).isFile());
    // The drawing is not clipped on screen by a save that did not happen.
    EXPECT_EQ(e->m_drawing, mask.convertToFormat(QImage::Format_RGB32));
}

TEST_F(PictogramEditorTest, EditingWithAnotherProgramAndBack) {
    openOn(QStringLiteral("11")); // no pictogram folder yet: nothing opens, the user is told
    e->m_editElsewhereButton->click();
    EXPECT_EQ(f.ui.opened, QStringList());
    EXPECT_EQ(f.ui.messages.size(), 1);
    EXPECT_TRUE(e->m_saveButton->isEnabled());
    EXPECT_FALSE(e->m_doneButton->isEnabled());
    e->hide();

    openOn(QStringLiteral("12"));
    e->m_editElsewhereButton->click();
    EXPECT_EQ(f.ui.opened, QStringList({pictogramFolder(objectFolder(QStringLiteral("12")))}));
    // While the other program has the picture, everything that could change or save the drawing is
    // locked, and only the done button leads back.
    for (QWidget* w : std::initializer_list<QWidget*>{
             e->m_saveButton, e->m_colourButton, e->m_cancelButton, e->m_clearButton,
             e->m_editElsewhereButton, e->m_brushSizeBox, e->m_canvas})
        EXPECT_FALSE(w->isEnabled());
    EXPECT_TRUE(e->m_doneButton->isEnabled());
    // The other program paints the large picture blue.
    writeJpeg(solidPicture(391, 299, Qt::blue), profileFolder(), file(QStringLiteral("12"), 3));
    e->m_doneButton->click();
    EXPECT_TRUE(e->m_saveButton->isEnabled());
    EXPECT_FALSE(e->m_doneButton->isEnabled());
    EXPECT_TRUE(near(e->m_drawing.pixel(195, 149), Qt::blue));
    // Done reads the large picture again but does not derive the smaller ones from it: level 2 is
    // still green on disk.
    EXPECT_TRUE(near(readJpeg(file(QStringLiteral("12"), 2)).pixel(65, 50), Qt::green));

    // Nothing could open the folder: the user is told, and the editor does not wait.
    f.ui.openFailure = QStringLiteral("в системе нет программы xdg-open");
    f.ui.messages.clear();
    e->m_editElsewhereButton->click();
    EXPECT_EQ(f.ui.messages.size(), 1);
    // value(0) gives an empty string for an empty list, so a missing message fails the check
    // instead of stopping the run.
    EXPECT_TRUE(
        f.ui.messages.value(0).contains(pictogramFolder(objectFolder(QStringLiteral("12")))))
        << f.ui.messages.value(0).toStdString();
    EXPECT_TRUE(e->m_saveButton->isEnabled());
    EXPECT_TRUE(e->m_editElsewhereButton->isEnabled());
    EXPECT_FALSE(e->m_doneButton->isEnabled());
    // Cleared so that the next click really enters the waiting state that the hide and show below
    // must undo.
    f.ui.openFailure.clear();

    // Closed while another program edits: the next show is back to normal.
    e->m_editElsewhereButton->click();
    e->hide();
    e->show();
    EXPECT_TRUE(e->m_saveButton->isEnabled());
    EXPECT_FALSE(e->m_doneButton->isEnabled());
}

TEST_F(PictogramEditorTest, ColourDialogChoosesTheBrushColourForTheRun) {
    openOn(QStringLiteral("11"));
    // The hook stands in for the user in the modal dialog: it picks a colour and returns the
    // dialog's result code. The cast relies on the colour button opening nothing but a
    // QColorDialog.
    f.ui.onModal = [](QDialog* d) {
        static_cast<QColorDialog*>(d)->setCurrentColor(Qt::blue);
        return int(QDialog::Accepted);
    };
    e->m_colourButton->click();
    EXPECT_EQ(e->m_brushColour, QColor(Qt::blue));
    // Yellow is picked but the dialog is rejected, so blue has to stay.
    f.ui.onModal = [](QDialog* d) {
        static_cast<QColorDialog*>(d)->setCurrentColor(Qt::yellow);
        return int(QDialog::Rejected);
    };
    e->m_colourButton->click();
    EXPECT_EQ(e->m_brushColour, QColor(Qt::blue));
    // One above the box's maximum, so the value is clamped to 30.
    e->m_brushSizeBox->setValue(31);
    EXPECT_EQ(e->m_brushSizeBox->value(), 30);
    e->hide();
    openOn(QStringLiteral("12"));
    EXPECT_EQ(e->m_brushColour, QColor(Qt::blue));
    EXPECT_EQ(e->m_brushSizeBox->value(), 30);
    e->startStroke(100, 100);
    EXPECT_TRUE(near(e->m_drawing.pixel(100, 100), Qt::blue, 0));
}

// The sphere of the object whose folder is `folder`, anywhere in the view.
const PSphere* sphereOf(const PSphere* s, const QString& folder) {
    if (!s)
        return nullptr;
    if (s->Folder == folder)
        return s;
    for (const auto& n : s->Neighbours)
        if (const PSphere* found = sphereOf(n.get(), folder))
            return found;
    return nullptr;
}

TEST_F(PictogramEditorTest, PaintedPictogramShowsOnTheSphereAtAllThreeLevels) {
    ASSERT_TRUE(f.shell().LoadTree(QStringLiteral("11")));
    // Runs in place of the modal loop, so it has to show the editor itself. The save closes it,
    // and result() passes on the outcome.
    f.ui.onModal = [this](QDialog* d) {
        EXPECT_EQ(d, e);
        d->show();
        e->m_brushColour = Qt::red;
        e->m_brushSizeBox->setValue(30);
        e->startStroke(150, 149);
        e->continueStroke(250, 149);
        e->endStroke();
        e->m_saveButton->click();
        return d->result();
    };
    // Menu state, page and command are set directly before the click; with these values the click
    // must bring up the editor, which the hook checks.
    View.MenuState = 1;
    f.shell().m_objectMenu->Page = 2;
    f.shell().m_objectMenu->Command = 26;
    f.shell().onObjectMenuClick(0, 0);

    EXPECT_EQ(f.ui.errors, QStringList());
    const QString folder = objectFolder(QStringLiteral("11"));
    // In the centre, one step away (from the root) and two steps away (from "12").
    for (const auto& [centre, level] : {std::pair{"11", 3}, {"1", 2}, {"12", 1}}) {
        SCOPED_TRACE(centre);
        ASSERT_TRUE(f.shell().LoadTree(QString::fromLatin1(centre)));
        // Looked up anew after each LoadTree, since the view then has another centre.
        const PSphere* s = sphereOf(View.RootSphere.get(), folder);
        ASSERT_TRUE(s);
        // The size tells which of the three stored files the sphere took, as each level has its
        // own.
        EXPECT_EQ(s->Pictogram.size(), pictogramSize(level));
    }
}

TEST_F(PictogramEditorTest, DialogLooksUsable) {
    openOn(QStringLiteral("12"));
    const QImage shot = e->grab().toImage();
    EXPECT_EQ(shot.size(), QSize(438, 441));
    EXPECT_EQ(e->windowTitle(), QStringLiteral("Диаграмма"));
    EXPECT_EQ(e->m_canvas->size(), QSize(391, 299));
    EXPECT_EQ(e->m_canvas->cursor().shape(), Qt::CrossCursor);
    // The picture is written only when the variable names a folder; otherwise the test leaves no
    // file.
    const QString png = qEnvironmentVariable("ORV_SHOT_DIR");
    if (!png.isEmpty())
        shot.save(png + QStringLiteral("/form2.png"));
}

} // namespace

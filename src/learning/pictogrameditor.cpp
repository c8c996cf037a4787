/*
 * Paints, masks and stores the pictogram of the object named by State.CurrentObjectID. Showing the
 * editor runs loadPictures(), which fills m_drawing and m_mask; if that fails they stay null, and
 * stamp(), clearDrawing() and save() do nothing. The canvas keeps no picture of its own: it draws
 * m_drawing and passes the mouse on as a stroke with a start, movements and an end. While another
 * program edits the files, setDrawingEnabled(false) locks the editor until
 * finishEditingElsewhere() reads the stored picture back.
 */
#include "learning/pictogrameditor.h"

#include "platform/errors.h"
#include "platform/filewriter.h"
#include "platform/jpeg.h"
#include "platform/paths.h"
#include "session/programstate.h"
#include "store/folders.h"
#include "store/layout.h"
#include "widgets/desktop.h"
#include "widgets/guard.h"
#include "widgets/windowhelpers.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace orv {

PictogramEditor* pictogramEditor = nullptr;

PictogramCanvas::PictogramCanvas(PictogramEditor* editor) : QWidget(editor), m_editor(editor) {
    setCursor(Qt::CrossCursor);
    // Qt no longer clears the background, so paintEvent has to cover the whole area itself: with
    // black while there is no picture, otherwise with m_drawing, which has the canvas's own size,
    // pictogramSize(3).
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictogramCanvas::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (m_editor->m_drawing.isNull())
        p.fillRect(rect(), Qt::black);
    else
        p.drawImage(0, 0, m_editor->m_drawing);
}

void PictogramCanvas::mousePressEvent(QMouseEvent* e) {
    const QPoint at = e->position().toPoint();
    guarded([&] { m_editor->startStroke(at.x(), at.y()); });
}

void PictogramCanvas::mouseMoveEvent(QMouseEvent* e) {
    const QPoint at = e->position().toPoint();
    guarded([&] { m_editor->continueStroke(at.x(), at.y()); });
}

void PictogramCanvas::mouseReleaseEvent(QMouseEvent*) {
    guarded([&] { m_editor->endStroke(); });
}

// From (0,0) to (3,4) the distance is 5, so t runs from 0 to 4 and gives (0,0), (1,1), (1,2),
// (2,2), (2,3); the next movement starts at the end point left out here. When both points are
// equal d is 0 and the loop body, which divides by d, is not reached.
std::vector<QPoint> BrushStamps(QPoint from, QPoint to) {
    const double dx = to.x() - from.x(), dy = to.y() - from.y();
    const double d = std::hypot(dx, dy);
    std::vector<QPoint> stamps;
    // nearbyint rounds halves to the even neighbour in the default rounding mode.
    for (int t = 0; t < d; ++t)
        stamps.emplace_back(int(std::nearbyint(t * dx / d + from.x())),
                            int(std::nearbyint(t * dy / d + from.y())));
    return stamps;
}

QImage MaskedPicture(const QImage& drawing, const QImage& mask) {
    QImage picture = drawing.convertToFormat(QImage::Format_RGB32);
    QPainter p(&picture);
    // A bitwise AND of the two pictures: a channel of 200 stays 200 under white (255) and becomes
    // 0 under black. A grey in the mask would drop single bits, not darken evenly.
    p.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
    p.drawImage(0, 0, mask.convertToFormat(QImage::Format_RGB32));
    return picture;
}

namespace {

// Every picture is encoded before any file is touched, and each file is replaced whole,
// so a failure never leaves a pictogram half written or its sizes from two drawings. A link
// at a file's name is replaced; a link in the pictogram folder's place, or in the object
// folder's, is refused, so nothing is written outside the profile.
void storePictogram(const QString& objectFolder, const QImage& picture, int quality) {
    QByteArray files[4];
    for (int level = 3; level >= 1; --level) {
        // Levels 2 and 1 are both scaled from the full picture, so the loss of one scaling is not
        // carried into the next.
        const QImage sized = level == 3
                                 ? picture
                                 : picture.scaled(pictogramSize(level), Qt::IgnoreAspectRatio,
                                                  Qt::SmoothTransformation);
        files[level] = encodeJpeg(sized, quality);
    }
    const QString folder = pictogramFolder(objectFolder);
    const bool made = makeFolderInside(profileFolder(), folder);
    try {
        for (int level = 3; level >= 1; --level)
            writeFileInside(profileFolder(), pictogramFile(objectFolder, level), files[level]);
    } catch (...) {
        // A folder that was there before is left alone. The error then goes on to save(), which
        // skips accept(), so the editor stays open with its drawing.
        if (made)
            DeleteDirectory(folder);
        throw;
    }
}

} // namespace

PictogramEditor::PictogramEditor(QWidget* parent) : DialogBase(parent) {
    setWindowTitle(QStringLiteral("Диаграмма"));
    setFixedBorder();
    setFixedSize(438, 441);

    m_editElsewhereButton =
        new QPushButton(QStringLiteral("Редактировать другими средствами"), this);
    m_editElsewhereButton->setGeometry(8, 8, 289, 25);
    m_doneButton = new QPushButton(QStringLiteral("завершено"), this);
    m_doneButton->setGeometry(317, 8, 113, 25);

    m_canvas = new PictogramCanvas(this);
    m_canvas->setGeometry(23, 41, pictogramSize(3).width(), pictogramSize(3).height());

    m_brushSizeLabel = new QLabel(QStringLiteral("Размер кисти:"), this);
    m_brushSizeLabel->setFont(boldFont(m_brushSizeLabel->font(), 16));
    m_brushSizeLabel->setGeometry(23, 349, 130, 24);
    m_brushSizeBox = new QSpinBox(this);
    m_brushSizeBox->setRange(1, 30);
    m_brushSizeBox->setValue(1);
    m_brushSizeBox->setGeometry(158, 350, 113, 22);
    m_clearButton = new QPushButton(QStringLiteral("Очистить"), this);
    m_clearButton->setGeometry(295, 348, 120, 25);

    m_saveButton = new QPushButton(QStringLiteral("Сохранить"), this);
    m_saveButton->setGeometry(23, 408, 121, 25);
    m_colourButton = new QPushButton(QStringLiteral("Выбрать цвет"), this);
    m_colourButton->setGeometry(151, 408, 137, 25);
    m_cancelButton = new QPushButton(QStringLiteral("Отмена"), this);
    m_cancelButton->setGeometry(295, 408, 120, 25);
    // Buttons in a dialog answer Enter by default; without this, Enter after typing a brush size
    // could press one of them.
    for (QPushButton* b : {m_saveButton, m_colourButton, m_cancelButton, m_clearButton,
                           m_editElsewhereButton, m_doneButton})
        b->setAutoDefault(false);

    m_colourDialog = new QColorDialog(this);
    setDrawingEnabled(true);

    connectGuarded(m_saveButton, &QPushButton::clicked, this, &PictogramEditor::save);
    connectGuarded(m_colourButton, &QPushButton::clicked, this, &PictogramEditor::chooseColour);
    connectGuarded(m_cancelButton, &QPushButton::clicked, this, &PictogramEditor::reject);
    connectGuarded(m_clearButton, &QPushButton::clicked, this, &PictogramEditor::clearDrawing);
    connectGuarded(m_editElsewhereButton, &QPushButton::clicked, this,
                   &PictogramEditor::editElsewhere);
    connectGuarded(m_doneButton, &QPushButton::clicked, this,
                   &PictogramEditor::finishEditingElsewhere);
}

void PictogramEditor::onShown() {
    loadPictures();
}

// The editor opens in its normal state next time, whatever state it was closed in.
void PictogramEditor::onHidden() {
    setDrawingEnabled(true);
    m_painting = false;
}

void PictogramEditor::loadPictures() {
    // Nothing of an earlier use may be stored into this object, even if loading fails.
    m_drawing = m_source = m_mask = QImage();
    m_canvas->update();
    const QString folder = objectFolder(State.CurrentObjectID);
    // If reading the mask throws, the three images are still null: the canvas stays black and
    // save() stores nothing.
    const QImage mask = readJpeg(dataFile(QStringLiteral("Mask.jpg")));
    QImage source = mask;
    const QString stored = pictogramFile(folder, 3);
    if (fileExists(stored)) {
        try {
            source = readJpeg(stored);
        } catch (const JpegError& e) {
            messageBox(e.message() + QStringLiteral("\nРедактор открыт с чистой пиктограммой."));
        }
    }
    // The white ground fixes the size: a smaller source leaves white at the right and bottom, a
    // larger one is cropped.
    QImage work(pictogramSize(3), QImage::Format_RGB32);
    work.fill(Qt::white);
    {
        QPainter p(&work);
        p.drawImage(0, 0, source);
    }
    // Assigned together once the reading is done, so a loaded m_mask means a loaded m_drawing;
    // clearDrawing() relies on that.
    m_source = source;
    m_mask = mask;
    m_drawing = work;
    m_canvas->update();
}

void PictogramEditor::setDrawingEnabled(bool on) {
    for (QWidget* w : std::initializer_list<QWidget*>{m_saveButton, m_colourButton, m_cancelButton,
                                                      m_clearButton, m_editElsewhereButton,
                                                      m_brushSizeBox, m_canvas})
        w->setEnabled(on);
    m_doneButton->setEnabled(!on);
}

void PictogramEditor::stamp(int X, int Y) {
    if (m_drawing.isNull())
        return;
    const int r = m_brushSizeBox->value();
    {
        QPainter p(&m_drawing);
        p.setPen(m_brushColour);
        p.setBrush(m_brushColour);
        p.drawEllipse(QPoint(X, Y), r, r);
    }
    // The square covers the radius and one more pixel on each side for the pen's outline: r = 5
    // gives 13 pixels starting at X - 6.
    m_canvas->update(QRect(X - r - 1, Y - r - 1, 2 * r + 3, 2 * r + 3));
}

// Stamps at once, so a click without movement leaves a dot.
void PictogramEditor::startStroke(int X, int Y) {
    m_painting = true;
    stamp(X, Y);
    m_lastX = X;
    m_lastY = Y;
}

void PictogramEditor::continueStroke(int X, int Y) {
    if (m_painting)
        for (const QPoint& p : BrushStamps(QPoint(m_lastX, m_lastY), QPoint(X, Y)))
            stamp(p.x(), p.y());
    m_lastX = X;
    m_lastY = Y;
}

void PictogramEditor::endStroke() {
    m_painting = false;
}

void PictogramEditor::save() {
    if (m_drawing.isNull() || m_mask.isNull())
        return; // the pictures could not be loaded: there is nothing to store
    // The mask is applied to a copy, so paint outside it stays visible on the canvas until the
    // picture is loaded again. The object identifier is read afresh: if it changed after
    // loadPictures(), the drawing would go to another object.
    storePictogram(objectFolder(State.CurrentObjectID), MaskedPicture(m_drawing, m_mask),
                   PictogramQuality);
    accept();
}

void PictogramEditor::chooseColour() {
    // Set at each opening, so a colour tried and then cancelled does not come up again.
    m_colourDialog->setCurrentColor(m_brushColour);
    if (showModal(m_colourDialog) == QDialog::Accepted)
        m_brushColour = m_colourDialog->currentColor();
}

void PictogramEditor::clearDrawing() {
    if (m_mask.isNull())
        return;
    QPainter p(&m_drawing);
    p.drawImage(0, 0, m_mask);
    p.end();
    m_canvas->update();
}

void PictogramEditor::editElsewhere() {
    const QString folder = pictogramFolder(objectFolder(State.CurrentObjectID));
    if (!folderExists(folder)) {
        messageBox(QStringLiteral("У объекта ещё нет сохранённой пиктограммы: сначала нажмите "
                                  "«Сохранить»."));
        return;
    }
    // The editor waits for the other program only when one really started.
    if (shellOpen(folder))
        setDrawingEnabled(false);
}

// Enabling comes first, so the editor stays usable if loading throws. Only the level 3 file is
// read back: changes made elsewhere to the smaller sizes are replaced at the next save, and
// painting not saved before is dropped.
void PictogramEditor::finishEditingElsewhere() {
    setDrawingEnabled(true);
    loadPictures();
}

} // namespace orv

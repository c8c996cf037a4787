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
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictogramCanvas::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (m_editor->WorkBitmap.isNull())
        p.fillRect(rect(), Qt::black);
    else
        p.drawImage(0, 0, m_editor->WorkBitmap);
}

void PictogramCanvas::mousePressEvent(QMouseEvent* e) {
    const QPoint at = e->position().toPoint();
    guarded([&] { m_editor->Image1MouseDown(at.x(), at.y()); });
}

void PictogramCanvas::mouseMoveEvent(QMouseEvent* e) {
    const QPoint at = e->position().toPoint();
    guarded([&] { m_editor->Image1MouseMove(at.x(), at.y()); });
}

void PictogramCanvas::mouseReleaseEvent(QMouseEvent*) {
    guarded([&] { m_editor->Image1MouseUp(); });
}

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

    Button5 = new QPushButton(QStringLiteral("Редактировать другими средствами"), this);
    Button5->setGeometry(8, 8, 289, 25);
    Button6 = new QPushButton(QStringLiteral("завершено"), this);
    Button6->setGeometry(317, 8, 113, 25);

    Image1 = new PictogramCanvas(this);
    Image1->setGeometry(23, 41, pictogramSize(3).width(), pictogramSize(3).height());

    Label1 = new QLabel(QStringLiteral("Размер кисти:"), this);
    Label1->setFont(boldFont(Label1->font(), 16));
    Label1->setGeometry(23, 349, 130, 24);
    SpinEdit1 = new QSpinBox(this);
    SpinEdit1->setRange(1, 30);
    SpinEdit1->setValue(1);
    SpinEdit1->setGeometry(158, 350, 113, 22);
    Button4 = new QPushButton(QStringLiteral("Очистить"), this);
    Button4->setGeometry(295, 348, 120, 25);

    Button1 = new QPushButton(QStringLiteral("Сохранить"), this);
    Button1->setGeometry(23, 408, 121, 25);
    Button2 = new QPushButton(QStringLiteral("Выбрать цвет"), this);
    Button2->setGeometry(151, 408, 137, 25);
    Button3 = new QPushButton(QStringLiteral("Отмена"), this);
    Button3->setGeometry(295, 408, 120, 25);
    for (QPushButton* b : {Button1, Button2, Button3, Button4, Button5, Button6})
        b->setAutoDefault(false);

    ColorDialog1 = new QColorDialog(this);
    OnOffObject(true);

    connectGuarded(Button1, &QPushButton::clicked, this, &PictogramEditor::Button1Click);
    connectGuarded(Button2, &QPushButton::clicked, this, &PictogramEditor::Button2Click);
    connectGuarded(Button3, &QPushButton::clicked, this, &PictogramEditor::Button3Click);
    connectGuarded(Button4, &QPushButton::clicked, this, &PictogramEditor::Button4Click);
    connectGuarded(Button5, &QPushButton::clicked, this, &PictogramEditor::Button5Click);
    connectGuarded(Button6, &QPushButton::clicked, this, &PictogramEditor::Button6Click);
}

void PictogramEditor::FormShow() {
    PictureIni();
}

// The editor opens in its normal state next time, whatever state it was closed in.
void PictogramEditor::FormHide() {
    OnOffObject(true);
    Painting = false;
}

void PictogramEditor::PictureIni() {
    // Nothing of an earlier use may be stored into this object, even if loading fails.
    WorkBitmap = SourcePicture = MaskPicture = QImage();
    Image1->update();
    const QString folder = objectFolder(State.CurrentObjectID);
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
    QImage work(pictogramSize(3), QImage::Format_RGB32);
    work.fill(Qt::white);
    {
        QPainter p(&work);
        p.drawImage(0, 0, source);
    }
    SourcePicture = source;
    MaskPicture = mask;
    WorkBitmap = work;
    Image1->update();
}

void PictogramEditor::OnOffObject(bool on) {
    for (QWidget* w : std::initializer_list<QWidget*>{Button1, Button2, Button3, Button4, Button5,
                                                      SpinEdit1, Image1})
        w->setEnabled(on);
    Button6->setEnabled(!on);
}

void PictogramEditor::Stamp(int X, int Y) {
    if (WorkBitmap.isNull())
        return;
    const int r = SpinEdit1->value();
    {
        QPainter p(&WorkBitmap);
        p.setPen(BrushColour);
        p.setBrush(BrushColour);
        p.drawEllipse(QPoint(X, Y), r, r);
    }
    Image1->update(QRect(X - r - 1, Y - r - 1, 2 * r + 3, 2 * r + 3));
}

void PictogramEditor::Image1MouseDown(int X, int Y) {
    Painting = true;
    Stamp(X, Y);
    LastX = X;
    LastY = Y;
}

void PictogramEditor::Image1MouseMove(int X, int Y) {
    if (Painting)
        for (const QPoint& p : BrushStamps(QPoint(LastX, LastY), QPoint(X, Y)))
            Stamp(p.x(), p.y());
    LastX = X;
    LastY = Y;
}

void PictogramEditor::Image1MouseUp() {
    Painting = false;
}

void PictogramEditor::Button1Click() {
    if (WorkBitmap.isNull() || MaskPicture.isNull())
        return; // the pictures could not be loaded: there is nothing to store
    storePictogram(objectFolder(State.CurrentObjectID), MaskedPicture(WorkBitmap, MaskPicture),
                   PictogramQuality);
    accept();
}

void PictogramEditor::Button2Click() {
    ColorDialog1->setCurrentColor(BrushColour);
    if (showModal(ColorDialog1) == QDialog::Accepted)
        BrushColour = ColorDialog1->currentColor();
}

void PictogramEditor::Button3Click() {
    reject();
}

void PictogramEditor::Button4Click() {
    if (MaskPicture.isNull())
        return;
    QPainter p(&WorkBitmap);
    p.drawImage(0, 0, MaskPicture);
    p.end();
    Image1->update();
}

void PictogramEditor::Button5Click() {
    const QString folder = pictogramFolder(objectFolder(State.CurrentObjectID));
    if (!folderExists(folder)) {
        messageBox(QStringLiteral("У объекта ещё нет сохранённой пиктограммы: сначала нажмите "
                                  "«Сохранить»."));
        return;
    }
    // The editor waits for the other program only when one really started.
    if (shellOpen(folder))
        OnOffObject(false);
}

void PictogramEditor::Button6Click() {
    OnOffObject(true);
    PictureIni();
}

} // namespace orv

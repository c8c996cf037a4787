/*
 * Builds the about dialog in its constructor, from top to bottom: picture, product name, two lines
 * of text and an OK button that accepts the dialog. When the picture file does not exist, the
 * label shows just its dark background.
 */
#include "shell/aboutdialog.h"

#include "platform/jpeg.h"
#include "platform/paths.h"
#include "store/layout.h"
#include "widgets/guard.h"
#include "widgets/windowhelpers.h"

#include <QPixmap>
#include <QVBoxLayout>

namespace orv {

AboutDialog* aboutDialog = nullptr;

AboutDialog::AboutDialog(QWidget* parent) : DialogBase(parent) {
    setWindowTitle(QStringLiteral("О программе"));
    makeFixedDialog(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(8);

    m_picture = new QLabel(this);
    // The label stays 320 by 240 whatever the picture's size. The pixmap is stretched to fill it,
    // so a picture of another aspect ratio would look distorted.
    m_picture->setFixedSize(320, 240);
    m_picture->setScaledContents(true);
    m_picture->setStyleSheet(QStringLiteral("background: #050a2a;"));
    const QString picture = dataFile(QStringLiteral("About.jpg"));
    if (fileExists(picture))
        guarded([&] { m_picture->setPixmap(QPixmap::fromImage(readJpeg(picture))); });
    layout->addWidget(m_picture, 0, Qt::AlignHCenter);

    m_productName = new QLabel(QStringLiteral("Orvanta 1.0"), this);
    m_productName->setFont(boldFont(m_productName->font(), 28));
    m_productName->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_productName);

    auto* author = new QLabel(QStringLiteral("Программист: команда разработчиков Orvanta"), this);
    author->setAlignment(Qt::AlignCenter);
    layout->addWidget(author);
    auto* contact = new QLabel(QStringLiteral("Связь: orvanta@example.org"), this);
    contact->setAlignment(Qt::AlignCenter);
    layout->addWidget(contact);

    m_okButton = new QPushButton(QStringLiteral("OK"), this);
    m_okButton->setDefault(true);
    m_okButton->setFixedWidth(105);
    connect(m_okButton, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(m_okButton, 0, Qt::AlignHCenter);
    // The dialog takes the layout's size hint and cannot be resized, so a longer text makes the
    // window wider.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

} // namespace orv

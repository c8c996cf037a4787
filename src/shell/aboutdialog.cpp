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

    ProgramIcon = new QLabel(this);
    ProgramIcon->setFixedSize(320, 240);
    ProgramIcon->setScaledContents(true);
    ProgramIcon->setStyleSheet(QStringLiteral("background: #050a2a;"));
    const QString picture = dataFile(QStringLiteral("About.jpg"));
    if (fileExists(picture))
        guarded([&] { ProgramIcon->setPixmap(QPixmap::fromImage(readJpeg(picture))); });
    layout->addWidget(ProgramIcon, 0, Qt::AlignHCenter);

    ProductName = new QLabel(QStringLiteral("Orvanta 1.0"), this);
    ProductName->setFont(boldFont(ProductName->font(), 28));
    ProductName->setAlignment(Qt::AlignCenter);
    layout->addWidget(ProductName);

    auto* author = new QLabel(QStringLiteral("Программист: команда разработчиков Orvanta"), this);
    author->setAlignment(Qt::AlignCenter);
    layout->addWidget(author);
    auto* contact = new QLabel(QStringLiteral("Связь: orvanta@example.org"), this);
    contact->setAlignment(Qt::AlignCenter);
    layout->addWidget(contact);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setDefault(true);
    OKButton->setFixedWidth(105);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(OKButton, 0, Qt::AlignHCenter);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

} // namespace orv

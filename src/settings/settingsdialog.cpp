#include "settings/settingsdialog.h"

#include "platform/errors.h"
#include "platform/filereader.h"
#include "platform/filewriter.h"
#include "store/layout.h"
#include "widgets/guard.h"
#include "widgets/windowhelpers.h"

namespace orv {

SettingsDialog* settingsDialog = nullptr;

namespace {

QString settingsFile() {
    return dataFile(QStringLiteral("Setting.dat"));
}

// Bit of each box in the settings byte, CheckBox1 first; bit 0 is unused.
constexpr quint8 BoxBits[7] = {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02};

constexpr int Margin = 10;
constexpr int Top = 8;
constexpr int Indent = 24;
constexpr int RowHeight = 22;

} // namespace

SettingsDialog::SettingsDialog(QWidget* parent) : DialogBase(parent) {
    setWindowTitle(QStringLiteral("Настройки"));
    setFixedBorder();

    const QString captions[7] = {
        QStringLiteral("Включить режим обучения"),
        QStringLiteral("Активировать объект при переходе"),
        QStringLiteral("Выводить контрольные вопросы"),
        QStringLiteral("Запускать интегрированные объекты"),
        QStringLiteral("Запускать текстовые файлы (1)"),
        QStringLiteral("Запускать текстовые файлы (2)"),
        QStringLiteral("Открывать каталог объекта"),
    };
    QCheckBox** boxes[7] = {&CheckBox1, &CheckBox2, &CheckBox3, &CheckBox4,
                            &CheckBox5, &CheckBox6, &CheckBox7};
    const QFont font = boldFont(this->font(), 16);
    int width = 362;
    for (int i = 0; i < 7; ++i) {
        QCheckBox* box = new QCheckBox(captions[i], this);
        *boxes[i] = box;
        box->setFont(font);
        box->setChecked(true);
        const int left = (i == 1 || i == 2) ? Margin + Indent : Margin;
        const int w = box->sizeHint().width();
        box->setGeometry(left, Top + i * RowHeight, w, RowHeight);
        // Wider captions than the usual client area widen the window, never get cut.
        width = qMax(width, left + w + Margin);
    }
    const int height = qMax(209, Top + 7 * RowHeight + 12 + 25 + Margin);
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setGeometry((width - 105) / 2, height - Margin - 25, 105, 25);
    Button1->setDefault(true);
    setFixedSize(width, height);

    connectGuarded(CheckBox1, &QCheckBox::clicked, this, &SettingsDialog::CheckBox1Click);
    connectGuarded(Button1, &QPushButton::clicked, this, &SettingsDialog::Button1Click);

    guarded([this] { LoadSettings(); });
}

void SettingsDialog::SetSubMenu(bool enabled) {
    CheckBox2->setEnabled(enabled);
    CheckBox3->setEnabled(enabled);
}

void SettingsDialog::LoadSettings() {
    const QString path = settingsFile();
    // Only the first byte counts, however long the file; a pipe or a folder is refused.
    const std::optional<QByteArray> bytes = readFileIfPresent(path, {1, true});
    if (!bytes)
        return; // all on, as on the form
    if (bytes->isEmpty())
        throw InOutError(QStringLiteral("Чтение за концом файла «%1».").arg(path));
    const quint8 bits = quint8(bytes->at(0));
    QCheckBox* boxes[7] = {CheckBox1, CheckBox2, CheckBox3, CheckBox4,
                           CheckBox5, CheckBox6, CheckBox7};
    CheckBox1->setChecked(bits & BoxBits[0]);
    SetSubMenu(CheckBox1->isChecked());
    for (int i = 1; i < 7; ++i)
        boxes[i]->setChecked(bits & BoxBits[i]);
}

void SettingsDialog::CheckBox1Click() {
    SetSubMenu(CheckBox1->isChecked());
}

void SettingsDialog::Button1Click() {
    const QCheckBox* boxes[7] = {CheckBox1, CheckBox2, CheckBox3, CheckBox4,
                                 CheckBox5, CheckBox6, CheckBox7};
    quint8 bits = 0;
    for (int i = 0; i < 7; ++i)
        if (boxes[i]->isChecked())
            bits |= BoxBits[i];
    // Bound: the Data folder; a link at the file's name is replaced.
    writeFileInside(dataFolder(), settingsFile(), QByteArray(1, char(bits)));
    accept();
}

} // namespace orv

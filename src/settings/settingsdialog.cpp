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

// Bit of each box in the settings byte, learning mode first; bit 0 is the names'.
constexpr quint8 BoxBits[7] = {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02};
constexpr quint8 NamesHiddenBit = 0x01;
// Bits of the second byte.
constexpr quint8 OnlyWhenDueBit = 0x80;
// The boxes of the first byte stand in rows 0 to 2 and 4 to 7, the names' box in row 8: row 3
// is the review option's, under the test option it belongs to.
constexpr int ReviewRow = 3;
int rowOfBox(int box) {
    return box < ReviewRow ? box : box + 1;
}

constexpr int Margin = 10;
constexpr int Top = 8;
constexpr int Indent = 24;
constexpr int RowHeight = 22;

} // namespace

bool namesOverPictogramsIn(quint8 bits) {
    return !(bits & NamesHiddenBit);
}

quint8 namesOverPictogramsBit(bool shown) {
    return shown ? 0 : NamesHiddenBit;
}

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
    QCheckBox** boxes[7] = {&m_learningModeBox, &m_activateOnMoveBox, &m_testOnMoveBox,
                            &m_startProgramBox, &m_openDocument1Box,  &m_openDocument2Box,
                            &m_openFolderBox};
    const QFont font = boldFont(this->font(), 16);
    int width = 362;
    for (int i = 0; i < 7; ++i) {
        QCheckBox* box = new QCheckBox(captions[i], this);
        *boxes[i] = box;
        box->setFont(font);
        box->setChecked(true);
        const int left = (i == 1 || i == 2) ? Margin + Indent : Margin;
        const int w = box->sizeHint().width();
        box->setGeometry(left, Top + rowOfBox(i) * RowHeight, w, RowHeight);
        // Wider captions than the usual client area widen the window, never get cut.
        width = qMax(width, left + w + Margin);
    }
    m_onlyWhenDueBox = new QCheckBox(QStringLiteral("Не спрашивать до срока повторения"), this);
    m_onlyWhenDueBox->setFont(font);
    m_onlyWhenDueBox->setChecked(false); // the test on every move unless the user asks
    m_onlyWhenDueBox->setGeometry(Margin + Indent, Top + ReviewRow * RowHeight,
                                  m_onlyWhenDueBox->sizeHint().width(), RowHeight);
    width = qMax(width, Margin + Indent + m_onlyWhenDueBox->sizeHint().width() + Margin);
    m_namesOverPictogramsBox =
        new QCheckBox(QStringLiteral("Показывать имена на пиктограммах"), this);
    m_namesOverPictogramsBox->setFont(font);
    m_namesOverPictogramsBox->setChecked(true);
    const int namesWidth = m_namesOverPictogramsBox->sizeHint().width();
    m_namesOverPictogramsBox->setGeometry(Margin, Top + 8 * RowHeight, namesWidth, RowHeight);
    width = qMax(width, Margin + namesWidth + Margin);
    const int height = qMax(209, Top + 9 * RowHeight + 12 + 25 + Margin);
    m_okButton = new QPushButton(QStringLiteral("OK"), this);
    m_okButton->setGeometry((width - 105) / 2, height - Margin - 25, 105, 25);
    m_okButton->setDefault(true);
    setFixedSize(width, height);

    connectGuarded(m_learningModeBox, &QCheckBox::clicked, this,
                   &SettingsDialog::onLearningModeClicked);
    connectGuarded(m_okButton, &QPushButton::clicked, this, &SettingsDialog::saveAndClose);

    guarded([this] { loadSettings(); });
}

std::array<QCheckBox*, 7> SettingsDialog::boxes() const {
    return {m_learningModeBox,  m_activateOnMoveBox, m_testOnMoveBox, m_startProgramBox,
            m_openDocument1Box, m_openDocument2Box,  m_openFolderBox};
}

void SettingsDialog::enableLearningOptions(bool enabled) {
    m_activateOnMoveBox->setEnabled(enabled);
    m_testOnMoveBox->setEnabled(enabled);
    m_onlyWhenDueBox->setEnabled(enabled);
}

void SettingsDialog::loadSettings() {
    const QString path = settingsFile();
    // Only the first two bytes count, however long the file; a pipe or a folder is refused.
    const std::optional<QByteArray> bytes = readFileIfPresent(path, {2, true});
    if (!bytes)
        return; // all on, as the boxes are made
    if (bytes->isEmpty())
        throw InOutError(QStringLiteral("Чтение за концом файла «%1».").arg(path));
    const quint8 bits = quint8(bytes->at(0));
    const std::array<QCheckBox*, 7> boxes = this->boxes();
    m_learningModeBox->setChecked(bits & BoxBits[0]);
    enableLearningOptions(m_learningModeBox->isChecked());
    for (int i = 1; i < 7; ++i)
        boxes[size_t(i)]->setChecked(bits & BoxBits[i]);
    m_namesOverPictogramsBox->setChecked(namesOverPictogramsIn(bits));
    loadSecondByte(*bytes);
}

void SettingsDialog::loadSecondByte(const QByteArray& bytes) {
    const quint8 bits = bytes.size() > 1 ? quint8(bytes.at(1)) : 0;
    m_onlyWhenDueBox->setChecked(bits & OnlyWhenDueBit);
}

char SettingsDialog::secondByte() const {
    return char(m_onlyWhenDueBox->isChecked() ? OnlyWhenDueBit : 0);
}

void SettingsDialog::onLearningModeClicked() {
    enableLearningOptions(m_learningModeBox->isChecked());
}

void SettingsDialog::saveAndClose() {
    const std::array<QCheckBox*, 7> boxes = this->boxes();
    quint8 bits = 0;
    for (int i = 0; i < 7; ++i)
        if (boxes[size_t(i)]->isChecked())
            bits |= BoxBits[i];
    bits |= namesOverPictogramsBit(m_namesOverPictogramsBox->isChecked());
    // Bound: the Data folder; a link at the file's name is replaced.
    writeFileInside(dataFolder(), settingsFile(), QByteArray(1, char(bits)) + secondByte());
    accept();
}

} // namespace orv

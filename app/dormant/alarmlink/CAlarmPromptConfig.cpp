/*
 * Edits the logged-in user's alarm sounds, one file for each of six alarm kinds, together with the
 * stream type and loop flag. RowTable drives the page: a row's position is at once its index in
 * m_paths, the argument its slots pass to openFile and listen, and its place in the grid. The
 * constructor builds the widgets and then loads them from the user's ini file. Browse and Listen
 * work on the text fields alone, and only onApply writes to the file. Without a logged-in user
 * nothing is loaded or stored.
 */
#include "CAlarmPromptConfig.h"

#include "CGlobalLogic.h"
#include "CMainIni.h"
#include "FancyMessageBox.h"
#include "FixedText.h"
#include "SoundFileCheck.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QToolButton>

#include <cstring>

namespace {

// One sound row: its texts, its settings key and the slots of its two buttons. The texts are only
// marked for translation here and go through tr() when used.
struct Row
{
    const char *label;
    const char *key;
    const char *fileType;
    void (CAlarmPromptConfig::*open)();
    void (CAlarmPromptConfig::*listen)();
};

// The order is fixed by the slots at the end, which name their row by number: moving Disk Full
// from place 3 would make its buttons act on another row's field.
const Row RowTable[CAlarmPromptConfig::Rows] = {
    {QT_TRANSLATE_NOOP("CAlarmPromptConfig", "Camera Masking:"), "AlarmSoundPath/CameraMaskingPath",
     QT_TRANSLATE_NOOP("CAlarmPromptConfig", "Camera Masking File"), &CAlarmPromptConfig::onOpenCameraMaskingFilePath,
     &CAlarmPromptConfig::onListenSoundCameraMasking},
    {QT_TRANSLATE_NOOP("CAlarmPromptConfig", "Motion Detect:"), "AlarmSoundPath/MotionDetectPath",
     QT_TRANSLATE_NOOP("CAlarmPromptConfig", "Motion Detect File"), &CAlarmPromptConfig::onOpenMotionDetectFilePath,
     &CAlarmPromptConfig::onListenSoundMotionDetect},
    {QT_TRANSLATE_NOOP("CAlarmPromptConfig", "Video Loss:"), "AlarmSoundPath/VideoLossPath",
     QT_TRANSLATE_NOOP("CAlarmPromptConfig", "Video Loss File"), &CAlarmPromptConfig::onOpenVideoLossFilePath,
     &CAlarmPromptConfig::onListenSoundVideoLoss},
    {QT_TRANSLATE_NOOP("CAlarmPromptConfig", "Disk Full:"), "AlarmSoundPath/DiskFullPath",
     QT_TRANSLATE_NOOP("CAlarmPromptConfig", "Disk Full File"), &CAlarmPromptConfig::onOpenDiskFullFilePath,
     &CAlarmPromptConfig::onListenSoundDiskFull},
    {QT_TRANSLATE_NOOP("CAlarmPromptConfig", "Disk Error:"), "AlarmSoundPath/DiskErrorPath",
     QT_TRANSLATE_NOOP("CAlarmPromptConfig", "Disk Error File"), &CAlarmPromptConfig::onOpenDiskErrorFilePath,
     &CAlarmPromptConfig::onListenSoundDiskError},
    {QT_TRANSLATE_NOOP("CAlarmPromptConfig", "External:"), "AlarmSoundPath/ExternalPath",
     QT_TRANSLATE_NOOP("CAlarmPromptConfig", "External File"), &CAlarmPromptConfig::onOpenExternalFilePath,
     &CAlarmPromptConfig::onListenSoundExternal},
};

// Holds the combo box index: 0 for the main stream, 1 for the sub stream.
const QString StreamKey = QStringLiteral("AlarmSoundPath/AlarmLinkVideoType");
const QString LoopKey = QStringLiteral("AlarmSoundPath/isLoop");

QLabel *fixedLabel(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setFixedSize(150, 25);
    return l;
}

// Serves QPushButton and QToolButton alike; the text is set afterwards because QToolButton has no
// constructor that takes it.
template <class Button> Button *fixedButton(const QString &text, QWidget *parent)
{
    auto *b = new Button(parent);
    b->setText(text);
    b->setFixedSize(80, 35);
    return b;
}

// An empty widget that takes up spare width, and spare height if the given policy lets it.
QWidget *filler(QSizePolicy::Policy vertical, QWidget *parent)
{
    auto *w = new QWidget(parent);
    w->setSizePolicy(QSizePolicy::Expanding, vertical);
    return w;
}

} // namespace

CAlarmPromptConfig::CAlarmPromptConfig(QWidget *parent)
    : QWidget(parent), m_stream(new QComboBox(this)), m_openVideo(new QCheckBox(tr("Open Video"), this)),
      m_loop(new QCheckBox(tr("Loop Play"), this))
{
    auto *grid = new QGridLayout(this);
    grid->addWidget(fixedLabel(tr("Link video type:"), this), 0, 0);
    m_stream->addItems({tr("Main Stream"), tr("Sub Stream")});
    m_stream->setFixedSize(100, 35);
    grid->addWidget(m_stream, 0, 1);
    grid->addWidget(filler(QSizePolicy::Preferred, this), 0, 2, 1, 3);
    auto *indent = new QWidget(this);
    indent->setFixedSize(150, 25);
    indent->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    grid->addWidget(indent, 1, 0);
    grid->addWidget(m_openVideo, 1, 1);
    grid->addWidget(m_loop, 1, 2);
    grid->addWidget(filler(QSizePolicy::Expanding, this), 1, 3, 1, 3);
    for (int r = 0; r < Rows; ++r) {
        const Row &row = RowTable[r];
        const int at = 2 + r;
        grid->addWidget(fixedLabel(tr(row.label), this), at, 0);
        m_paths[size_t(r)] = new QLineEdit(this);
        grid->addWidget(m_paths[size_t(r)], at, 1, 1, 2);
        auto *browse = fixedButton<QPushButton>(tr("Browse"), this);
        auto *hear = fixedButton<QToolButton>(tr("Listen"), this);
        grid->addWidget(browse, at, 3);
        grid->addWidget(hear, at, 4);
        connect(browse, &QPushButton::clicked, this, row.open);
        connect(hear, &QToolButton::clicked, this, row.listen);
    }
    grid->addWidget(filler(QSizePolicy::Expanding, this), 8, 0, 1, 3);
    grid->addWidget(filler(QSizePolicy::Expanding, this), 9, 0, 1, 3);
    auto *buttons = new QHBoxLayout;
    auto *apply = fixedButton<QToolButton>(tr("Apply"), this);
    auto *defaults = fixedButton<QToolButton>(tr("Default"), this);
    apply->setObjectName(QStringLiteral("CommonToolButton"));
    defaults->setObjectName(QStringLiteral("CommonToolButton"));
    buttons->addWidget(filler(QSizePolicy::Preferred, this));
    buttons->addWidget(apply);
    buttons->addWidget(defaults);
    buttons->addWidget(filler(QSizePolicy::Preferred, this));
    grid->addLayout(buttons, 10, 0, 1, 4);
    connect(apply, &QToolButton::clicked, this, &CAlarmPromptConfig::onApply);
    connect(defaults, &QToolButton::clicked, this, &CAlarmPromptConfig::onsettingDefault);
    // Last, as it fills the widgets created above.
    load();
}

CAlarmPromptConfig::~CAlarmPromptConfig() = default;

// Looks the user up on each call, so onApply writes for whoever is logged in at that moment. An
// empty result means there is no user to store for, and both callers then do nothing.
QString CAlarmPromptConfig::settingsPath()
{
    Halvo_UserInfo user{};
    const int found = CGlobalLogic::Instance()->getLoginedUser(&user);
    const QString name = FixedText::read(user.Name);
    // The record carries the password; it does not outlive this call.
    std::memset(&user, 0, sizeof user);
    if (found <= 0 || name.isEmpty())
        return QString();
    // The user's folder is made from the name as one safe path component.
    return CMainIni::userSettingsPath(name);
}

void CAlarmPromptConfig::load()
{
    const QString path = settingsPath();
    if (path.isEmpty())
        return;
    const QSettings ini(path, QSettings::IniFormat);
    // A key not stored yet reads as 0, which gives the main stream and no loop.
    m_stream->setCurrentIndex(ini.value(StreamKey, 0).toInt());
    m_loop->setChecked(ini.value(LoopKey, 0).toInt() != 0);
    // A missing key gives an empty field, the same as a sound that was cleared.
    for (int r = 0; r < Rows; ++r)
        m_paths[size_t(r)]->setText(ini.value(QLatin1String(RowTable[r].key)).toString());
}

void CAlarmPromptConfig::onApply()
{
    const QString path = settingsPath();
    if (path.isEmpty())
        return;
    QSettings ini(path, QSettings::IniFormat);
    ini.setValue(StreamKey, m_stream->currentIndex());
    ini.setValue(LoopKey, m_loop->isChecked() ? 1 : 0);
    // One bad file does not stop the others: with rows 1 and 3 refused, the other four are still
    // stored and the message names the file of row 1.
    QString refused;
    for (int r = 0; r < Rows; ++r) {
        const QString file = m_paths[size_t(r)]->text();
        // An empty field clears the sound; anything else must be a sound
        // the player can read, or the stored one stays.
        if (!file.isEmpty() && !SoundFileCheck::isReadableWave(file)) {
            if (refused.isEmpty())
                refused = file;
            continue;
        }
        ini.setValue(QLatin1String(RowTable[r].key), file);
    }
    // Writes the accepted values out before the message is shown, rather than when ini goes out of
    // scope.
    ini.sync();
    if (!refused.isEmpty())
        FancyMessageBox::showMessage(tr("Not a readable sound file: %1").arg(refused));
}

void CAlarmPromptConfig::onsettingDefault() {}

// Only fills the field; whether the file is readable is checked in onApply. A cancelled dialog
// returns an empty path and leaves the text alone.
void CAlarmPromptConfig::openFile(int row)
{
    // The translated type name and the pattern form the filter, such as "Disk Full File(*.wav)".
    const QString file = QFileDialog::getOpenFileName(this, tr("Open File"), QString(),
                                                      tr(RowTable[row].fileType) + QStringLiteral("(*.wav)"));
    if (!file.isEmpty())
        m_paths[size_t(row)]->setText(file);
}

// Plays what the field holds now, so a sound can be heard before it is applied.
void CAlarmPromptConfig::listen(int row)
{
    const QString file = m_paths[size_t(row)]->text();
    if (file.isEmpty())
        return;
    // The member holds the sound made last; a null result is skipped without a message.
    m_listening = CGlobalLogic::Instance()->makeSound(file);
    if (m_listening)
        m_listening->play();
}

// The row slots take no argument because RowTable stores them as plain member pointers; each
// supplies its own row number, which must match the table.
void CAlarmPromptConfig::onOpenCameraMaskingFilePath()
{
    openFile(0);
}
void CAlarmPromptConfig::onOpenMotionDetectFilePath()
{
    openFile(1);
}
void CAlarmPromptConfig::onOpenVideoLossFilePath()
{
    openFile(2);
}
void CAlarmPromptConfig::onOpenDiskFullFilePath()
{
    openFile(3);
}
void CAlarmPromptConfig::onOpenDiskErrorFilePath()
{
    openFile(4);
}
void CAlarmPromptConfig::onOpenExternalFilePath()
{
    openFile(5);
}
// The Listen slots use the same row numbers as the Browse slots above, 0 for Camera Masking to 5
// for External.
void CAlarmPromptConfig::onListenSoundCameraMasking()
{
    listen(0);
}
void CAlarmPromptConfig::onListenSoundMotionDetect()
{
    listen(1);
}
void CAlarmPromptConfig::onListenSoundVideoLoss()
{
    listen(2);
}
void CAlarmPromptConfig::onListenSoundDiskFull()
{
    listen(3);
}
void CAlarmPromptConfig::onListenSoundDiskError()
{
    listen(4);
}
void CAlarmPromptConfig::onListenSoundExternal()
{
    listen(5);
}

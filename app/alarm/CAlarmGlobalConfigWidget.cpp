/*
 * Shows the client's alarm switches in a form and stores them in the ini settings on Apply. One
 * constant table ties each alarm type to its two keys, its sound file and its three widgets, and
 * loading, applying, playing and browsing go through it by row. The form is filled again on each
 * show, so ticks changed without Apply are dropped. The play and browse slots are thin: each hands
 * its row index to playRow or browseRow, which work on the path in that row's text field.
 */
#include "CAlarmGlobalConfigWidget.h"
#include "ui_CAlarmGlobalConfigWidget.h"

#include "CGlobalData.h"
#include "CGlobalLogic.h"
#include "CMainIni.h"
#include "FancyMessageBox.h"
#include "SettingsKeys.h"

#include <QFileDialog>
#include <QIntValidator>

namespace {

using Form = Ui::CAlarmGlobalConfigWidget;
using namespace SettingsKeys;

// The rows in screen order.
enum RowIndex
{
    // The values index Rows, m_sounds and m_soundFiles, so a new row needs the same position here
    // and in Rows, and a larger RowCount.
    MD,
    BD,
    VL,
    IOA,
    VA,
    HD,
    FD,
    DF,
    DE
};

// The switches, the sound file and the widgets of one row.
struct RowKeys
{
    // The address of the key identifies the row: rowOf compares pointers, not contents.
    const BoolKey *type;
    const BoolKey *sound;
    // A bare file name; load puts the sound folder in front of it.
    const char *file;
    // Pointers to members of the generated form. They name a widget without needing a form
    // instance, which is why the table can be constant; .* or ->* applies them to m_ui later.
    QCheckBox *Form::*typeBox;
    QCheckBox *Form::*soundBox;
    QLineEdit *Form::*fileField;
};
// Must follow RowIndex: playRow(VL) reads Rows[2], the entry with lost.wav. An entry left out
// would still compile and leave null pointers in the last row.
const RowKeys Rows[CAlarmGlobalConfigWidget::RowCount] = {
    {&MotionDetect, &SoundMD, "motion.wav", &Form::checkBoxEnableMotionDetect, &Form::checkBoxEnableMDSound,
     &Form::lineEditSoundFileMD},
    {&BlindDetect, &SoundBD, "cover.wav", &Form::checkBoxBlindDetect, &Form::checkBoxBDSound,
     &Form::lineEditSoundFileBD},
    {&VideoLoss, &SoundVL, "lost.wav", &Form::checkBoxEnableVideoLoss, &Form::checkBoxEnableVLSound,
     &Form::lineEditSoundFileVL},
    {&IOAlarm, &SoundIOAlarm, "outAlarm.wav", &Form::checkBoxEnableIOAlarm, &Form::checkBoxEnableIOASound,
     &Form::lineEditSoundFileIOA},
    {&VAalarm, &SoundVA, "analyze.wav", &Form::checkBoxEnableVideoAnalyse, &Form::checkBoxEnableVASound,
     &Form::lineEditSoundFileVA},
    {&HumanDetect, &SoundHumanDetect, "humanDetect.wav", &Form::checkBoxEnableHumanDetect,
     &Form::checkBoxEnableHumanDetectSound, &Form::lineEditSoundFileHumanDetect},
    {&FaceDetect, &SoundFD, "facedetect.wav", &Form::checkBoxEnableFaceDetect, &Form::checkBoxEnableFDSound,
     &Form::lineEditSoundFileFD},
    {&DiskFull, &SoundDF, "diskfull.wav", &Form::checkBoxEnableDiskFull, &Form::checkBoxEnableDFSound,
     &Form::lineEditSoundFileDF},
    {&DiskError, &SoundDE, "diskerror.wav", &Form::checkBoxEnableDiskError, &Form::checkBoxEnableDESound,
     &Form::lineEditSoundFileDE},
};

// The order in which Apply writes the keys; other programs read the file.
const BoolKey *const ApplyTypeOrder[] = {&MotionDetect, &VideoLoss, &BlindDetect, &IOAlarm,
                                         &DiskError,    &DiskFull,  &FaceDetect,  &HumanDetect};
// The order differs from the type list above. VAalarm and SoundVA stand in neither list, as
// onApply writes them last.
const BoolKey *const ApplySoundOrder[] = {&SoundMD, &SoundVL, &SoundDE,      &SoundDF,
                                          &SoundFD, &SoundBD, &SoundIOAlarm, &SoundHumanDetect};

// Finds the row by either of its keys, so both Apply lists can share it; the caller then picks the
// type box or the sound box.
const RowKeys &rowOf(const BoolKey *key)
{
    for (const RowKeys &r : Rows)
        if (r.type == key || r.sound == key)
            return r;
    // Reached only by a key that no row holds. The keys of both Apply lists are in the table, so a
    // key added to a list has to be added to Rows as well.
    return Rows[0];
}

} // namespace

CAlarmGlobalConfigWidget::CAlarmGlobalConfigWidget(QWidget *parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::CAlarmGlobalConfigWidget>())
{
    m_ui->setupUi(this);
    // Has to come after setupUi, which gives the widgets their designer names. The pointers in
    // m_ui still work after the renaming, but a lookup by the designer name no longer finds the
    // button.
    m_ui->toolButtonApply->setObjectName(QStringLiteral("CommonToolButton"));
    // Browse and play buttons alternate, one pair per row in RowIndex order; the hiding loop below
    // relies on this.
    QAbstractButton *const buttons[] = {
        m_ui->toolButtonBrowseMotion,  m_ui->toolButtonPlayMDSound,       m_ui->toolButtonBrowseMasking,
        m_ui->toolButtonPlayBDSound,   m_ui->toolButtonBrowseVideoLoss,   m_ui->toolButtonPlayVLSound,
        m_ui->toolButtonBrowseIOAlarm, m_ui->toolButtonPlayIOASound,      m_ui->toolButtonBrowseVAAlarm,
        m_ui->toolButtonPlayVASound,   m_ui->toolButtonBrowseHumanDetect, m_ui->toolButtonPlayHumanDetectSound,
        m_ui->toolButtonBrowseFDAlarm, m_ui->toolButtonPlayFDSound,       m_ui->toolButtonBrowseDFAlarm,
        m_ui->toolButtonPlayDFSound,   m_ui->toolButtonBrowseDEAlarm,     m_ui->toolButtonPlayDESound,
    };
    for (QAbstractButton *b : buttons)
        b->setObjectName(QStringLiteral("SoundToolButton"));
    // Entry 2 * i is the browse button of row i: i = 2 hides entry 4, toolButtonBrowseVideoLoss.
    // The play buttons at the odd entries stay.
    for (int i = 0; i < RowCount; ++i)
        buttons[2 * i]->hide();

    // The line edit is the validator's parent and deletes it. The range of 0 to 10 restricts
    // typing; text set by load does not pass through it.
    m_ui->lineEditPreRecord->setValidator(new QIntValidator(0, 10, m_ui->lineEditPreRecord));
    // The field starts disabled and then follows the record box: when load or the user changes the
    // box, stateChanged reaches onAlarmRecordStateChanged.
    m_ui->lineEditPreRecord->setEnabled(false);
    m_ui->widgetAlarmRecord->hide();

    connect(m_ui->checkBoxAlarmRecord, &QCheckBox::stateChanged, this,
            &CAlarmGlobalConfigWidget::onAlarmRecordStateChanged);
    connect(m_ui->toolButtonApply, &QAbstractButton::clicked, this, &CAlarmGlobalConfigWidget::onApply);
    using W = CAlarmGlobalConfigWidget;
    connect(m_ui->toolButtonPlayMDSound, &QAbstractButton::clicked, this, &W::onPlaySoundMD);
    connect(m_ui->toolButtonPlayBDSound, &QAbstractButton::clicked, this, &W::onPlaySoundBD);
    connect(m_ui->toolButtonPlayVLSound, &QAbstractButton::clicked, this, &W::onPlaySoundVL);
    connect(m_ui->toolButtonPlayIOASound, &QAbstractButton::clicked, this, &W::onPlaySoundIOAlarm);
    connect(m_ui->toolButtonPlayVASound, &QAbstractButton::clicked, this, &W::onPlaySoundVA);
    connect(m_ui->toolButtonPlayHumanDetectSound, &QAbstractButton::clicked, this, &W::onPlaySoundHumanDetect);
    connect(m_ui->toolButtonPlayFDSound, &QAbstractButton::clicked, this, &W::onPlaySoundFD);
    connect(m_ui->toolButtonPlayDFSound, &QAbstractButton::clicked, this, &W::onPlaySoundDF);
    connect(m_ui->toolButtonPlayDESound, &QAbstractButton::clicked, this, &W::onPlaySoundDE);
    connect(m_ui->toolButtonBrowseMotion, &QAbstractButton::clicked, this, &W::onBrowseSoundMD);
    connect(m_ui->toolButtonBrowseMasking, &QAbstractButton::clicked, this, &W::onBrowseSoundBD);
    connect(m_ui->toolButtonBrowseVideoLoss, &QAbstractButton::clicked, this, &W::onBrowseSoundVL);
    connect(m_ui->toolButtonBrowseIOAlarm, &QAbstractButton::clicked, this, &W::onBrowseSoundIOAlarm);
    connect(m_ui->toolButtonBrowseHumanDetect, &QAbstractButton::clicked, this, &W::onBrowseSoundHumanDetect);
    connect(m_ui->toolButtonBrowseFDAlarm, &QAbstractButton::clicked, this, &W::onBrowseSoundFD);
    connect(m_ui->toolButtonBrowseDFAlarm, &QAbstractButton::clicked, this, &W::onBrowseSoundDF);
    connect(m_ui->toolButtonBrowseDEAlarm, &QAbstractButton::clicked, this, &W::onBrowseSoundDE);
}

CAlarmGlobalConfigWidget::~CAlarmGlobalConfigWidget()
{
    // Playback is stopped while the players still exist; m_sounds destroys them after this body.
    // Rows never played hold null.
    for (auto &sound : m_sounds)
        if (sound && sound->isPlaying())
            sound->stop();
}

// The widget keeps ownership. The pointer goes stale once playRow replaces the row's player for
// another file, so callers should not store it.
IAlarmSound *CAlarmGlobalConfigWidget::rowSound(int row) const
{
    return row >= 0 && row < RowCount ? m_sounds[size_t(row)].get() : nullptr;
}

void CAlarmGlobalConfigWidget::showEvent(QShowEvent *event)
{
    // Filled before the base class handles the event.
    load();
    QWidget::showEvent(event);
}

void CAlarmGlobalConfigWidget::load()
{
    Form &f = *m_ui;
    for (const RowKeys &r : Rows) {
        (f.*r.typeBox)->setChecked(CMainIni::value(*r.type));
        (f.*r.soundBox)->setChecked(CMainIni::value(*r.sound));
    }
    f.checkBoxAlarmRecord->setChecked(CMainIni::getAlarmRecord());
    f.lineEditPreRecord->setText(QString::number(CMainIni::getPreRecordTime()));
    f.LinkFrame->hide();
    f.lineEditAlarmID->hide();
    f.lineEditAlarmAddress->hide();
    f.labelAlarmAddress->hide();
    f.labelAlarmID->hide();
    // Path and name are joined without a separator, so the sound path has to end with one. This
    // also puts a field changed by Browse back to the row's standard file.
    const QString folder = CGlobalData::Instance()->getSoundPath();
    for (const RowKeys &r : Rows)
        (f.*r.fileField)->setText(folder + QString::fromLatin1(r.file));
}

void CAlarmGlobalConfigWidget::onApply()
{
    Form &f = *m_ui;
    // The list fixes the order of writing and rowOf finds the box: VideoLoss is written before
    // BlindDetect although its row comes after it on screen.
    for (const BoolKey *key : ApplyTypeOrder)
        CMainIni::setValue(*key, (f.*rowOf(key).typeBox)->isChecked());
    for (const BoolKey *key : ApplySoundOrder)
        CMainIni::setValue(*key, (f.*rowOf(key).soundBox)->isChecked());
    CMainIni::setAlarmRecord(f.checkBoxAlarmRecord->isChecked());
    // An empty field is stored as 0, since toInt returns 0 for text that is not a number.
    CMainIni::setPreRecordTime(f.lineEditPreRecord->text().toInt());
    CMainIni::setValue(VAalarm, f.checkBoxEnableVideoAnalyse->isChecked());
    CMainIni::setValue(SoundVA, f.checkBoxEnableVASound->isChecked());
    FancyMessageBox::showMessage(tr("Success!"));
}

// Plays the file named in the row's field. The player is kept between clicks and built anew only
// when there is none or the path has changed since it was made.
void CAlarmGlobalConfigWidget::playRow(int index)
{
    const QString file = (m_ui.get()->*Rows[index].fileField)->text();
    // A reference, so that the assignment below replaces the player held in the array.
    std::unique_ptr<IAlarmSound> &sound = m_sounds[size_t(index)];
    if (!sound || m_soundFiles[size_t(index)] != file) {
        // The old player must fall silent before the assignment destroys it.
        if (sound && sound->isPlaying())
            sound->stop();
        sound = CGlobalLogic::Instance()->makeSound(file);
        m_soundFiles[size_t(index)] = file;
    }
    // Without a player nothing sounds, and the next click tries again, because a null entry always
    // takes the branch above.
    if (!sound)
        return;
    // A click while the sound plays starts it over.
    if (sound->isPlaying())
        sound->stop();
    sound->play();
}

// Only the text field changes here; the next playRow sees that the path differs from m_soundFiles
// and makes a new player.
void CAlarmGlobalConfigWidget::browseRow(int index)
{
    const QString file = QFileDialog::getOpenFileName(this, tr("Select Sound File"), QString(),
                                                      tr("Sound File") + QStringLiteral("(*.wav)"));
    // A cancelled dialog returns an empty string, and the row then keeps its path.
    if (!file.isEmpty())
        (m_ui.get()->*Rows[index].fileField)->setText(file);
}

// The clicked signal does not say which row it belongs to, so each row has a slot of its own that
// supplies the index.
void CAlarmGlobalConfigWidget::onPlaySoundMD()
{
    playRow(MD);
}
void CAlarmGlobalConfigWidget::onPlaySoundVL()
{
    playRow(VL);
}
void CAlarmGlobalConfigWidget::onPlaySoundBD()
{
    playRow(BD);
}
void CAlarmGlobalConfigWidget::onPlaySoundIOAlarm()
{
    playRow(IOA);
}
void CAlarmGlobalConfigWidget::onPlaySoundVA()
{
    playRow(VA);
}
void CAlarmGlobalConfigWidget::onPlaySoundDE()
{
    playRow(DE);
}
void CAlarmGlobalConfigWidget::onPlaySoundDF()
{
    playRow(DF);
}
void CAlarmGlobalConfigWidget::onPlaySoundFD()
{
    playRow(FD);
}
void CAlarmGlobalConfigWidget::onPlaySoundHumanDetect()
{
    playRow(HD);
}
void CAlarmGlobalConfigWidget::onBrowseSoundMD()
{
    browseRow(MD);
}
void CAlarmGlobalConfigWidget::onBrowseSoundVL()
{
    browseRow(VL);
}
void CAlarmGlobalConfigWidget::onBrowseSoundBD()
{
    browseRow(BD);
}
void CAlarmGlobalConfigWidget::onBrowseSoundIOAlarm()
{
    browseRow(IOA);
}
void CAlarmGlobalConfigWidget::onBrowseSoundDF()
{
    browseRow(DF);
}
void CAlarmGlobalConfigWidget::onBrowseSoundFD()
{
    browseRow(FD);
}
void CAlarmGlobalConfigWidget::onBrowseSoundDE()
{
    browseRow(DE);
}
void CAlarmGlobalConfigWidget::onBrowseSoundHumanDetect()
{
    browseRow(HD);
}

void CAlarmGlobalConfigWidget::onAlarmRecordStateChanged(int state)
{
    // A partly checked box counts as off.
    m_ui->lineEditPreRecord->setEnabled(state == Qt::Checked);
}

/*
 * Edits one entry of a channel's alarm settings through a form. The data passes through m_entry:
 * setAlarmSettings copies the entry in and fills the form, onBtnApply reads the form back and
 * emits saveAlarmUnit, and the receiver fetches the result with getAlarmSettings. Edits on the
 * form therefore stay out of m_entry until Apply. The alarm type selects both the entry and the
 * hidden rows, so it has to be set before the settings are loaded and before the widget is first
 * shown.
 */
#include "CAlarmLinkWidget.h"

#include "FixedText.h"
#include "ui_CAlarmLinkWidget.h"

#include <QFileDialog>
#include <QIntValidator>
#include <QTime>

#include <cstring>
#include <vector>

namespace {

// Empty text, text that is not a number and a number too large for int all give 0.
int decimal(const QLineEdit *edit)
{
    bool ok = false;
    const int n = edit->text().toInt(&ok, 10);
    return ok ? n : 0;
}

// Splits seconds since midnight: 3725 becomes 01:02:05. Valid times need a value from 0 to 86399.
QTime timeOfDay(int seconds)
{
    return QTime(seconds / 3600, seconds / 60 % 60, seconds % 60);
}

// Inverse of timeOfDay: 23:59:59 gives 82800 + 3540 + 59 = 86399.
int secondsOf(const QTime &t)
{
    return t.hour() * 3600 + t.minute() * 60 + t.second();
}

// Whether the path fits the entry's sound file field with its NUL.
bool fitsSoundFile(const QString &path)
{
    // Counts UTF-8 bytes, not characters, as an accented letter takes more than one; the strict
    // comparison leaves the last byte for the NUL.
    return path.toUtf8().size() < int(sizeof(AlarmTypeSetting::SoundFile));
}

} // namespace

CAlarmLinkWidget::CAlarmLinkWidget(QWidget *parent) : QWidget(parent), m_ui(new Ui::CAlarmLinkWidget)
{
    std::memset(&m_entry, 0, sizeof m_entry);
    m_ui->setupUi(this);
    m_type = 1;
    connect(m_ui->toolButtonBrowse, &QToolButton::clicked, this, &CAlarmLinkWidget::onBtnBrowse);
    connect(m_ui->toolButtonApply, &QToolButton::clicked, this, &CAlarmLinkWidget::onBtnApply);
    connect(m_ui->toolButtonDefault, &QToolButton::clicked, this, &CAlarmLinkWidget::onDefault);
    connect(m_ui->checkBoxEnable, &QCheckBox::stateChanged, this, &CAlarmLinkWidget::onAlarmEnableChanged);
    m_ui->comboBoxPTZ->clear();
    for (const QString &text : {tr("None"), tr("Preset"), tr("Cruise")})
        m_ui->comboBoxPTZ->addItem(text, QVariant());
    // Connected after the items are in: the first addItem moves the index from -1 to 0 and would
    // otherwise run the handler while the form is still being built.
    connect(m_ui->comboBoxPTZ, &QComboBox::currentIndexChanged, this, &CAlarmLinkWidget::onPTZTypeChanged);
    // Limits typing only; setText is not checked, so showSettings and onDefault can still put 0
    // here.
    m_ui->lineEditPTZ->setValidator(new QIntValidator(1, 255, m_ui->lineEditPTZ));
    for (QToolButton *b : {m_ui->toolButtonApply, m_ui->toolButtonDefault, m_ui->toolButtonBrowse})
        b->setObjectName(QStringLiteral("CommonToolButton"));
}

CAlarmLinkWidget::~CAlarmLinkWidget() = default;

// Only stores the number. An entry already loaded stays that of the former type, and
// getAlarmSettings would then write it at the new one.
void CAlarmLinkWidget::setAlarmType(int type)
{
    m_type = type;
}

void CAlarmLinkWidget::setAlarmSettings(const AlarmTypeSettings &settings)
{
    // Zeroed first, so a type outside the record shows an empty entry instead of the one loaded
    // before.
    std::memset(&m_entry, 0, sizeof m_entry);
    if (hasEntry())
        m_entry = settings.Entries[m_type];
    showSettings();
}

// Hands out the entry as of the last load or Apply, not what the form shows now.
void CAlarmLinkWidget::getAlarmSettings(AlarmTypeSettings &settings) const
{
    if (hasEntry())
        settings.Entries[m_type] = m_entry;
}

void CAlarmLinkWidget::showSettings()
{
    Ui::CAlarmLinkWidget &f = *m_ui;
    f.checkBoxEnable->setChecked(m_entry.Enable != 0);
    f.checkBoxAlamSound->setChecked(m_entry.Sound != 0);
    f.checkBoxMaxWindow->setChecked(m_entry.MaxWnd != 0);
    f.checkBoxWindowAlarmTip->setChecked(m_entry.WndAlarmTip != 0);
    f.checkBoxShow->setChecked(m_entry.ShowVideo != 0);
    f.checkBoxCatchPic->setChecked(m_entry.CatchPicEnable != 0);
    f.checkBoxRecord->setChecked(m_entry.RecordEnable != 0);
    f.lineEditShowTime->setText(QString::number(m_entry.ShowTime));
    f.lineEditRecordTime->setText(QString::number(m_entry.RecordTime));
    f.lineEditCatchPicNum->setText(QString::number(m_entry.CatchPicNum));
    f.lineEditIgnoredSecond->setText(QString::number(m_entry.IgnoredSecond));
    f.lineEditSoundPath->setText(FixedText::read(m_entry.SoundFile));
    f.timeEditAlarmTimeBegin->setTime(timeOfDay(m_entry._nBeginTime));
    f.timeEditAlarmTimeEnd->setTime(timeOfDay(m_entry._nEndTime));
    f.comboBoxPTZ->setCurrentIndex(m_entry.PTZType);
    f.lineEditPTZ->setVisible(m_entry.PTZType != 0);
    // Must come after the combo box: a change to index 0 runs onPTZTypeChanged, which writes 1
    // here. With a stored type 0 and parameter 5, the field goes to 1 and then to 5.
    f.lineEditPTZ->setText(QString::number(m_entry.PTZParam));
}

void CAlarmLinkWidget::onBtnApply()
{
    Ui::CAlarmLinkWidget &f = *m_ui;
    m_entry.Enable = f.checkBoxEnable->isChecked() ? 1 : 0;
    m_entry.Sound = f.checkBoxAlamSound->isChecked() ? 1 : 0;
    m_entry.MaxWnd = f.checkBoxMaxWindow->isChecked() ? 1 : 0;
    m_entry.WndAlarmTip = f.checkBoxWindowAlarmTip->isChecked() ? 1 : 0;
    m_entry.ShowVideo = f.checkBoxShow->isChecked() ? 1 : 0;
    m_entry.CatchPicEnable = f.checkBoxCatchPic->isChecked() ? 1 : 0;
    m_entry.RecordEnable = f.checkBoxRecord->isChecked() ? 1 : 0;
    m_entry.ShowTime = decimal(f.lineEditShowTime);
    m_entry.RecordTime = decimal(f.lineEditRecordTime);
    m_entry.CatchPicNum = decimal(f.lineEditCatchPicNum);
    m_entry.IgnoredSecond = decimal(f.lineEditIgnoredSecond);
    m_entry.PTZParam = decimal(f.lineEditPTZ);
    m_entry._nBeginTime = secondsOf(f.timeEditAlarmTimeBegin->time());
    m_entry._nEndTime = secondsOf(f.timeEditAlarmTimeEnd->time());
    // A path cut to the field would name another file: one that does not fit
    // leaves the sound file as it was.
    const QString sound = f.lineEditSoundPath->text();
    if (fitsSoundFile(sound))
        FixedText::write(m_entry.SoundFile, sound);
    m_entry.PTZType = f.comboBoxPTZ->currentIndex();
    // Sent last, because a directly connected receiver calls getAlarmSettings during the emit and
    // needs the complete entry.
    emit saveAlarmUnit(m_type);
}

// Resets the form only; m_entry and the stored record keep their values until Apply.
void CAlarmLinkWidget::onDefault()
{
    Ui::CAlarmLinkWidget &f = *m_ui;
    f.checkBoxEnable->setChecked(true);
    f.checkBoxAlamSound->setChecked(true);
    f.checkBoxWindowAlarmTip->setChecked(true);
    for (QCheckBox *c : {f.checkBoxRecord, f.checkBoxShow, f.checkBoxCatchPic, f.checkBoxMaxWindow})
        c->setChecked(false);
    f.lineEditShowTime->setText(QStringLiteral("20"));
    f.lineEditRecordTime->setText(QStringLiteral("20"));
    f.lineEditCatchPicNum->setText(QStringLiteral("0"));
    f.lineEditIgnoredSecond->setText(QStringLiteral("0"));
    // The sound has no default: the path goes back to the kept entry's, dropping one that was
    // browsed or typed but not applied.
    f.lineEditSoundPath->setText(FixedText::read(m_entry.SoundFile));
    f.timeEditAlarmTimeBegin->setTime(QTime(0, 0, 0));
    f.timeEditAlarmTimeEnd->setTime(QTime(23, 59, 59));
    f.comboBoxPTZ->setCurrentIndex(0);
    // Hidden explicitly, since the combo box emits nothing when it already stood at 0. The text is
    // set afterwards because the handler may just have written 1.
    f.lineEditPTZ->hide();
    f.lineEditPTZ->setText(QStringLiteral("0"));
}

void CAlarmLinkWidget::onAlarmEnableChanged(int state)
{
    const bool on = state > 0;
    // These stay usable while the alarm is off; otherwise it could not be switched on again, nor
    // the off state applied.
    const QWidget *keep[] = {m_ui->checkBoxEnable, m_ui->toolButtonApply, m_ui->toolButtonDefault};
    for (QWidget *w : findChildren<QWidget *>()) {
        if (std::find(std::begin(keep), std::end(keep), w) == std::end(keep))
            w->setEnabled(on);
    }
}

// Choosing None also resets the parameter to 1, so Apply then stores 1, and a later Preset or
// Cruise starts from 1.
void CAlarmLinkWidget::onPTZTypeChanged(int nIndex)
{
    if (nIndex != 0) {
        m_ui->lineEditPTZ->show();
        return;
    }
    m_ui->lineEditPTZ->setText(QStringLiteral("1"));
    m_ui->lineEditPTZ->hide();
}

void CAlarmLinkWidget::onBtnBrowse()
{
    const QString path = QFileDialog::getOpenFileName(this, tr("Select Sound File"), QString(),
                                                      tr("Sound File") + QStringLiteral("(*.wav)"));
    // A cancelled dialog returns an empty path. That, or a path too long for the entry, leaves the
    // field as it was.
    if (!path.isEmpty() && fitsSoundFile(path))
        m_ui->lineEditSoundPath->setText(path);
}

void CAlarmLinkWidget::showEvent(QShowEvent *event)
{
    // Repeated at each showing, because showSettings and onPTZTypeChanged may have made the PTZ
    // field visible in the meantime.
    hideRows();
    QWidget::showEvent(event);
}

void CAlarmLinkWidget::hideRows()
{
    Ui::CAlarmLinkWidget &f = *m_ui;
    const std::vector<QWidget *> maxWindow = {f.labelMaxWindow, f.checkBoxMaxWindow};
    const std::vector<QWidget *> tip = {f.labelWindowAlarmTip, f.checkBoxWindowAlarmTip};
    const std::vector<QWidget *> show = {f.labelShow, f.checkBoxShow, f.lineEditShowTime, f.labelShowTime};
    const std::vector<QWidget *> record = {f.labelRecord, f.checkBoxRecord, f.lineEditRecordTime, f.labelRecordTime};
    const std::vector<QWidget *> ptz = {f.labelPTZLink, f.comboBoxPTZ, f.lineEditPTZ};
    const std::vector<QWidget *> ignored = {f.labelIgnoredSecond, f.lineEditIgnoredSecond, f.labelIgnoredSecondTip};
    const std::vector<QWidget *> catchPic = {f.labelCatchPic, f.checkBoxCatchPic, f.lineEditCatchPicNum,
                                             f.labelCatchPicNumTip};
    std::vector<const std::vector<QWidget *> *> rows;
    // Type 0 loses every optional row, types 4 to 6 keep the picture capture row, and the others
    // lose only the maximise row. Rows are hidden here but not shown again, so a later change of
    // type does not bring them back.
    switch (m_type) {
    case 0:
        rows = {&maxWindow, &tip, &show, &record, &ptz, &ignored, &catchPic};
        break;
    case 4:
    case 5:
    case 6:
        rows = {&maxWindow, &tip, &show, &record, &ptz, &ignored};
        break;
    case 1:
    case 2:
    case 3:
    case 7:
    case 8:
    case 9:
        rows = {&maxWindow};
        break;
    default:
        return;
    }
    f.line->hide();
    for (const std::vector<QWidget *> *row : rows)
        for (QWidget *w : *row)
            w->hide();
}

/*
 * Lets a user edit the client's basic settings and stores them. Each show event runs load, which
 * fills the widgets from CMainIni, the facade and the autostart entry; onApply writes them back,
 * hands the live values to the log manager, the facade and the auto capture, and offers a restart
 * when the language or the alarm tips changed. onSettingDefault refills the widgets and stores
 * only some values at once. Three check box slots keep autostart, automatic login and remembered
 * password consistent. The seams can replace the program path, translations folder, folder
 * chooser, restart question and restart.
 */
#include "CSysBaseConfig.h"

#include "AppPaths.h"
#include "AutostartEntry.h"
#include "CAutoCapture.h"
#include "CGlobalData.h"
#include "CGlobalLogic.h"
#include "CMainIni.h"
#include "CMainTabBar.h"
#include "CMessageBox.h"
#include "CSqlLogManager.h"
#include "FancyMessageBox.h"
#include "FixedText.h"
#include "StringCipher.h"
#include "ui_CSysBaseConfig.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QIntValidator>

namespace {

constexpr int MinInterval = 30;
constexpr int MaxInterval = 6000;
// Counted in QString characters and checked only when a download folder is chosen with the browse
// button.
constexpr int DownloadPathLimit = 170;
constexpr int RestartCode = 799;
// Rows of the two combo boxes map to these arrays by index, so their order and length must match
// the entries the constructor adds.
const int RetentionDays[] = {30, 60, 90};
const int AlarmListSizes[] = {30000, 60000, 90000};

// One set shared by all instances. A member left empty means the real thing is used, as tested at
// each use.
CSysBaseConfig::Seams &seams()
{
    static CSysBaseConfig::Seams s;
    return s;
}

QString program()
{
    return seams().program.isEmpty() ? QCoreApplication::applicationFilePath() : seams().program;
}

// baseName stops at the first dot: /opt/viewer.bin gives viewer. load and onApply pass the same
// name, so the entry that one writes is the one the other looks up.
QString programName()
{
    return QFileInfo(program()).baseName();
}

// An unknown value falls back to row 0: a stored 45 days shows as 30, and the next Apply stores
// 30.
int indexOf(const int (&values)[3], int value)
{
    for (int i = 0; i < 3; ++i)
        if (values[i] == value)
            return i;
    return 0;
}

// Covers index -1, which a combo box without a selection returns, with the first value.
int valueAt(const int (&values)[3], int index)
{
    return index >= 0 && index < 3 ? values[index] : values[0];
}

QString loggedInFolder()
{
    Halvo_UserInfo login{};
    CGlobalLogic::Instance()->getLoginedUser(&login);
    return CMainIni::userFolder(FixedText::read(login.Name));
}

// The open pages and the preview are recorded before the exit. exit() only asks the event loop to
// end with code 799, so the code after the call still runs.
void defaultRestart()
{
    CMainTabBar::noteOpenLivePages();
    if (CMainIni::value(SettingsKeys::MonitorResumePreview))
        CGlobalData::savePreview(loggedInFolder());
    QCoreApplication::exit(RestartCode);
}

} // namespace

void CSysBaseConfig::setSeams(const Seams &s)
{
    seams() = s;
}

CSysBaseConfig::CSysBaseConfig(QWidget *parent) : QWidget(parent), m_ui(std::make_unique<Ui::CSysBaseConfig>())
{
    m_ui->setupUi(this);
    for (const char *days : {QT_TR_NOOP("30days"), QT_TR_NOOP("60days"), QT_TR_NOOP("90days")})
        m_ui->comboBoxLogRetentionTime->addItem(tr(days));
    // The text is also data: onSettingDefault turns it back into a number, so these entries must
    // stay plain digits in each language.
    for (const char *size : {"30000", "60000", "90000"})
        m_ui->comboBoxAlarmInfoNum->addItem(tr(size));
    const char *fluency[] = {QT_TR_NOOP("Most Fluency"),  QT_TR_NOOP("More Fluency"), QT_TR_NOOP("Fluency"),
                             QT_TR_NOOP("Middle"),        QT_TR_NOOP("Real Time"),    QT_TR_NOOP("More Real Time"),
                             QT_TR_NOOP("Most Real Time")};
    // The level 1 to 7 is stored as item data, one above the row, so level 4 is row 3, Middle.
    for (int level = 1; level <= 7; ++level)
        m_ui->comboBoxFluencyLevel->addItem(tr(fluency[level - 1]), level);
    // The data equals the row here, and load and onApply use the row, so the order of the two
    // entries matters.
    m_ui->comboBoxPlaybackDownFormat->addItem(tr("H264"), 0);
    m_ui->comboBoxPlaybackDownFormat->addItem(tr("AVI"), 1);
    fillLanguages();

    m_interval = new QIntValidator(MinInterval, MaxInterval, this);
    m_ui->lineEditAutoCapture->setValidator(m_interval);
    for (QToolButton *b : {m_ui->toolButtonApply, m_ui->toolButtonDefault, m_ui->toolButtonBrowse,
                           m_ui->toolButtonDownloadBrowse, m_ui->toolButtonLogPath, m_ui->toolButtonAlarmRecordBrowse})
        b->setObjectName(QStringLiteral("CommonToolButton"));
    // Hidden, yet load still fills the fields among them and onApply writes them back, so their
    // stored values stay in place.
    for (QWidget *w :
         std::initializer_list<QWidget *>{m_ui->checkBoxForbidChange, m_ui->labelStartIp, m_ui->lineEditStartIp,
                                          m_ui->labelEndIp, m_ui->lineEditEndIp, m_ui->labelAlarmRecordPath,
                                          m_ui->lineEditAlarmRecordPath, m_ui->toolButtonAlarmRecordBrowse})
        w->hide();
    LoginConfig saved;
    CMainIni::getLoginConfig(saved);
    if (saved.type != 0)
        m_ui->checkBoxShowWizard->hide();

    connect(m_ui->toolButtonApply, &QToolButton::clicked, this, &CSysBaseConfig::onApply);
    connect(m_ui->toolButtonDefault, &QToolButton::clicked, this, &CSysBaseConfig::onSettingDefault);
    connect(m_ui->toolButtonBrowse, &QToolButton::clicked, this, &CSysBaseConfig::onOpenFilePath);
    connect(m_ui->toolButtonLogPath, &QToolButton::clicked, this, &CSysBaseConfig::onOpenLogFilePath);
    connect(m_ui->toolButtonDownloadBrowse, &QToolButton::clicked, this, &CSysBaseConfig::onOpenDownloadFilePath);
    connect(m_ui->toolButtonAlarmRecordBrowse, &QToolButton::clicked, this, &CSysBaseConfig::onAlarmRecordFilePath);
    // stateChanged also fires for setChecked from code, so load and onSettingDefault run these
    // slots too.
    connect(m_ui->checkBoxRememberPassword, &QCheckBox::stateChanged, this,
            &CSysBaseConfig::onCheckRememberPswStateChanged);
    connect(m_ui->checkBoxAutoLogin, &QCheckBox::stateChanged, this, &CSysBaseConfig::onCheckAutoLoginStateChanged);
    connect(m_ui->checkBoxAutoStartApp, &QCheckBox::stateChanged, this,
            &CSysBaseConfig::onCheckAutoStartAppStateChanged);
    connect(m_ui->checkBoxAutoCapture, &QCheckBox::stateChanged, this, &CSysBaseConfig::onAutoCaptureStateChanged);
    connect(this, &CSysBaseConfig::sig_autoCapture, CAutoCapture::Instance(), &CAutoCapture::onAutoCapture);
}

// Defaulted where Ui::CSysBaseConfig is complete, as unique_ptr needs to delete it.
CSysBaseConfig::~CSysBaseConfig() = default;

void CSysBaseConfig::fillLanguages()
{
    // Each translation file gives its key; Qt's own companions are skipped.
    const QString folder = seams().translationsFolder.isEmpty() ? AppPaths::inAppDir(QStringLiteral("translations"))
                                                                : seams().translationsFolder;
    bool english = false;
    for (const QString &file : QDir(folder).entryList(QDir::Files, QDir::Unsorted)) {
        if (file.contains(QLatin1String("_Qt")) || !file.contains(QLatin1String(".qm")))
            continue;
        // Russian.qm gives the key Russian, which is stored as the language, while the list shows
        // its translation.
        const QString key = QString(file).remove(QStringLiteral(".qm"));
        m_ui->comboBoxLanguage->addItem(tr(key.toUtf8().constData()), key);
        english = english || key == QLatin1String("English");
    }
    // English is offered even without a file of its own, so the list is never empty.
    if (!english)
        m_ui->comboBoxLanguage->addItem(tr("English"), QStringLiteral("English"));
    // Names taken from files are no literals, so QT_TR_NOOP lists them here for the translation
    // tools; the results of tr are dropped.
    for (const char *name :
         {QT_TR_NOOP("SimpChinese"), QT_TR_NOOP("Russian"), QT_TR_NOOP("TradChinese"), QT_TR_NOOP("Portugues(Br)")})
        tr(name);
}

// Reloading on each show drops edits that were not applied.
void CSysBaseConfig::showEvent(QShowEvent *)
{
    load();
}

void CSysBaseConfig::load()
{
    const int language = m_ui->comboBoxLanguage->findData(CMainIni::getLanguage());
    if (language >= 0)
        m_ui->comboBoxLanguage->setCurrentIndex(language);
    m_ui->comboBoxLogRetentionTime->setCurrentIndex(
        indexOf(RetentionDays, CMainIni::value(SettingsKeys::LogSavingDays)));
    m_ui->comboBoxAlarmInfoNum->setCurrentIndex(indexOf(AlarmListSizes, CMainIni::getMaxAlarmInfoNum()));
    m_ui->comboBoxFluencyLevel->setCurrentIndex(m_ui->comboBoxFluencyLevel->findData(CMainIni::getFluencyLevel()));
    m_ui->comboBoxPlaybackDownFormat->setCurrentIndex(CMainIni::getPlaybackDownFormat());
    // Checking this box also checks the remembered password and automatic login boxes through its
    // slot. The later lines then set the stored values: with the entry present but automatic login
    // off, the automatic login box is unchecked again, and its slot clears the autostart box too.
    m_ui->checkBoxAutoStartApp->setChecked(AutostartEntry::isEnabled(programName(), program()));
    CGlobalLogic *facade = CGlobalLogic::Instance();
    m_ui->lineEditPicturePath->setText(facade->getCapturePath());
    m_ui->lineEditDownloadPath->setText(facade->downloadPath());
    m_ui->lineEditAlarmRecordPath->setText(facade->alarmRecordPath());
    m_ui->checkBoxAutoSelectStream->setChecked(CMainIni::value(SettingsKeys::MonitorAutoStream));
    m_ui->checkBoxResumeLastPreviewStatus->setChecked(CMainIni::value(SettingsKeys::MonitorResumePreview));
    m_ui->checkBoxShowWizard->setChecked(CMainIni::getShowWizard());
    m_ui->checkBoxAutoLogin->setChecked(CMainIni::getAutoLogin());
    m_ui->checkBoxShowAlarmTips->setChecked(CMainIni::getShowAlarmTips());
    m_ui->checkBoxStartRealplay->setChecked(CMainIni::getAutoRealPlay());
    m_ui->checkBoxRememberPassword->setChecked(CMainIni::getSavePassword());
    m_ui->checkBoxAutoCapture->setChecked(CMainIni::getAutoCapture());
    // Set directly, because stateChanged is silent when the box already has the loaded state.
    m_ui->lineEditAutoCapture->setEnabled(CMainIni::getAutoCapture());
    m_ui->lineEditAutoCapture->setText(QString::number(CMainIni::getAutoCaptureTime()));
    m_ui->checkBoxForbidChange->setChecked(CMainIni::getForbidChange());
    m_ui->checkBoxBitRate->setChecked(CMainIni::getShowBitRate());
    m_ui->checkBoxAutoSyncSystemTime->setChecked(CMainIni::getAutoSyncSystemTime());
    m_ui->lineEditStartIp->setText(QString::number(CMainIni::getModifyIpStart()));
    m_ui->lineEditEndIp->setText(QString::number(CMainIni::getModifyIpEnd()));
    m_ui->lineEditLogPath->setText(CMainIni::getLogExportPath());
}

void CSysBaseConfig::onApply()
{
    Halvo_UserInfo login{};
    CGlobalLogic *facade = CGlobalLogic::Instance();
    facade->getLoginedUser(&login);
    const bool capture = m_ui->checkBoxAutoCapture->isChecked();
    const int interval = m_ui->lineEditAutoCapture->text().toInt();
    // The interval is checked before anything is written, so a refused Apply
    // leaves every setting as it was.
    if (interval < MinInterval) {
        FancyMessageBox::showMessage(tr("Auto capture time interval must be more than 30 seconds"));
        return;
    }
    CMainIni::setShowBitRate(m_ui->checkBoxBitRate->isChecked());
    CMainIni::setForbidChange(m_ui->checkBoxForbidChange->isChecked());
    CMainIni::setModifyIpStart(m_ui->lineEditStartIp->text().toInt());
    CMainIni::setModifyIpEnd(m_ui->lineEditEndIp->text().toInt());
    CMainIni::setAutoCapture(capture);
    CMainIni::setAutoCaptureTime(interval);
    emit sig_autoCapture(capture, interval);

    CMainIni::setValue(SettingsKeys::MonitorAutoStream, m_ui->checkBoxAutoSelectStream->isChecked());
    const int days = valueAt(RetentionDays, m_ui->comboBoxLogRetentionTime->currentIndex());
    CMainIni::setValue(SettingsKeys::LogSavingDays, days);
    CSqlLogManager::Instance()->setLogSavingDays(days);
    CMainIni::setMaxAlarmInfoNum(valueAt(AlarmListSizes, m_ui->comboBoxAlarmInfoNum->currentIndex()));
    const int level = m_ui->comboBoxFluencyLevel->currentData().toInt();
    // Compared before the store below, which would make both values equal and hide the change from
    // the facade.
    if (level != CMainIni::getFluencyLevel())
        facade->setFluencylevel(level);
    CMainIni::setFluencyLevel(level);
    CMainIni::setPlaybackDownFormat(m_ui->comboBoxPlaybackDownFormat->currentIndex());
    CMainIni::setAutoSyncSystemTime(m_ui->checkBoxAutoSyncSystemTime->isChecked());
    CMainIni::setValue(SettingsKeys::MonitorResumePreview, m_ui->checkBoxResumeLastPreviewStatus->isChecked());
    AutostartEntry::setEnabled(programName(), program(), m_ui->checkBoxAutoStartApp->isChecked());

    facade->setCapturePath(m_ui->lineEditPicturePath->text().replace(QLatin1Char('\\'), QLatin1Char('/')));
    facade->setDownloadPath(m_ui->lineEditDownloadPath->text().replace(QLatin1Char('\\'), QLatin1Char('/')));
    facade->setAlarmRecordPath(m_ui->lineEditAlarmRecordPath->text().replace(QLatin1Char('\\'), QLatin1Char('/')));
    CMainIni::setLogExportPath(m_ui->lineEditLogPath->text());
    CMainIni::setShowWizard(m_ui->checkBoxShowWizard->isChecked());
    CMainIni::setAutoLogin(m_ui->checkBoxAutoLogin->isChecked());
    CMainIni::setSavePassword(m_ui->checkBoxRememberPassword->isChecked());
    if (m_ui->checkBoxRememberPassword->isChecked()) {
        char cipher[256] = {};
        EncryptUserPassword(login.Password, cipher, sizeof cipher);
        CMainIni::setLoginConfig(FixedText::read(login.Name), QString::fromLatin1(cipher), login.AccountType);
    }
    CMainIni::setAutoRealPlay(m_ui->checkBoxStartRealplay->isChecked());

    const QString language = m_ui->comboBoxLanguage->currentData().toString();
    const bool tips = m_ui->checkBoxShowAlarmTips->isChecked();
    // Only these two settings ask for a restart. Both are compared before they are written and are
    // stored before the question, so the answer No does not undo them.
    if (language == CMainIni::getLanguage() && tips == CMainIni::getShowAlarmTips()) {
        FancyMessageBox::showMessage(tr("Success!"));
        return;
    }
    CMainIni::setLanguage(language);
    CMainIni::setShowAlarmTips(tips);
    const bool now = seams().confirmRestart
                         ? seams().confirmRestart()
                         : CMessageBox::question(QApplication::activeWindow(), tr("Prompt"),
                                                 tr("Do you want to restart this application immediately?"), tr("Yes"),
                                                 tr("No")) == 0;
    if (now)
        (seams().restart ? seams().restart : defaultRestart)();
}

// Retention days, alarm list size, fluency level and time synchronisation are stored at once; the
// other widgets only show their defaults until Apply writes them.
void CSysBaseConfig::onSettingDefault()
{
    m_ui->comboBoxLogRetentionTime->setCurrentIndex(0);
    m_ui->comboBoxAlarmInfoNum->setCurrentIndex(0);
    CMainIni::setValue(SettingsKeys::LogSavingDays, RetentionDays[0]);
    CMainIni::setMaxAlarmInfoNum(m_ui->comboBoxAlarmInfoNum->currentText().toInt());
    CSqlLogManager::Instance()->setLogSavingDays(RetentionDays[0]);
    const QString folder = loggedInFolder();
    m_ui->lineEditPicturePath->setText(folder + QStringLiteral("/pictures"));
    m_ui->lineEditDownloadPath->setText(folder + QStringLiteral("/downloads"));
    m_ui->lineEditAlarmRecordPath->setText(folder + QStringLiteral("/AlarmRecord"));
    // The list is searched by the translated name, as fillLanguages added it; without a
    // SimpChinese file the first row is chosen.
    const int chinese = m_ui->comboBoxLanguage->findText(tr("SimpChinese"), Qt::MatchExactly | Qt::MatchCaseSensitive);
    m_ui->comboBoxLanguage->setCurrentIndex(chinese >= 0 ? chinese : 0);
    for (QCheckBox *box :
         {m_ui->checkBoxAutoCapture, m_ui->checkBoxBitRate, m_ui->checkBoxForbidChange, m_ui->checkBoxAutoStartApp,
          m_ui->checkBoxResumeLastPreviewStatus, m_ui->checkBoxAutoSelectStream, m_ui->checkBoxStartRealplay})
        box->setChecked(false);
    m_ui->checkBoxShowAlarmTips->setChecked(true);
    for (QCheckBox *box : {m_ui->checkBoxShowWizard, m_ui->checkBoxAutoLogin, m_ui->checkBoxRememberPassword})
        box->setChecked(false);
    m_ui->lineEditAutoCapture->setText(QStringLiteral("60"));
    m_ui->lineEditStartIp->setText(QStringLiteral("101"));
    m_ui->lineEditEndIp->setText(QStringLiteral("255"));
    constexpr int MiddleLevel = 4;
    m_ui->comboBoxFluencyLevel->setCurrentIndex(m_ui->comboBoxFluencyLevel->findData(MiddleLevel));
    m_ui->comboBoxPlaybackDownFormat->setCurrentIndex(0);
    // As in onApply, the levels are compared before the stored one is overwritten.
    if (CMainIni::getFluencyLevel() != MiddleLevel)
        CGlobalLogic::Instance()->setFluencylevel(MiddleLevel);
    CMainIni::setFluencyLevel(MiddleLevel);
    m_ui->checkBoxAutoSyncSystemTime->setChecked(true);
    CMainIni::setAutoSyncSystemTime(true);
    m_ui->lineEditLogPath->setText(folder + QStringLiteral("/log"));
}

// Puts a chosen folder into the field only; Apply stores it. A limit of 0 means none; with 170, a
// path of 170 characters passes and one of 171 is refused. An empty result, as when the chooser is
// cancelled, leaves the field alone.
void CSysBaseConfig::browse(QLineEdit *field, int limit)
{
    const QString start = field->text().isEmpty() ? QStringLiteral("/home") : field->text();
    const QString chosen =
        seams().chooseFolder
            ? seams().chooseFolder(this, start)
            : QFileDialog::getExistingDirectory(this, tr("Open Directory"), start,
                                                QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    if (chosen.isEmpty())
        return;
    if (limit > 0 && chosen.size() > limit) {
        FancyMessageBox::showMessage(tr("Download path is too long, please reset the download path"));
        return;
    }
    field->setText(chosen);
}

void CSysBaseConfig::onOpenFilePath()
{
    browse(m_ui->lineEditPicturePath, 0);
}

void CSysBaseConfig::onOpenDownloadFilePath()
{
    browse(m_ui->lineEditDownloadPath, DownloadPathLimit);
}

void CSysBaseConfig::onOpenLogFilePath()
{
    browse(m_ui->lineEditLogPath, 0);
}

void CSysBaseConfig::onAlarmRecordFilePath()
{
    browse(m_ui->lineEditAlarmRecordPath, 0);
}

// Automatic login needs the remembered password and autostart needs both, so clearing it clears
// the others. setChecked on a box already in that state emits nothing, which ends the chain.
void CSysBaseConfig::onCheckRememberPswStateChanged(int state)
{
    if (state == Qt::Checked)
        return;
    m_ui->checkBoxAutoStartApp->setChecked(false);
    m_ui->checkBoxAutoLogin->setChecked(false);
}

// Leaves the remembered password alone, since it is of use without automatic login.
void CSysBaseConfig::onCheckAutoLoginStateChanged(int state)
{
    if (state != Qt::Checked)
        m_ui->checkBoxAutoStartApp->setChecked(false);
}

// The reverse direction: checking autostart switches on the two it relies on. Clearing it changes
// nothing else.
void CSysBaseConfig::onCheckAutoStartAppStateChanged(int state)
{
    if (state != Qt::Checked)
        return;
    m_ui->checkBoxRememberPassword->setChecked(true);
    m_ui->checkBoxAutoLogin->setChecked(true);
}

// onApply still reads the interval while the field is disabled.
void CSysBaseConfig::onAutoCaptureStateChanged(int state)
{
    m_ui->lineEditAutoCapture->setEnabled(state == Qt::Checked);
}

/*
 * Lets the user pick paths, checks them, and starts three jobs: a backup, a restore and a
 * recording conversion. The browse handlers only fill line edits; the action handlers read those
 * fields and check them again before they act. A backup click starts m_backup, the thread queues
 * its result to the page, and onBackupCopied joins it, which frees the page for the next backup. A
 * restore is handed to a separate program, a conversion to CGlobalLogic, whose signal brings the
 * finish message. Choosers, the restore question, the copy, the program start and the exit use the
 * function held in seams() when one is set.
 */
#include "CBackupWidget.h"

#include "AppPaths.h"
#include "BackupSet.h"
#include "CAppVersionInfo.h"
#include "CGlobalLogic.h"
#include "CMainIni.h"
#include "CMessageBox.h"
#include "FancyMessageBox.h"
#include "FixedText.h"
#include "ui_CBackupWidget.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>

Q_LOGGING_CATEGORY(lcBackup, "torvin.backup")

namespace {

CBackupWidget::Seams &seams()
{
    // One set serves every page in the process. An empty function in it means that the real step
    // runs.
    static CBackupWidget::Seams s;
    return s;
}

// Tells the user itself before it returns true, so a caller only has to stop. An empty path
// passes; the handlers that need a path test for that on their own.
bool refusedPath(const QString &path)
{
    if (!path.contains(QLatin1Char('\'')))
        return false;
    FancyMessageBox::showMessage(CBackupWidget::tr("path name can't contains American single quotes!"));
    return true;
}

QString loggedInFolder()
{
    // Zeroed before the call, so Name does not hold stray bytes if it is left unfilled.
    Halvo_UserInfo login{};
    CGlobalLogic::Instance()->getLoginedUser(&login);
    return CMainIni::userFolder(FixedText::read(login.Name));
}

} // namespace

void CBackupWidget::setSeams(const Seams &s)
{
    // Replaces the whole set: a step left empty in s goes back to the real one.
    seams() = s;
}

CBackupWidget::CBackupWidget(QWidget *parent) : CDropWidget(parent), m_ui(std::make_unique<Ui::CBackupWidget>())
{
    // Creates the child widgets, so everything below that renames, sizes or connects them has to
    // come after it.
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("MainWidget_CBackupWidget"));
    m_ui->groupBoxDatabase->setObjectName(QStringLiteral("ButtonPanelGroup"));
    m_ui->widgetDatabase->setFixedSize(700, 150);
    // The fixed height of the inner widget plus 30, so 180; change both 150s together.
    m_ui->groupBoxDatabase->setMinimumHeight(30 + 150);
    m_ui->groupBoxRecord->setObjectName(QStringLiteral("ButtonPanelGroup"));
    m_ui->widgetRecord->setFixedSize(780, 150);
    m_ui->groupBoxRecord->setMinimumHeight(30 + 150);
    // All seven buttons get the same object name, so a lookup by that name cannot tell them apart.
    for (QToolButton *b :
         {m_ui->toolButtonBackupBrowse, m_ui->toolButtonBackup, m_ui->toolButtonRecoveryBrowse,
          m_ui->toolButtonRecovery, m_ui->toolButtonH264Browse, m_ui->toolButtonAviBrowse, m_ui->toolButtonConvert})
        b->setObjectName(QStringLiteral("CommonToolButton"));
    connect(m_ui->toolButtonBackupBrowse, &QToolButton::clicked, this, &CBackupWidget::onDevicesExportPathBtnClicked);
    connect(m_ui->toolButtonBackup, &QToolButton::clicked, this, &CBackupWidget::onDevicesExportClicked);
    connect(m_ui->toolButtonRecoveryBrowse, &QToolButton::clicked, this, &CBackupWidget::onDevicesImportPathBtnClicked);
    connect(m_ui->toolButtonRecovery, &QToolButton::clicked, this, &CBackupWidget::onDevicesImportClicked);
    connect(m_ui->toolButtonH264Browse, &QToolButton::clicked, this, &CBackupWidget::onbtnH264BackClicked);
    connect(m_ui->toolButtonAviBrowse, &QToolButton::clicked, this, &CBackupWidget::onbtnAviBrowseClicked);
    connect(m_ui->toolButtonConvert, &QToolButton::clicked, this, &CBackupWidget::onbtnConvertClicked);
    // The signal comes from the shared instance, so the page reports each conversion that ends
    // there, whoever asked for it.
    connect(CGlobalLogic::Instance(), &CGlobalLogic::emitConverSuccess, this, &CBackupWidget::onShowConverFinish);
}

// Destroying a std::thread that is still joinable terminates the program, so the join is required.
// It also keeps the page alive while the worker still uses its pointer, at the price of blocking
// the GUI thread until the copy returns.
CBackupWidget::~CBackupWidget()
{
    // Its result is queued to this page, and dropped with it.
    if (m_backup.joinable())
        m_backup.join();
}

void CBackupWidget::pickFolder(QLineEdit *field)
{
    const QString chosen = seams().chooseFolder
                               ? seams().chooseFolder(this)
                               : QFileDialog::getExistingDirectory(this, tr("browse folder"), QStringLiteral("/"),
                                                                   QFileDialog::ShowDirsOnly);
    // A cancelled Qt dialog returns an empty string, which passes the check and empties the field.
    if (!refusedPath(chosen))
        field->setText(chosen);
}

void CBackupWidget::onDevicesExportPathBtnClicked()
{
    pickFolder(m_ui->lineEditBackupPath);
}

void CBackupWidget::onDevicesImportPathBtnClicked()
{
    pickFolder(m_ui->lineEditRecoveryPath);
}

void CBackupWidget::onDevicesExportClicked()
{
    const QString target = m_ui->lineEditBackupPath->text();
    if (refusedPath(target))
        return;
    if (target.isEmpty() || !QFileInfo::exists(target)) {
        FancyMessageBox::showMessage(tr("please select file path"));
        return;
    }
    const QString folder = loggedInFolder();
    // Without a data folder for this user there is nothing to copy, and the click ends with no
    // message.
    if (!QFileInfo(folder).isDir())
        return;
    // The thread stays joinable until onBackupCopied has run, even if the copy itself is done.
    // Assigning a new thread to m_backup before that would terminate the program.
    if (m_backup.joinable())
        return; // the button is off while a backup runs
    // The copy runs on the worker so the window goes on answering; the page
    // takes no second backup or a restore until it has ended.
    m_ui->toolButtonBackup->setEnabled(false);
    m_ui->toolButtonRecovery->setEnabled(false);
    // Taken on the GUI thread and captured by value with both paths, so the worker reads neither
    // seams() nor a widget.
    const auto copy = seams().copy ? seams().copy : BackupSet::copy;
    m_backup = std::thread([this, copy, folder, target] {
        const QStringList failed = copy(folder, target);
        // Queued so that onBackupCopied runs in the page's own thread; called directly, it would
        // make the worker join itself.
        QMetaObject::invokeMethod(
            this, [this, failed] { onBackupCopied(failed); }, Qt::QueuedConnection);
    });
}

void CBackupWidget::onBackupCopied(const QStringList &failed)
{
    // Queuing the result was the worker's last step, so this hardly waits. It comes first so that
    // backupRunning() is already false when the message shows and backupFinished is emitted.
    m_backup.join();
    m_ui->toolButtonBackup->setEnabled(true);
    m_ui->toolButtonRecovery->setEnabled(true);
    // Success is said only when every file of the set was copied.
    if (failed.isEmpty())
        FancyMessageBox::showMessage(tr("Backup data succeed"));
    else
        FancyMessageBox::showMessage(tr("Backup data failed: %1").arg(failed.join(QStringLiteral(", "))));
    emit backupFinished(failed);
}

void CBackupWidget::onDevicesImportClicked()
{
    const QString recovery = m_ui->lineEditRecoveryPath->text();
    if (refusedPath(recovery))
        return;
    if (recovery.isEmpty() || !QFileInfo(recovery).isDir()) {
        FancyMessageBox::showMessage(tr("please select file path"));
        return;
    }
    // The question box counts as a yes when it returns 0; any other result leaves everything as it
    // was.
    const bool yes =
        seams().confirmRestore
            ? seams().confirmRestore()
            : CMessageBox::question(QApplication::activeWindow(), tr("Prompt"),
                                    tr("Recovery data need reboot the application, do you reboot application now?"),
                                    tr("Yes"), tr("No")) == 0;
    if (!yes)
        return;
    const QString program = AppPaths::inAppDir(QStringLiteral("Plovek"));
    // The arguments go by position: the backup to read, the user's folder with forward slashes,
    // the application name.
    const QStringList args = {recovery, QDir::fromNativeSeparators(loggedInFolder()),
                              CAppVersionInfo::Instance()->getVersionInfo().appName};
    // Detached, so the program lives on after this client exits. True means only that it started,
    // not that the restore worked.
    const bool started =
        seams().startDetached ? seams().startDetached(program, args) : QProcess::startDetached(program, args);
    qCDebug(lcBackup) << "Plovek Path:" << program;
    // The client ends only for a restore that is under way.
    if (!started) {
        FancyMessageBox::showMessage(tr("The recovery program could not be started"));
        return;
    }
    (seams().quit ? seams().quit : [](int code) { QCoreApplication::exit(code); })(0);
}

void CBackupWidget::onbtnH264BackClicked()
{
    const QString chosen = seams().chooseFile
                               ? seams().chooseFile(this)
                               : QFileDialog::getOpenFileName(this, tr("Look up File"), QStringLiteral("/"),
                                                              tr("H264 Record File") + QStringLiteral("(*.h264)"));
    if (!refusedPath(chosen))
        m_ui->lineEditH264File->setText(chosen);
}

void CBackupWidget::onbtnAviBrowseClicked()
{
    pickFolder(m_ui->lineEditAviPath);
}

void CBackupWidget::onbtnConvertClicked()
{
    const QString source = m_ui->lineEditH264File->text();
    // The test is case-sensitive and also turns away an empty field. The cut of five characters
    // below relies on it.
    if (!source.endsWith(QLatin1String(".h264"))) {
        FancyMessageBox::showMessage(tr("Please select record file format in h264"));
        return;
    }
    const QString folder = m_ui->lineEditAviPath->text();
    if (folder.isEmpty()) {
        FancyMessageBox::showMessage(tr("please select file path"));
        return;
    }
    if (!QFileInfo(folder).isDir()) {
        FancyMessageBox::showMessage(tr("Directory does not exist"));
        return;
    }
    // The file part from its slash on, ".h264" replaced by ".avi".
    const int slash = source.lastIndexOf(QLatin1Char('/'));
    // The slash is kept as the separator for the target: "/rec/cam1.h264" gives "/cam1.h264", then
    // "/cam1.avi", and with the folder "/out" the result is "/out/cam1.avi".
    const QString filePart = source.mid(slash < 0 ? 0 : slash);
    const QString aviPart = filePart.left(filePart.size() - 5) + QStringLiteral(".avi");
    qCDebug(lcBackup) << filePart;
    qCDebug(lcBackup) << aviPart;
    // The source stays where it is after the conversion.
    CGlobalLogic::Instance()->convertRecordToAvi(source, folder + aviPart, false);
}

void CBackupWidget::onShowConverFinish()
{
    FancyMessageBox::showMessage(tr("Convert finish"));
}

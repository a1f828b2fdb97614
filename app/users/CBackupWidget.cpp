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
    static CBackupWidget::Seams s;
    return s;
}

bool refusedPath(const QString &path)
{
    if (!path.contains(QLatin1Char('\'')))
        return false;
    FancyMessageBox::showMessage(CBackupWidget::tr("path name can't contains American single quotes!"));
    return true;
}

QString loggedInFolder()
{
    Halvo_UserInfo login{};
    CGlobalLogic::Instance()->getLoginedUser(&login);
    return CMainIni::userFolder(FixedText::read(login.Name));
}

} // namespace

void CBackupWidget::setSeams(const Seams &s)
{
    seams() = s;
}

CBackupWidget::CBackupWidget(QWidget *parent) : CDropWidget(parent), m_ui(std::make_unique<Ui::CBackupWidget>())
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("MainWidget_CBackupWidget"));
    m_ui->groupBoxDatabase->setObjectName(QStringLiteral("ButtonPanelGroup"));
    m_ui->widgetDatabase->setFixedSize(700, 150);
    m_ui->groupBoxDatabase->setMinimumHeight(30 + 150);
    for (QToolButton *b : {m_ui->toolButtonBackupBrowse, m_ui->toolButtonBackup, m_ui->toolButtonRecoveryBrowse,
                           m_ui->toolButtonRecovery})
        b->setObjectName(QStringLiteral("CommonToolButton"));
    connect(m_ui->toolButtonBackupBrowse, &QToolButton::clicked, this, &CBackupWidget::onDevicesExportPathBtnClicked);
    connect(m_ui->toolButtonBackup, &QToolButton::clicked, this, &CBackupWidget::onDevicesExportClicked);
    connect(m_ui->toolButtonRecoveryBrowse, &QToolButton::clicked, this, &CBackupWidget::onDevicesImportPathBtnClicked);
    connect(m_ui->toolButtonRecovery, &QToolButton::clicked, this, &CBackupWidget::onDevicesImportClicked);
}

CBackupWidget::~CBackupWidget() = default;

void CBackupWidget::pickFolder(QLineEdit *field)
{
    const QString chosen = seams().chooseFolder
                               ? seams().chooseFolder(this)
                               : QFileDialog::getExistingDirectory(this, tr("browse folder"), QStringLiteral("/"),
                                                                   QFileDialog::ShowDirsOnly);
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
    if (!QFileInfo(folder).isDir())
        return;
    // Success is said only when every file of the set was copied.
    const QStringList failed = BackupSet::copy(folder, target);
    if (failed.isEmpty())
        FancyMessageBox::showMessage(tr("Backup data succeed"));
    else
        FancyMessageBox::showMessage(tr("Backup data failed: %1").arg(failed.join(QStringLiteral(", "))));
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
    const bool yes =
        seams().confirmRestore
            ? seams().confirmRestore()
            : CMessageBox::question(QApplication::activeWindow(), tr("Prompt"),
                                    tr("Recovery data need reboot the application, do you reboot application now?"),
                                    tr("Yes"), tr("No")) == 0;
    if (!yes)
        return;
    const QString program = AppPaths::inAppDir(QStringLiteral("Plovek"));
    const QStringList args = {recovery, QDir::fromNativeSeparators(loggedInFolder()),
                              CAppVersionInfo::Instance()->getVersionInfo().appName};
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

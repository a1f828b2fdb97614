/*
 * Fills the tab once, during construction: the one-argument constructor picks version.txt in the
 * application folder and delegates to the other, which reads that file and passes name and version
 * to showVersion.
 */
#include "CSelvaneVersionWidget.h"

#include "AppPaths.h"
#include "CAppVersionInfo.h"
#include "ui_CSelvaneVersionWidget.h"

namespace {
// Only displayed by showVersion; changing it here does not alter how many channels a plan accepts.
constexpr int MaxPlanChannels = 36;
}

CSelvaneVersionWidget::CSelvaneVersionWidget(QWidget *parent)
    : CSelvaneVersionWidget(AppPaths::inAppDir(QStringLiteral("version.txt")), parent)
{
}

CSelvaneVersionWidget::CSelvaneVersionWidget(const QString &versionFile, QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::CSelvaneVersionWidget>())
{
    ui->setupUi(this);
    // Only the file is needed here, not the update check's thread.
    const CAppVersionInfo info(versionFile);
    showVersion(info.getSelvaneVersionInfo().appName, info.getSelvaneVersionInfo().version);
}

CSelvaneVersionWidget::~CSelvaneVersionWidget() = default;

void CSelvaneVersionWidget::showVersion(const QString &name, const QString &version)
{
    ui->labelName2->setText(name);
    ui->labelMaxSupportChannels2->setText(QString::number(MaxPlanChannels));
    ui->labelVersion2->setText(version);
}

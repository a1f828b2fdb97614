/*
 * Lays an overlay over a page, showing either a spinner while the page is disabled or a stage
 * label and progress bar during a device upgrade. Enabled changes drive the spinner through
 * showLoading and hideLoading, while showUpgradeProgress drives the upgrade view through
 * onShowUpgrading and onHideUpgrading. The signals are wired to the overlay and spinner in the
 * constructor.
 */
#include "CLoadingWidget.h"

#include "FancyMessageBox.h"
#include "LoadingSpinner.h"

#include <QEvent>
#include <QLabel>
#include <QMovie>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {
// One lookup shared by every CLoadingWidget; while it is unset, messages carry an empty address.
CLoadingWidget::AddressLookup g_addressLookup;
}

void CLoadingWidget::setDeviceAddressLookup(AddressLookup lookup)
{
    g_addressLookup = std::move(lookup);
}

CLoadingWidget::CLoadingWidget(QWidget *parent) : QWidget(parent)
{
    m_overlay = new QWidget(this, Qt::WindowStaysOnTopHint);
    auto *layout = new QVBoxLayout(m_overlay);
    layout->setAlignment(Qt::AlignCenter);
    m_stage = new QLabel(tr("Upgrade"), m_overlay);
    // Hidden explicitly, as is the bar, because children otherwise appear together with the
    // overlay and would show during plain loading.
    m_stage->hide();
    m_progress = new QProgressBar(m_overlay);
    m_progress->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_progress->setFixedSize(300, 30);
    m_progress->setValue(100);
    m_progress->hide();
    m_spinner = LoadingSpinner::create(m_overlay, QStringLiteral("/image/loading_124_124.gif"), &m_movie);
    layout->addWidget(m_spinner, 0, Qt::AlignCenter);
    layout->addWidget(m_stage, 0, Qt::AlignCenter);
    layout->addWidget(m_progress, 0, Qt::AlignCenter);

    connect(this, &CLoadingWidget::showLoading, m_overlay, &QWidget::show);
    connect(this, &CLoadingWidget::hideLoading, m_overlay, &QWidget::hide);
    connect(this, &CLoadingWidget::showUpgrading, m_spinner, &QWidget::hide);
    connect(this, &CLoadingWidget::hideUpgrading, m_spinner, &QWidget::show);
}

void CLoadingWidget::onShowUpgrading()
{
    // Shown directly, since showUpgrading only hides the spinner and the page may be enabled with
    // its overlay hidden.
    m_overlay->show();
    m_stage->show();
    m_progress->show();
    emit showUpgrading();
}

void CLoadingWidget::onHideUpgrading()
{
    emit hideUpgrading();
    m_overlay->hide();
    m_stage->hide();
    m_progress->hide();
}

void CLoadingWidget::showUpgradeProgress(long deviceId, long, int, int progress, int stage, int)
{
    const QString address = g_addressLookup ? g_addressLookup(deviceId) : QString();
    auto finish = [&](const QString &status) {
        FancyMessageBox::showMessage(tr("Device:") + address + " " + status);
        emit hideUpgrading();
        onHideUpgrading();
    };
    auto progressStage = [&](const QString &label, int minimum, int maximum) {
        m_stage->setText(label);
        // The range goes first because QProgressBar ignores a value outside its current range.
        m_progress->setRange(minimum, maximum);
        m_progress->setValue(progress);
        onShowUpgrading();
    };
    switch (stage) {
    case 0:
        finish(tr("Upgrade Failed"));
        break;
    case 1:
        finish(tr("Upgrade Success"));
        break;
    case 3:
        progressStage(tr("Downloading"), 0, 100);
        break;
    case 4:
        progressStage(tr("SendData"), 0, 100);
        break;
    case 5:
        // With the range 1 to 99 a progress of 50 fills half the bar, (50 - 1) / 98, and 99 fills
        // it.
        progressStage(tr("Upgrading"), 1, 99);
        break;
    // Other stages, such as 2, leave the display as it is.
    default:
        break;
    }
}

void CLoadingWidget::showEvent(QShowEvent *event)
{
    // Page content is usually added after this constructor and would otherwise lie over the
    // overlay.
    m_overlay->raise();
    QWidget::showEvent(event);
}

void CLoadingWidget::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange) {
        if (isEnabled())
            emit hideLoading();
        else
            emit showLoading();
    }
    QWidget::changeEvent(event);
}

void CLoadingWidget::resizeEvent(QResizeEvent *event)
{
    m_overlay->resize(size());
    QWidget::resizeEvent(event);
}

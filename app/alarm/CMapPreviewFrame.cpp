/*
 * Plays one live channel in a small frameless window made of a title bar and a video grid. The
 * constructor registers the grid's window under windowNumber(), and startPreview() then places the
 * frame and starts the channel. A device above zero marks a running preview, which is stopped
 * before another channel starts or when the frame closes.
 */
#include "CMapPreviewFrame.h"

#include "CDialogTitle.h"
#include "CGlobalLogic.h"
#include "CSkinManager.h"
#include "CVideoWnd.h"
#include "VideoTypes.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QScreen>

CMapPreviewFrame::CMapPreviewFrame(QWidget *parent, int index, int number, const QString &text)
    : QDialog(parent), m_index(index), m_number(number), m_text(text)
{
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setMinimumSize(320, 210);
    // primaryScreen() is null when no screen is attached; the size then has no upper limit.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        setMaximumSize(screen->size());
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);

    m_title = new CDialogTitle(this);
    m_title->setFixedHeight(30);
    m_title->initSkin(CSkinManager::skinPath());
    m_title->setTitleColor(CSkinManager::titleTextColor());
    m_title->setTitle(tr(""));

    m_grid = new CVideoWnd(this);
    m_grid->SetWndEventFilter(this);
    m_grid->Init(VideoWndKind::AlarmPlay, 1, 6);
    m_grid->SetShowWndNum(1);
    m_grid->SetActiveWnd(0);
    m_grid->SetProportionEnabled(true);
    // The window handle is taken from the grid, so the grid is set up first.
    CGlobalLogic::Instance()->createPlayWindow(windowNumber(), intptr_t(m_grid->GetWnd(0)), 0);

    grid->addWidget(m_title, 0, 0, 1, 2);
    grid->addWidget(m_grid, 1, 0, 1, 2);
    connect(m_title, &CDialogTitle::closed, this, &CMapPreviewFrame::onClosed);
}

void CMapPreviewFrame::startPreview(int device, const QPoint &position, int windowOffset, int channel)
{
    if (device < 0)
        return;
    CGlobalLogic *facade = CGlobalLogic::Instance();
    // One window plays one channel: any other device or channel replaces
    // the running preview.
    if (m_device > 0 && (device != m_device || channel != m_channel))
        facade->stopPreviewByWnd(windowNumber());
    setGeometry(position.x(), position.y(), 400, 250);
    // A negative active index counts as window 0. With offset 0 that gives w = 0 and library
    // window 384.
    const int active = std::max(0, m_grid->GetActiveWndIndex());
    const int w = active + windowOffset;
    facade->startPreview(device, channel, w + WindowNumberOrigin, 0);
    m_grid->SetWndStatus(m_grid->GetWnd(w), 1);
    // Kept for the next call, which compares them to tell whether the running preview has to be
    // stopped.
    m_device = device;
    m_channel = channel;
}

void CMapPreviewFrame::onClosed()
{
    // Reached from the title bar and from stopPreview(). The reset below makes a second call close
    // the frame without stopping the preview again.
    if (m_device > 0 && m_channel >= 0) {
        CGlobalLogic::Instance()->stopPreviewByWnd(windowNumber());
        m_device = 0;
        m_channel = 0;
    }
    close();
}

/*
 * Shows a number and an animation in a small window that the user can drag, hide from a
 * right-click menu or double-click. onUpdateUnprocessedInfoNum() changes number, colour and
 * animation together. onSetAlarmTipWidget() is the one toggle for visibility, reached from the
 * menu and from a CFuncWidgetManager signal, and it reports the new menu text back. While m_room
 * is set, an event filter on the room and its window keeps the tip centred there; a drag by hand
 * clears m_room and ends that.
 */
#include "CDesktopInfoTipWidget.h"

#include "CFuncWidgetManager.h"
#include "CPanelPainter.h"
#include "CSkinManager.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QMovie>

namespace {

constexpr int FunctionAlarmInfo = 12;
constexpr qreal CornerRadius = 27;

// Built on first use and shared by all tips; while it is empty, the real menu is run.
CDesktopInfoTipWidget::MenuRunner &menuRunner()
{
    static CDesktopInfoTipWidget::MenuRunner runner;
    return runner;
}

QString numberSheet(const QColor &colour)
{
    return QStringLiteral("font: bold 28pt \"Arial\"; color: %1;").arg(colour.name());
}

// With no alarm waiting the number takes the skin's text colour: black was
// unreadable on the skin's dark tip. Waiting alarms show red.
QColor numberColour(bool alarms)
{
    return alarms ? QColor(Qt::red) : QApplication::palette().color(QPalette::WindowText);
}

} // namespace

void CDesktopInfoTipWidget::setMenuRunner(MenuRunner runner)
{
    menuRunner() = std::move(runner);
}

CDesktopInfoTipWidget::CDesktopInfoTipWidget(QWidget *parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("DesktopInfoTipWidget"));
    resize(141, 45);
    setWindowOpacity(0.85);
    setWindowTitle(QString());
    setToolTip(tr("Double click to see the messages"));

    m_grid = new QGridLayout(this);
    m_grid->setObjectName(QStringLiteral("gridLayout"));
    m_grid->setSpacing(6);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_labelMovie = new QLabel(this);
    m_labelMovie->setObjectName(QStringLiteral("DesktopInfoForwordMovie"));
    m_labelMovie->setAlignment(Qt::AlignCenter);
    m_labelMovie->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_labelInfo = new QLabel(QStringLiteral("0"), this);
    m_labelInfo->setObjectName(QStringLiteral("DesktopInfoLabel"));
    m_labelInfo->setAlignment(Qt::AlignCenter);
    QFont font(QStringLiteral("Arial"), 28);
    font.setBold(true);
    m_labelInfo->setFont(font);
    m_labelInfo->setStyleSheet(numberSheet(numberColour(false)));
    m_grid->addWidget(m_labelMovie, 0, 2, Qt::AlignCenter);
    m_grid->addWidget(m_labelInfo, 0, 3, Qt::AlignCenter);

    m_movie = new QMovie(CSkinManager::skinPath() + QStringLiteral("/image/alarmtip.gif"), QByteArray(), this);
    m_labelMovie->setMovie(m_movie);
    // The tip is as high as the animation's frames.
    m_movie->start();
    // start() loads the first frame, so its size can be read here. Without a readable image the
    // height is 0 and the 45 from resize() stays.
    const QSize frame = m_movie->currentPixmap().size();
    m_movie->stop();
    if (frame.height() > 0)
        setFixedHeight(frame.height());

    CFuncWidgetManager *factory = CFuncWidgetManager::Instance();
    connect(this, &CDesktopInfoTipWidget::setActionText, factory, &CFuncWidgetManager::onSetActionText);
    connect(factory, &CFuncWidgetManager::setAlarmTipWidget, this, &CDesktopInfoTipWidget::onSetAlarmTipWidget);
}

void CDesktopInfoTipWidget::onUpdateUnprocessedInfoNum(int, int count)
{
    // Zero and below count as no alarm: "0", the plain colour and a stopped animation.
    const bool alarms = count > 0;
    m_labelInfo->setText(alarms ? QString::number(count) : QStringLiteral("0"));
    QPalette palette = m_labelInfo->palette();
    palette.setColor(QPalette::WindowText, numberColour(alarms));
    m_labelInfo->setPalette(palette);
    // The skin's style sheet colours every widget's text; the number's own
    // sheet keeps its colour and size above it.
    m_labelInfo->setStyleSheet(numberSheet(numberColour(alarms)));
    if (alarms)
        m_movie->start();
    else
        m_movie->stop();
}

void CDesktopInfoTipWidget::onSetAlarmTipWidget()
{
    // The flag decides, not isVisible(). It starts true, so the first call hides the tip. The text
    // sent names what the next call will do.
    if (m_shown) {
        emit setActionText(tr("Show alarm tip"));
        hide();
        m_shown = false;
    } else {
        emit setActionText(tr("Hide alarm tip"));
        show();
        m_shown = true;
    }
}

void CDesktopInfoTipWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // Where the window was gripped, for example (20, 10) from its corner. mouseMoveEvent()
        // subtracts it, so the window does not jump to the cursor.
        m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
        event->accept();
        return;
    }
    if (event->button() == Qt::RightButton) {
        if (!m_menu) {
            m_menu = new QMenu(this);
            QAction *hideAction = m_menu->addAction(tr("Hide"));
            connect(hideAction, &QAction::triggered, this, &CDesktopInfoTipWidget::onSetAlarmTipWidget);
        }
        const QPoint at = QCursor::pos();
        if (menuRunner()) {
            // A runner only answers the choice, so the action is triggered here; exec() triggers
            // it by itself.
            if (QAction *chosen = menuRunner()(m_menu, at))
                chosen->trigger();
        } else {
            m_menu->exec(at);
        }
        return;
    }
    QWidget::mousePressEvent(event);
}

void CDesktopInfoTipWidget::followRoom(QWidget *room)
{
    // Must run while m_room still names the old room. That room keeps its own filter, but
    // eventFilter() ignores its events once m_room differs.
    if (m_room)
        m_room->window()->removeEventFilter(this);
    m_room = room;
    if (!room)
        return;
    // A child widget gets no Move event when its window moves, so both are watched.
    room->installEventFilter(this);
    room->window()->installEventFilter(this);
    placeOverRoom();
}

void CDesktopInfoTipWidget::placeOverRoom()
{
    if (!m_room)
        return;
    QRect spot(QPoint(0, 0), size());
    spot.moveCenter(m_room->mapToGlobal(m_room->rect().center()));
    move(spot.topLeft());
}

bool CDesktopInfoTipWidget::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::LayoutRequest:
    case QEvent::WindowStateChange:
        if (m_room && (watched == m_room || watched == m_room->window()))
            placeOverRoom();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void CDesktopInfoTipWidget::mouseMoveEvent(QMouseEvent *event)
{
    // A move event has no single button(), so the held buttons are tested.
    if (event->buttons() & Qt::LeftButton) {
        // Put somewhere by hand: it stays there.
        followRoom(nullptr);
        move(event->globalPosition().toPoint() - m_dragOffset);
        event->accept();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void CDesktopInfoTipWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit showFunction(FunctionAlarmInfo);
    // QWidget passes a double click on to mousePressEvent(), so a left one takes the grip point
    // again and a right one opens the menu.
    QWidget::mouseDoubleClickEvent(event);
}

void CDesktopInfoTipWidget::resizeEvent(QResizeEvent *event)
{
    // The mask is cut for one size and has to be made again for each new one.
    setMask(CPanelPainter::roundedMask(size(), CornerRadius));
    QWidget::resizeEvent(event);
}

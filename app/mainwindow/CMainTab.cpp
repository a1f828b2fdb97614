/*
 * Shows one tab as a checkable button and turns a mouse drag on it into a drag-and-drop operation.
 * The event filter watches the button, startDrag runs the drag and waits for its result, and the
 * closed and dropWidget signals tell the tab bar what became of the tab. The drag itself goes
 * through a replaceable runner shared by all tabs.
 */
#include "CMainTab.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

namespace {
CMainTab::DragRunner &dragRunner()
{
    static CMainTab::DragRunner runner = [](CMainTab &tab, QMimeData *data, const QPixmap &picture) {
        auto *drag = new QDrag(&tab);
        drag->setMimeData(data);
        drag->setPixmap(picture);
        return drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction);
    };
    return runner;
}
} // namespace

// Titles of up to 14 characters stay on one line. A longer one is split at the first white space
// from index 5 on, and that space stays at the start of the second line: "General Functions"
// becomes "General" and " Functions". Without such a space it is returned whole and broken stays
// false.
QString breakLongTitle(const QString &title, bool *broken)
{
    if (broken)
        *broken = false;
    if (title.size() <= 14)
        return title;
    for (int i = 5; i < title.size(); ++i) {
        if (title.at(i).isSpace()) {
            if (broken)
                *broken = true;
            return title.left(i) + QLatin1Char('\n') + title.mid(i);
        }
    }
    return title;
}

void CMainTab::setDragRunner(DragRunner runner)
{
    dragRunner() = std::move(runner);
}

CMainTab::CMainTab(const sTabInfo &info, QWidget *parent) : QWidget(parent), m_info(info)
{
    setObjectName(QStringLiteral("MainTab"));
    setAcceptDrops(false);
    setCursor(Qt::PointingHandCursor);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_button = new QToolButton(this);
    m_button->setObjectName(QStringLiteral("MainTapButton"));
    m_button->setCheckable(true);
    m_button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_button->setFixedHeight(75);
    // The button covers the tab and receives the mouse events itself, so the drag can be noticed
    // only by filtering them.
    m_button->installEventFilter(this);
    layout->addWidget(m_button);
    m_close = new QToolButton(this);
    m_close->setObjectName(QStringLiteral("TabCloseButton"));
    m_close->setFixedSize(20, 20);
    m_close->hide();
    connect(m_close, &QToolButton::clicked, this, [this] { emit closed(m_button); });
}

void CMainTab::enterEvent(QEnterEvent *event)
{
    if (m_info.bClose) {
        m_close->show();
        m_close->raise();
    }
    QWidget::enterEvent(event);
}

void CMainTab::leaveEvent(QEvent *event)
{
    m_close->hide();
    QWidget::leaveEvent(event);
}

void CMainTab::resizeEvent(QResizeEvent *event)
{
    m_close->move(width() - 20, -1);
    QWidget::resizeEvent(event);
}

bool CMainTab::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_button) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::LeftButton)
                m_pressPos = mouse->position().toPoint();
        } else if (event->type() == QEvent::MouseMove) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            // A tab in the background or without bClose cannot be dragged. Waiting for the
            // system's drag distance keeps a slightly shaky click from starting a drag.
            if ((mouse->buttons() & Qt::LeftButton) && m_info.bClose && m_button->isChecked() &&
                (mouse->position().toPoint() - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
                startDrag();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CMainTab::startDrag()
{
    auto *data = new QMimeData();
    data->setData(QStringLiteral("Type"), QByteArrayLiteral("123456"));
    QPixmap picture;
    if (m_info.grabWidget)
        picture = m_info.grabWidget->grab().scaled(320, 180, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    else
        picture = m_info.icon.pixmap(50, 50);
    const Qt::DropAction action = dragRunner()(*this, data, picture);
    // An ignored drop counts as a drop outside, so the tab leaves the bar just as with a move. Its
    // own bar answers with LinkAction, which matches neither and leaves the tab where it is.
    if (action == Qt::MoveAction || action == Qt::IgnoreAction) {
        // The closed signal makes the bar remove this tab, so the info is copied first. The bar
        // frees it with deleteLater, which keeps the object alive for the second signal.
        const sTabInfo info = m_info;
        emit closed(m_button);
        emit dropWidget(info, 0);
    }
}

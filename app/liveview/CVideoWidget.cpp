/*
 * Wraps a render surface and its caption bar into one grid window and translates between the two
 * sides. Events from the surface arrive in slots here, get the window's handle added and leave as
 * signals, which the constructor wires to the grid if the parent is one. Settings travel the other
 * way and are mostly forwarded to the surface. Button checks, resets and messages go through the
 * window's own signals into virtual slots, where a subclass can step in.
 */
#include "CVideoWidget.h"

#include "CSkinManager.h"
#include "CVideoFrame.h"
#include "CVideoWnd.h"
#include "QSubWidget.h"
#include "ResourceIcon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QVBoxLayout>

void registerVideoMetaTypes()
{
    // The window pictures live in the widget kit's resources, which register
    // on first use of the kit's icon lookup.
    resourceIcon(QString());
    // Registration lets these enums be carried as arguments of queued connections. Each window's
    // constructor calls this function, and registering a type again is harmless.
    qRegisterMetaType<Btn_Type_EX>("Btn_Type_EX");
    qRegisterMetaType<WndMessage_type>("WndMessage_type");
}

CVideoWidget::CVideoWidget(QWidget *parent, int number, int style, int kind) : QFrame(parent), m_number(number)
{
    registerVideoMetaTypes();
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setObjectName(QStringLiteral("CVideoWidget"));
    m_mainLayout = new QVBoxLayout(this);
    m_mainLayout->setSpacing(1);
    m_mainLayout->setContentsMargins(0, 0, 0, 0);

    m_surface = new QSubWidget(this, number);
    m_surface->setKind(kind);
    // The bar's events pass through eventFilter first, which here hands them to QFrame unchanged
    // but can be overridden.
    m_surface->bar()->installEventFilter(this);
    if (style > 5) {
        m_surface->bar()->setAttribute(Qt::WA_TranslucentBackground);
        m_surface->bar()->setWindowOpacity(0.5);
    }

    m_barLayout = new QHBoxLayout(m_surface->bar());
    m_barLayout->setSpacing(1);
    m_barLayout->setContentsMargins(0, 0, 0, 0);
    m_caption = new QLabel(m_surface->bar());
    m_caption->setStyleSheet(QStringLiteral("QLabel{color:white;background:rgba(0,0,0,0)}"));
    m_barLayout->addWidget(m_caption);

    m_innerLayout = new QVBoxLayout;
    m_innerLayout->setContentsMargins(1, 1, 1, 1);
    m_innerLayout->addWidget(m_surface);
    m_mainLayout->addLayout(m_innerLayout);

    // winId() creates the native window if there is none yet. The handle is read this once and not
    // refreshed, so the frame's native window has to stay the same for the widget's lifetime.
    m_handle = reinterpret_cast<void *>(m_surface->videoFrame()->winId());

    connect(m_surface, &QSubWidget::action, this, &CVideoWidget::slot_onMousePress);
    connect(m_surface, &QSubWidget::sig_sendPtzCommand, this, &CVideoWidget::slot_sendPtzCommand);
    connect(m_surface, &QSubWidget::sig_rightBtnClick, this, &CVideoWidget::slot_OnMouseRightClick);
    connect(m_surface, &QSubWidget::floatingChanged, this, &CVideoWidget::slot_OnFloatingChanged);
    // These slots are virtual, and a connection made through a member pointer still dispatches
    // virtually, so a subclass's override runs without being connected again.
    connect(this, &CVideoWidget::sig_setBtnCheck, this, &CVideoWidget::slot_setBtnCheck);
    connect(this, &CVideoWidget::sig_resetWnd, this, &CVideoWidget::slot_resetWnd);
    connect(this, &CVideoWidget::sig_wndMesInfo, this, &CVideoWidget::slot_wndMesInfo);

    // The wiring depends on the parent given at construction. With another kind of parent the
    // signals are left for the owner to connect, and a later move into a grid does not add these
    // connections.
    if (auto *grid = qobject_cast<CVideoWnd *>(parent)) {
        connect(m_surface, &QSubWidget::sig_RectanglePoint, grid, &CVideoWnd::sig_RectanglePoint);
        connect(this, &CVideoWidget::sig_RectanglePoint, grid, &CVideoWnd::sig_RectanglePoint);
        connect(m_surface, &QSubWidget::sig_selectRegion, grid, &CVideoWnd::sig_SelectRegion);
        connect(this, &CVideoWidget::sig_activWnd, grid, &CVideoWnd::slot_setActiveWnd);
        connect(this, &CVideoWidget::sig_OnBtnClick, grid,
                qOverload<void *, Btn_Type_EX>(&CVideoWnd::slot_OnWndBtnClicked));
        connect(this, &CVideoWidget::sig_dbWndclick, grid, &CVideoWnd::slot_dbWndClick);
        connect(this, &CVideoWidget::sig_sendPtzCommand, grid, &CVideoWnd::sig_SendPtzCommand);
        connect(this, &CVideoWidget::sig_OnMouseRightBtnClick, grid, &CVideoWnd::slot_OnRightMouseClick);
        connect(this, &CVideoWidget::sig_colorBtnClicked, grid, &CVideoWnd::slot_ColorBtnClicked);
        connect(this, &CVideoWidget::sig_ptzBtnClicked, grid, &CVideoWnd::slot_PtzBtnClicked);
        connect(grid, &CVideoWnd::hideFunction, this, &CVideoWidget::hideFunction);
    }
}

QWidget *CVideoWidget::bar() const
{
    return m_surface->bar();
}

void CVideoWidget::setSelected(bool selected, bool show)
{
    // A repeated call with the same selection does nothing, even if show differs from last time.
    if (selected == m_selected)
        return;
    m_selected = selected;
    m_surface->setActive(selected, show);
    // Only a ring 2 pixels wide is invalidated, because just the border colour changes. For a 200
    // by 100 window the inner 196 by 96 is left out.
    update(QRegion(rect()).subtracted(QRegion(rect().adjusted(2, 2, -2, -2))));
}

void CVideoWidget::setAcceptDrops(bool on)
{
    // The drop setting goes to the video frame instead of this widget, as do the filters from
    // installSubEventFilter.
    m_surface->videoFrame()->setAcceptDrops(on);
}

void CVideoWidget::installSubEventFilter(QObject *filter)
{
    m_surface->videoFrame()->installEventFilter(filter);
}

void CVideoWidget::setFishModeList(bool, int) {}

void CVideoWidget::setVideoProportion(int) {}

void CVideoWidget::setTitleText(const QString &text)
{
    m_caption->setText(text);
}

void CVideoWidget::setBtnCheck(int type, bool on)
{
    emit sig_setBtnCheck(Btn_Type_EX(type), on);
}

void CVideoWidget::setWndMesInfo(int type, int param, const QString &text)
{
    emit sig_wndMesInfo(WndMessage_type(type), param, text);
}

void CVideoWidget::setWndStatus(int status)
{
    m_surface->SetWndStatus(status);
}

void CVideoWidget::setMouseMode(int mode)
{
    m_surface->setMouseMode(mode);
}

void CVideoWidget::updateSurface()
{
    m_surface->update();
}

void CVideoWidget::setProportionEnabled(bool on)
{
    m_surface->setProportionEnabled(on);
}

void CVideoWidget::setAspectRatio(double ratio)
{
    m_surface->setAspectRatio(ratio);
}

void CVideoWidget::setSourceRatio(double ratio)
{
    m_surface->setSourceRatio(ratio);
}

void CVideoWidget::setSourceProportion(bool on)
{
    m_surface->setSourceProportion(on);
}

QRect CVideoWidget::videoRect(int *globalPos) const
{
    return m_surface->videoRect(globalPos);
}

bool CVideoWidget::isBusy() const
{
    return m_surface->isBusy();
}

bool CVideoWidget::isRegionMode() const
{
    return m_surface->isRegionMode();
}

CVideoFrame *CVideoWidget::frame() const
{
    return m_surface->videoFrame();
}

int CVideoWidget::kind() const
{
    return m_surface->kind();
}

void CVideoWidget::setSubFloating(bool floating)
{
    m_surface->setFloating(floating);
}

void CVideoWidget::slot_onMousePress(QSubWidget *)
{
    emit sig_activWnd(m_handle);
}

void CVideoWidget::slot_OnMouseRightClick()
{
    // Activation comes first, so a directly connected receiver handles the right click with this
    // window already made active.
    emit sig_activWnd(m_handle);
    emit sig_OnMouseRightBtnClick(m_handle);
}

void CVideoWidget::slot_dbVideoWidget()
{
    emit sig_dbWndclick(m_handle);
}

void CVideoWidget::slot_sendPtzCommand(int command, int stop)
{
    emit sig_sendPtzCommand(m_handle, command, stop);
}

void CVideoWidget::slot_RectanglePoint(QPoint start, QPoint current)
{
    emit sig_RectanglePoint(m_handle, start, current);
}

void CVideoWidget::slot_OnFloatingChanged(bool floating)
{
    emit floatingChanged(m_handle, floating);
}

void CVideoWidget::slot_OnChangeProtortion(int row)
{
    // A row chosen by the program itself does not activate the window.
    if (m_programmaticProportion)
        m_programmaticProportion = false;
    else
        emit sig_activWnd(m_handle);
    // The flag above is used up by one call, so the next row change activates the window again.
    // The change itself is reported in both cases.
    emit sig_ChangeProtortion(m_handle, row);
    setFocus();
}

void CVideoWidget::slot_OnChangeFishMode(int row)
{
    emit sig_activWnd(m_handle);
    emit sig_ChangeFishMode(m_handle, row);
    setFocus();
}

void CVideoWidget::slot_setBtnCheck(Btn_Type_EX, bool) {}

void CVideoWidget::slot_resetWnd()
{
    // Only the surface and the caption are reset; selection, sound mark and bound value keep their
    // state.
    m_surface->reset();
    m_caption->clear();
}

void CVideoWidget::slot_wndMesInfo(WndMessage_type type, int, QString text)
{
    // Types other than these two are ignored here, and the integer parameter is not used.
    if (type == WndMessage_Caption)
        m_caption->setText(text);
    else if (type == WndMessage_Surface)
        m_surface->setMessageText(text);
}

void CVideoWidget::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter p(this);
    p.setPen(CSkinManager::getColor(m_selected ? 23 : 24));
    // A one-pixel pen draws a rectangle one pixel wider and taller than its size, so without the
    // adjustment the right and bottom edges would fall outside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void CVideoWidget::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    // Puts a docked surface back if the layout has lost it. A floating surface is left alone,
    // since adding it would pull it back into this window.
    if (!m_surface->isFloating() && m_innerLayout->indexOf(m_surface) < 0)
        m_innerLayout->addWidget(m_surface);
}

void CVideoWidget::hideEvent(QHideEvent *event)
{
    QFrame::hideEvent(event);
    // The explicit hide persists when the window is shown again, and showEvent here does not show
    // the bar.
    m_surface->bar()->hide();
}

void CVideoWidget::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // qMax keeps the width from going negative: a window 3 pixels wide gives 0 instead of -1.
    m_surface->bar()->setFixedWidth(qMax(0, width() - 4));
}

bool CVideoWidget::eventFilter(QObject *watched, QEvent *event)
{
    return QFrame::eventFilter(watched, event);
}

bool CVideoWidget::event(QEvent *event)
{
    // A window that was made top-level docks its surface instead of closing.
    if (event->type() == QEvent::Close && isWindow()) {
        setSubFloating(false);
        // Ignoring the close event keeps the widget open, and returning true stops QFrame from
        // processing it further.
        event->ignore();
        return true;
    }
    return QFrame::event(event);
}

/*
 * Shows a modal message as two windows: the dialog itself, which paints the tinted layer, and a
 * frame it owns, which holds the icon, text and buttons. The constructors build the frame first
 * and then give the layer its geometry. Showing the layer brings up the frame above it, and the
 * frame's events come back to the dialog through an event filter that paints, shapes and closes
 * it. A click, Escape or a close request ends in done(), whose result the static functions return.
 * Two process-wide hooks can replace the modal loop and the compositor check.
 */
#include "CMessageBox.h"

#include "CMainIni.h"
#include "CPanelPainter.h"
#include "CSkinManager.h"

#include <QBitmap>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTextDocument>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>

namespace {

// Empty by default, in which case run() enters the real modal loop.
CMessageBox::ExecHook g_execHook;

// The answer when the box is closed without a button; never a button index.
constexpr int kClosedWithoutButton = -1;

// A box without a window of its own to sit on (the start's "is running")
// must still come up above whatever the user looks at.
Qt::WindowFlags layerFlags(QWidget *parent)
{
    Qt::WindowFlags flags = Qt::Dialog | Qt::FramelessWindowHint;
    if (!parent)
        flags |= Qt::WindowStaysOnTopHint;
    return flags;
}

// Asked each time a hidden box is shown, so a change also reaches boxes that are built but not yet
// visible.
CMessageBox::CompositorProbe g_compositorProbe;

// An X screen is composited while some client owns its compositing-manager
// selection; other platforms always compose their windows.
bool screenIsComposited()
{
    // The native interface is null on platforms other than X11. A missing application object or
    // connection gets the same answer, composited.
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *c = x11 ? x11->connection() : nullptr;
    if (!c)
        return true;
    static const char name[] = "_NET_WM_CM_S0";
    // The 1 asks for the atom only if it already exists, so the check never creates it; the length
    // leaves out the terminating zero.
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof name - 1, name), nullptr);
    if (!atom)
        return true;
    // The caller owns xcb replies, so the value is copied out before the reply is freed.
    const xcb_atom_t selection = atom->atom;
    free(atom);
    if (selection == XCB_ATOM_NONE)
        return false; // nobody ever claimed it
    // A null reply here counts as "no owner", whereas a failed atom request above counts as
    // composited.
    xcb_get_selection_owner_reply_t *owner =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
    const bool owned = owner && owner->owner != XCB_WINDOW_NONE;
    free(owner);
    return owned;
}

// Without any screen, a 1920 by 1080 area at the origin stands in, so that centring still has a
// size to work with.
QRect desktopGeometry()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 1920, 1080);
}

} // namespace

void CMessageBox::setExecHook(ExecHook hook)
{
    g_execHook = std::move(hook);
}

void CMessageBox::setCompositorProbe(CompositorProbe probe)
{
    g_compositorProbe = std::move(probe);
}

// The layer gets one of three geometries: the parent's own, the message's size centred on the
// parent, or the message's size centred on the desktop. For a parent at (100, 100) of 800 by 600
// and a frame of 300 by 200, centring moves the layer to (350, 300).
CMessageBox::CMessageBox(int icon, const QString &title, const QString &text, QDialogButtonBox::StandardButtons buttons,
                         QWidget *parent, bool centreOnParent)
    : QDialog(parent, layerFlags(parent))
{
    buildFrame(title, text);
    setIcon(icon);
    // The size depends on the text and the icon, so both are in place before the centred cases
    // below read it.
    m_frame->adjustSize();
    if (parent && !centreOnParent) {
        setGeometry(parent->geometry());
    } else if (parent) {
        const QRect f = m_frame->geometry();
        const QRect p = parent->geometry();
        setGeometry(f);
        move(p.x() + (p.width() - f.width()) / 2, p.y() + (p.height() - f.height()) / 2);
    } else {
        const QRect d = desktopGeometry();
        setGeometry(m_frame->geometry());
        move((d.width() - width()) / 2, (d.height() - height()) / 2);
    }
    m_buttonBox->setStandardButtons(buttons);
}

// Starts without icon, text or buttons, which the setters add later. Without a parent no geometry
// is set here.
CMessageBox::CMessageBox(QWidget *parent) : QDialog(parent)
{
    buildFrame(QString(), QString());
    if (parent)
        setGeometry(parent->geometry());
}

// m_look is set in the initialiser list because buildFrame() already reads it.
CMessageBox::CMessageBox(Look look, int icon, const QString &title, const QString &text, QWidget *parent)
    : QDialog(parent, layerFlags(parent)), m_look(look)
{
    buildFrame(title, text);
    setIcon(icon);
    // The plain box always covers its parent; without one it sits in the
    // middle of the desktop rather than at the origin.
    if (parent) {
        setGeometry(parent->geometry());
    } else {
        m_frame->adjustSize();
        const QRect d = desktopGeometry();
        setGeometry(m_frame->geometry());
        move((d.width() - width()) / 2, (d.height() - height()) / 2);
    }
}

// Each constructor calls this once, before it touches the frame or sets any geometry. The frame is
// a child object and is destroyed with the dialog, although its flags make it a separate window.
// It copies the stay-on-top hint from the layer so that both are stacked in the same band.
void CMessageBox::buildFrame(const QString &title, const QString &text)
{
    // A dialog-type window: X window managers honour WM_TRANSIENT_FOR (which
    // Qt sets only for dialog-like types) and keep it above the layer.
    m_frame = new QFrame(this, Qt::Dialog | Qt::FramelessWindowHint | (windowFlags() & Qt::WindowStaysOnTopHint));
    if (m_look == Look::Skinned)
        m_frame->setObjectName(QStringLiteral("CMessageBox"));
    m_frame->setMinimumWidth(250);
    // The frame's background, its rounded shape and its Escape handling all hang on this filter.
    m_frame->installEventFilter(this);

    m_label = new QLabel(m_frame);
    m_label->setObjectName(QStringLiteral("qt_msgbox_label"));
    m_label->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    // Links in a rich text open through the desktop's handler instead of emitting linkActivated().
    m_label->setOpenExternalLinks(true);
    m_label->setContentsMargins(2, 0, 30, 0);
    m_label->setIndent(9);

    m_iconLabel = new QLabel(m_frame);
    m_iconLabel->setObjectName(QStringLiteral("msgboxex_icon_label"));
    m_iconLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    m_buttonBox = new QDialogButtonBox(m_frame);
    m_buttonBox->setObjectName(QStringLiteral("msgbox_buttonbox"));
    m_buttonBox->setCenterButtons(true);
    connect(m_buttonBox, &QDialogButtonBox::clicked, this, &CMessageBox::_q_buttonClicked);

    auto *line = new QFrame(m_frame);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    auto *grid = new QGridLayout;
    grid->addWidget(m_iconLabel, 0, 0, Qt::AlignTop);
    grid->addWidget(m_label, 0, 1);
    // The empty row 1 takes the spare height, which keeps the separator and the buttons at the
    // bottom.
    grid->setRowStretch(1, 100);
    grid->addWidget(line, 2, 0, 1, 2);
    grid->addWidget(m_buttonBox, 3, 0, 1, 2);
    // The layout puts no size limits on the frame; showEvent() sizes it explicitly.
    grid->setSizeConstraint(QLayout::SetNoConstraint);
    m_frame->setLayout(grid);

    if (!title.isEmpty() || !text.isEmpty()) {
        setWindowTitle(title);
        setText(text);
    }
    setModal(true);
    // Only a starting value: setVisible() chooses the opacity again at each showing.
    setWindowOpacity(0.5);
}

void CMessageBox::setText(const QString &text)
{
    m_label->setText(text);
    const Qt::TextFormat format = m_label->textFormat();
    // Only rich text wraps. Plain text keeps its own line breaks, and the message grows as wide as
    // its longest line.
    m_label->setWordWrap(format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text)));
}

void CMessageBox::setIcon(int icon)
{
    // Qt's message-box pictures for 1 information, 2 warning, 3 critical and
    // 4 question; none for any other value.
    static const QStyle::StandardPixmap kPixmaps[] = {QStyle::SP_MessageBoxInformation, QStyle::SP_MessageBoxWarning,
                                                      QStyle::SP_MessageBoxCritical, QStyle::SP_MessageBoxQuestion};
    QPixmap pixmap;
    if (icon >= 1 && icon <= 4) {
        const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        pixmap = style()->standardIcon(kPixmaps[icon - 1], nullptr, this).pixmap(QSize(size, size));
    }
    // For an unknown value the pixmap is still null, which clears a picture set by an earlier
    // call.
    m_iconLabel->setPixmap(pixmap);
}

// The button is created without a parent; the button box takes ownership when it is added.
QPushButton *CMessageBox::addButton(const QString &text, QDialogButtonBox::ButtonRole role)
{
    auto *button = new QPushButton(text);
    if (m_look == Look::Skinned)
        button->setObjectName(QStringLiteral("PushButtonMessage"));
    addButton(button, role);
    return button;
}

// A button added a second time is kept once: it is removed and appended again, so its index, and
// with it the box's answer, can change.
void CMessageBox::addButton(QAbstractButton *button, QDialogButtonBox::ButtonRole role)
{
    if (!button)
        return;
    removeButton(button);
    m_buttonBox->addButton(button, role);
    m_customButtons.append(button);
}

// The button is not deleted and loses its parent, so it belongs to the caller afterwards. Custom
// buttons added after it move down by one index.
void CMessageBox::removeButton(QAbstractButton *button)
{
    m_customButtons.removeAll(button);
    m_buttonBox->removeButton(button);
}

// A standard button answers with its enum value, any other with its position in m_customButtons,
// so the second custom button gives 1. m_clicked is set before done() so that it can be read as
// soon as the modal loop ends.
void CMessageBox::_q_buttonClicked(QAbstractButton *button)
{
    m_clicked = button;
    const QDialogButtonBox::StandardButton standard = m_buttonBox->standardButton(button);
    done(standard != QDialogButtonBox::NoButton ? int(standard) : int(m_customButtons.indexOf(button)));
}

void CMessageBox::done(int result)
{
    // Hiding a widget does not hide children that are windows of their own, so the frame is hidden
    // explicitly.
    m_frame->hide();
    QDialog::done(result);
}

// QDialog::reject() would answer 0, which here means the first button.
void CMessageBox::reject()
{
    done(kClosedWithoutButton);
}

bool CMessageBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_frame) {
        switch (event->type()) {
        case QEvent::Paint:
            // The event is not consumed, so the frame's own painting still follows on top of this
            // background.
            paintFrame();
            break;
        case QEvent::Resize:
            maskFrame();
            break;
        case QEvent::KeyPress:
            // A key that no button accepts climbs as far as its window, the frame, and stops
            // there; QDialog's own Escape handling would not see it.
            if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
                reject();
                return true;
            }
            break;
        case QEvent::Close:
            // The close is ignored because done() hides both windows together. Once the layer is
            // hidden, a close takes its normal course.
            if (isVisible()) {
                event->ignore();
                reject();
                return true;
            }
            break;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Without a grabbed picture the colour is painted in full and the window opacity does the mixing.
// With one the window is opaque, and the same half share goes into the colour instead.
void CMessageBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QColor layer = m_look == Look::Plain ? QColor(Qt::black) : CSkinManager::getColor(32);
    if (!m_under.isNull()) {
        // The window system shows the layer opaque: tint the page under it.
        p.drawPixmap(rect(), m_under);
        layer.setAlphaF(0.5);
    }
    p.fillRect(rect(), layer);
}

void CMessageBox::paintFrame()
{
    QPainter p(m_frame);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    if (m_look == Look::Plain) {
        p.setBrush(QColor(28, 28, 28));
        p.drawRoundedRect(m_frame->rect().adjusted(0, 0, -1, -1), 5, 5);
    } else {
        const int r = CMainIni::getBoxDialogTitleArcR();
        p.setBrush(CSkinManager::getColor(32));
        // One pixel larger on each side, so the straight edges, softened by antialiasing, fall
        // outside the window.
        p.drawRoundedRect(m_frame->rect().adjusted(-1, -1, 1, 1), r, r, Qt::AbsoluteSize);
    }
}

// Runs at every resize because a mask does not scale with its window. The outline goes
// counter-clockwise in four quarter arcs, with 0 degrees at three o'clock: the top-left one starts
// at 90 degrees in (r, 0) and ends at 180 in (0, r). With r = 6 and a height of 200, the left side
// then runs down to y = 194.
void CMessageBox::maskFrame()
{
    const qreal r = m_look == Look::Plain ? 6 : CMainIni::getBoxDialogTitleArcR();
    const qreal w = m_frame->width();
    const qreal h = m_frame->height();
    QPainterPath path;
    path.moveTo(r, 0);
    path.arcTo(QRectF(0, 0, 2 * r, 2 * r), 90, 90);
    path.lineTo(0, h - r);
    path.arcTo(QRectF(0, h - 2 * r, 2 * r, 2 * r), 180, 90);
    path.lineTo(w - r, h);
    path.arcTo(QRectF(w - 2 * r, h - 2 * r, 2 * r, 2 * r), 270, 90);
    path.lineTo(w, r);
    path.arcTo(QRectF(w - 2 * r, 0, 2 * r, 2 * r), 0, 90);
    path.closeSubpath();
    m_frame->setMask(CPanelPainter::pathMask(m_frame->size(), path));
}

// Both are windows, so the frame is placed from the layer's position plus half the difference in
// size. A layer at (100, 50) of 800 by 600 puts a 300 by 200 frame at (350, 250). A frame larger
// than the layer gets a negative offset and sticks out evenly.
void CMessageBox::placeFrame()
{
    const QPoint at = pos() + QPoint((width() - m_frame->width()) / 2, (height() - m_frame->height()) / 2);
    m_frame->move(at);
}

void CMessageBox::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    placeFrame();
}

void CMessageBox::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Buttons or text may have been added since construction, so the frame is measured again
    // before it is centred.
    m_frame->adjustSize();
    placeFrame();
}

void CMessageBox::setVisible(bool visible)
{
    if (visible && !isVisible()) {
        // Window opacity needs a compositing manager; without one the layer
        // would hide the whole page, so it keeps a picture of the page
        // (taken before it covers it) and draws that tinted.
        const bool composited = g_compositorProbe ? g_compositorProbe() : screenIsComposited();
        // Dropped first, so that a picture from an earlier showing is not taken for a new one.
        m_under = QPixmap();
        if (!composited) {
            // The grab wants coordinates relative to the screen: a layer at x 2020 on a screen
            // that starts at 1920 gives 100. If it yields nothing, the parent's window is rendered
            // instead.
            if (QScreen *s = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen())
                m_under = s->grabWindow(0, x() - s->geometry().x(), y() - s->geometry().y(), width(), height());
            if (m_under.isNull() && parentWidget())
                m_under = parentWidget()->window()->grab(QRect(parentWidget()->window()->mapFromGlobal(pos()), size()));
        }
        // The layer is opaque only when there is a picture to draw; if both grabs failed, it keeps
        // the 0.5.
        setWindowOpacity(composited || m_under.isNull() ? 0.5 : 1.0);
    }
    QDialog::setVisible(visible);
    if (!visible || !isVisible())
        return;
    // The message is a window of its own, mapped once the layer is: transient
    // for the layer, the window manager keeps it above the layer (and so
    // above the layer's parent) instead of wherever it maps a new window.
    m_frame->winId();
    // The winId() call forces the native window into existence, as windowHandle() may be null
    // before it. The transient parent must be set before show() maps the frame.
    if (QWindow *frameWindow = m_frame->windowHandle())
        frameWindow->setTransientParent(windowHandle());
    m_frame->show();
    // The layer goes first; in the other order it would cover the message.
    raise();
    m_frame->raise();
    // The buttons and Escape live on the message, so it takes the focus.
    m_frame->activateWindow();
}

// An empty first text becomes a translated "OK", so there is at least one button. Empty later
// texts are skipped and leave no gap: with button1 empty and button2 given, button2 answers 1.
int CMessageBox::run(CMessageBox &box, const QString &button0, const QString &button1, const QString &button2)
{
    const QString first = button0.isEmpty() ? QCoreApplication::translate("QDialogButtonBox", "OK") : button0;
    box.addButton(first, QDialogButtonBox::ActionRole);
    if (!button1.isEmpty())
        box.addButton(button1, QDialogButtonBox::ActionRole);
    if (!button2.isEmpty())
        box.addButton(button2, QDialogButtonBox::ActionRole);
    // The hook receives the complete box before it has been shown, and its return value is passed
    // on as the answer.
    return g_execHook ? g_execHook(box) : box.exec();
}

// The box lives on the stack, so it and its frame are gone when the answer is returned. The two
// unnamed integers are ignored.
int CMessageBox::showMessageBox(QWidget *parent, int icon, const QString &title, const QString &text,
                                const QString &button0, const QString &button1, const QString &button2, int, int,
                                bool centreOnParent)
{
    CMessageBox box(icon, title, text, QDialogButtonBox::NoButton, parent, centreOnParent);
    return run(box, button0, button1, button2);
}

int CMessageBox::information(QWidget *parent, const QString &title, const QString &text, const QString &button0,
                             const QString &button1, const QString &button2, int a, int b, bool centreOnParent)
{
    return showMessageBox(parent, 1, title, text, button0, button1, button2, a, b, centreOnParent);
}

int CMessageBox::warning(QWidget *parent, const QString &title, const QString &text, const QString &button0,
                         const QString &button1, const QString &button2, int a, int b, bool centreOnParent)
{
    return showMessageBox(parent, 2, title, text, button0, button1, button2, a, b, centreOnParent);
}

int CMessageBox::question(QWidget *parent, const QString &title, const QString &text, const QString &button0,
                          const QString &button1, const QString &button2, int a, int b, bool centreOnParent)
{
    // 4 rather than 3, since 3 selects the critical picture in setIcon().
    return showMessageBox(parent, 4, title, text, button0, button1, button2, a, b, centreOnParent);
}

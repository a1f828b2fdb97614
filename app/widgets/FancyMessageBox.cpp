#include "FancyMessageBox.h"

#include "CMainIni.h"
#include "CSkinManager.h"

#include <QApplication>
#include <QAtomicPointer>
#include <QFontMetrics>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScreen>
#include <QThread>
#include <QWindow>

#include <algorithm>

namespace {

QAtomicPointer<FancyMessageBox> g_toast;

bool onGuiThread()
{
    return qApp && QThread::currentThread() == qApp->thread();
}

QFont toastFont(const QFont &base)
{
    QFont f = base;
    f.setBold(true);
    f.setPointSize(220 / SettingsKeys::CaptionHeight);
    return f;
}

// Over the middle of the window the user works in (the window system would
// put a new window at the screen's corner), else of the screen, and always
// wholly on that screen.
void placeOverActiveWindow(QWidget *toast)
{
    QWidget *owner = QApplication::activeWindow();
    if (owner == toast)
        owner = nullptr;
    QScreen *screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    QRect area = owner ? owner->frameGeometry() : QRect();
    if (screen && area.isEmpty())
        area = screen->availableGeometry();
    if (area.isEmpty())
        return;
    QRect box(QPoint(0, 0), toast->size());
    box.moveCenter(area.center());
    if (screen) {
        const QRect room = screen->availableGeometry();
        box.moveLeft(std::max(room.left(), std::min(box.left(), room.right() - box.width() + 1)));
        box.moveTop(std::max(room.top(), std::min(box.top(), room.bottom() - box.height() + 1)));
    }
    toast->move(box.topLeft());
}

} // namespace

FancyMessageBox::FancyMessageBox() : QLabel(nullptr)
{
    setup();
}

FancyMessageBox::FancyMessageBox(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    setup();
}

void FancyMessageBox::setup()
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool);
    setAttribute(Qt::WA_TranslucentBackground);
    // A notice: it never takes the focus from the window the user types in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedHeight(50);
    m_effect = new QGraphicsOpacityEffect(this);
    setGraphicsEffect(m_effect);
    m_fade = new QPropertyAnimation(this, "opacity", this);
    m_fade->setDuration(3000);
    m_fade->setKeyValueAt(0.0, 0.0);
    m_fade->setKeyValueAt(0.4, 1.0);
    m_fade->setKeyValueAt(0.9, 1.0);
    m_fade->setKeyValueAt(1.0, 0.0);
    connect(m_fade, &QPropertyAnimation::finished, this, &QWidget::hide);
    connect(this, &FancyMessageBox::signal_message, this, &FancyMessageBox::slot_message);
}

void FancyMessageBox::init()
{
    Instance();
}

FancyMessageBox *FancyMessageBox::Instance()
{
    FancyMessageBox *toast = g_toast.loadAcquire();
    if (toast || !onGuiThread())
        return toast;
    toast = new FancyMessageBox;
    g_toast.storeRelease(toast);
    return toast;
}

// The test programs' start of each test calls this (GUI thread) where the
// program has the toast: it lives as long as the process, and a text an
// earlier test left on it is not one this test raised (the declaration is
// theirs, so that programs without the toast link).
void ForgetToast()
{
    if (FancyMessageBox *toast = g_toast.loadAcquire()) {
        toast->setText(QString());
        toast->hide();
    }
}

void FancyMessageBox::showMessage(const QString &text)
{
    FancyMessageBox *toast = Instance();
    if (!toast || toast->thread() != QThread::currentThread()) {
        postMessage(text);
        return;
    }
    toast->showText(text);
}

void FancyMessageBox::postMessage(const QString &text)
{
    if (FancyMessageBox *toast = Instance()) {
        emit toast->signal_message(text);
        return;
    }
    // Not created yet and not on the GUI thread: let the GUI thread create it.
    if (qApp)
        QMetaObject::invokeMethod(
            qApp, [text] { Instance()->slot_message(text); }, Qt::QueuedConnection);
}

void FancyMessageBox::slot_message(const QString &text)
{
    showText(text);
}

void FancyMessageBox::showText(const QString &text)
{
    setText(text);
    const QFontMetrics fm(toastFont(font()));
    resize(fm.horizontalAdvance(text) + 20, 50);
    startFade();
}

void FancyMessageBox::followActiveWindow()
{
    // The toast belongs to the window the user works in: transient for it,
    // the window manager stacks it above that window, also when the window
    // is full screen, and never leaves it beneath.
    QWidget *owner = QApplication::activeWindow();
    if (!owner || owner == this)
        return;
    winId();
    QWindow *own = windowHandle();
    if (!own || own->transientParent() == owner->windowHandle())
        return;
    // The window manager reads WM_TRANSIENT_FOR when a window is mapped.
    if (isVisible())
        hide();
    own->setTransientParent(owner->windowHandle());
}

void FancyMessageBox::startFade()
{
    if (m_fade->state() == QAbstractAnimation::Running)
        m_fade->stop();
    followActiveWindow();
    placeOverActiveWindow(this);
    show();
    raise();
    setOpacity(0);
    m_fade->start();
}

double FancyMessageBox::opacity() const
{
    return m_effect->opacity();
}

void FancyMessageBox::setOpacity(double value)
{
    m_effect->setOpacity(value);
}

void FancyMessageBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, CSkinManager::getColor(36));
    gradient.setColorAt(1, CSkinManager::getColor(37));
    p.setPen(CSkinManager::getColor(35));
    p.setBrush(gradient);
    p.drawRect(0, 0, width() - 1, height() - 1);
    p.setPen(CSkinManager::getColor(35));
    p.setFont(toastFont(font()));
    p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
}

void FancyMessageBox::showEvent(QShowEvent *) {}

/*
 * Gives a borderless dialog its painted title band, rounded window mask, optional close button and
 * mouse dragging. The TitleLook chosen at construction is turned by titleHeight and cornerRadius
 * into the numbers that painting, masking and button placement share. The painting and mask
 * helpers are static and take the look as an argument, so a window of another class can wear the
 * same frame. Mouse events pass through m_mover before QDialog gets them.
 */
#include "CBoxDialog.h"

#include "CMainIni.h"
#include "CPanelPainter.h"
#include "CSkinManager.h"

#include <QBitmap>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

CBoxDialog::CBoxDialog(QWidget *parent, TitleLook look)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_mover(this), m_look(look)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
}

QToolButton *CBoxDialog::addTitleCloseButton()
{
    m_titleClose = new QToolButton(this);
    m_titleClose->setObjectName(QStringLiteral("SysClose"));
    m_titleClose->setFixedSize(20, 20);
    m_titleClose->setIcon(QIcon(CSkinManager::skinPath() + QStringLiteral("/buttons/sys_cls.png")));
    m_titleClose->setToolTip(tr("Close"));
    placeTitleCloseButton();
    return m_titleClose;
}

void CBoxDialog::placeTitleCloseButton()
{
    // Null until addTitleCloseButton has run, and resize events also reach dialogs without the
    // button. In the fixed look at width 400 the button lands at x 375 and y 7, as (35 - 20) / 2
    // drops the half.
    if (m_titleClose)
        m_titleClose->move(width() - 25, (titleHeight(m_look) - 20) / 2);
}

bool CBoxDialog::event(QEvent *event)
{
    // The subclass is known only once construction is over; polishing comes
    // before the style sheet is applied, so the name is in place for it.
    if (event->type() == QEvent::Polish && objectName().isEmpty())
        setObjectName(QStringLiteral("BoxDialog_") + QLatin1String(metaObject()->className()));
    return QDialog::event(event);
}

int CBoxDialog::titleHeight(TitleLook look)
{
    return look == TitleLook::FixedColours ? 35 : CMainIni::getBoxDialogTitleHeight();
}

int CBoxDialog::cornerRadius(TitleLook look)
{
    return look == TitleLook::FixedColours ? 15 : CMainIni::getBoxDialogTitleArcR();
}

void CBoxDialog::paintTitle(QWidget &widget, TitleLook look, const QString &title)
{
    const bool fixed = look == TitleLook::FixedColours;
    const int band = titleHeight(look);
    const int width = widget.width();
    // A widget can be painted on only during its paint event, so call this from there. The painter
    // is local and has ended before the caller starts any painting of its own.
    QPainter p(&widget);
    // The gradient ends at 65 pixels whatever the band's height.
    QLinearGradient gradient(0, 0, 0, 65);
    gradient.setColorAt(0, fixed ? QColor(233, 233, 233) : CSkinManager::getColor(27));
    gradient.setColorAt(1, fixed ? QColor(151, 151, 151) : CSkinManager::getColor(28));
    p.fillRect(QRect(1, 1, width - 2, band), gradient);
    p.setOpacity(0.6);
    p.fillRect(QRect(1, band, width - 2, 3), fixed ? QColor(Qt::gray) : CSkinManager::getColor(29));
    // Back to opaque, or the title text would be drawn at 60 percent like the strip.
    p.setOpacity(1);
    QFont f = widget.font();
    f.setPointSize(fixed ? 11 : CMainIni::getBoxDialogTitleTextFontSize());
    f.setBold(true);
    p.setFont(f);
    p.setPen(fixed ? QColor(Qt::black) : CSkinManager::getColor(31));
    p.drawText(QRect(1, 1, width - 2, band), Qt::AlignCenter | Qt::TextSingleLine, title);
}

QBitmap CBoxDialog::cornerMask(const QSize &size, TitleLook look)
{
    return CPanelPainter::roundedMask(size, cornerRadius(look));
}

void CBoxDialog::paintEvent(QPaintEvent *event)
{
    paintTitle(*this, m_look, windowTitle());
    QDialog::paintEvent(event);
}

void CBoxDialog::showEvent(QShowEvent *event)
{
    if (!m_keepPlace)
        QDialog::showEvent(event);
}

void CBoxDialog::resizeEvent(QResizeEvent *event)
{
    // The mask is a bitmap of one size; kept after a resize, it would clip a grown dialog to its
    // former outline.
    setMask(cornerMask(size(), m_look));
    placeTitleCloseButton();
    QDialog::resizeEvent(event);
}

void CBoxDialog::mousePressEvent(QMouseEvent *event)
{
    // A child that ignores a press, such as a label, hands it up to the dialog, so the position is
    // checked to keep that press from starting a drag.
    if (!childAt(event->position().toPoint()))
        m_mover.press(event);
    QDialog::mousePressEvent(event);
}

void CBoxDialog::mouseMoveEvent(QMouseEvent *event)
{
    m_mover.move(event);
    QDialog::mouseMoveEvent(event);
}

void CBoxDialog::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_mover.release();
    QDialog::mouseReleaseEvent(event);
}

#include "CBoxDialog.h"

#include "CMainIni.h"
#include "CPanelPainter.h"
#include "CSkinManager.h"

#include <QBitmap>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

CBoxDialog::CBoxDialog(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_mover(this)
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
    if (m_titleClose)
        m_titleClose->move(width() - 25, (CMainIni::getBoxDialogTitleHeight() - 20) / 2);
}

bool CBoxDialog::event(QEvent *event)
{
    // The subclass is known only once construction is over; polishing comes
    // before the style sheet is applied, so the name is in place for it.
    if (event->type() == QEvent::Polish && objectName().isEmpty())
        setObjectName(QStringLiteral("BoxDialog_") + QLatin1String(metaObject()->className()));
    return QDialog::event(event);
}

void CBoxDialog::paintEvent(QPaintEvent *event)
{
    const int band = CMainIni::getBoxDialogTitleHeight();
    QPainter p(this);
    QLinearGradient gradient(0, 0, 0, 65);
    gradient.setColorAt(0, CSkinManager::getColor(27));
    gradient.setColorAt(1, CSkinManager::getColor(28));
    p.fillRect(QRect(1, 1, width() - 2, band), gradient);
    p.setOpacity(0.6);
    p.fillRect(QRect(1, band, width() - 2, 3), CSkinManager::getColor(29));
    p.setOpacity(1);
    QFont f = font();
    f.setPointSize(CMainIni::getBoxDialogTitleTextFontSize());
    f.setBold(true);
    p.setFont(f);
    p.setPen(CSkinManager::getColor(31));
    p.drawText(QRect(1, 1, width() - 2, band), Qt::AlignCenter | Qt::TextSingleLine, windowTitle());
    p.end();
    QDialog::paintEvent(event);
}

void CBoxDialog::resizeEvent(QResizeEvent *event)
{
    setMask(CPanelPainter::roundedMask(size(), CMainIni::getBoxDialogTitleArcR()));
    placeTitleCloseButton();
    QDialog::resizeEvent(event);
}

void CBoxDialog::mousePressEvent(QMouseEvent *event)
{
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

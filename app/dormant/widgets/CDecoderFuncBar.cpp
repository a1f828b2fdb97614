/*
 * Builds a bar of three 42 x 42 skin-icon buttons over a painted panel and turns each click into a
 * signal of the bar. The button places and the outline are fixed pixel numbers for a bar of 300 x
 * 52, so they have to change together.
 */
#include "CDecoderFuncBar.h"

#include "CSkinManager.h"

#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace {

QToolButton *schemeButton(QWidget *parent, const QString &icon)
{
    auto *b = new QToolButton(parent);
    b->setFixedSize(42, 42);
    b->setIconSize(QSize(42, 42));
    b->setIcon(QIcon(CSkinManager::skinPath() + icon));
    b->setObjectName(QStringLiteral("NormalFunctionToolButton"));
    return b;
}

} // namespace

CDecoderFuncBar::CDecoderFuncBar(QWidget *parent) : QFrame(parent)
{
    m_save = schemeButton(this, QStringLiteral("/icon/PreProgramSave.png"));
    m_saveAs = schemeButton(this, QStringLiteral("/icon/PreProgramResave.png"));
    m_addTour = schemeButton(this, QStringLiteral("/icon/AddTourPlan.png"));
    resize(300, 52);
    connect(m_save, &QToolButton::clicked, this, &CDecoderFuncBar::savePreProgram);
    connect(m_saveAs, &QToolButton::clicked, this, &CDecoderFuncBar::saveAsPreProgram);
    connect(m_addTour, &QToolButton::clicked, this, &CDecoderFuncBar::addTourPlan);
}

void CDecoderFuncBar::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // The buttons stand 79 pixels apart, and the last one ends at 208 + 42 = 250, before the
    // panel's upper right corner begins to curve at 255.
    m_save->move(50, 0);
    m_saveAs->move(129, 0);
    m_addTour->move(208, 0);
}

void CDecoderFuncBar::paintEvent(QPaintEvent *)
{
    QPainterPath path;
    path.moveTo(265, 25);
    // Arc angles count counter-clockwise from three o'clock, so this quarter runs from (265, 25.5)
    // to (255, 20.5). The outline goes on leftwards along the top, down the left side and back
    // along the wider bottom.
    path.arcTo(QRectF(245, 20.5, 20, 10), 0, 90);
    path.lineTo(45, 21);
    path.arcTo(QRectF(35, 20, 20, 10), 90, 90);
    path.lineTo(20, 45);
    path.arcTo(QRectF(20, 40, 10, 10), 180, 90);
    path.lineTo(275, 50);
    path.arcTo(QRectF(270, 40, 10, 10), 270, 90);
    path.closeSubpath();

    QLinearGradient gradient(0, 0, 0, 52);
    gradient.setColorAt(0, QColor(42, 68, 63));
    gradient.setColorAt(1, QColor(25, 25, 25));
    QPainter painter(this);
    QPen pen = painter.pen();
    pen.setColor(Qt::red);
    pen.setWidth(2);
    painter.setPen(pen);
    painter.setBrush(gradient);
    painter.drawPath(path);
}

/*
 * Declares an abstract caption bar that keeps its title, colour, alignment and maximized flag
 * itself, and hands out its three tool buttons through accessors. Minimize, maximize and close are
 * pure virtual slots, so a subclass must supply all three before it can be created.
 */
#pragma once

#include "CWindowMover.h"

#include <QFrame>
#include <QPixmap>

class QToolButton;

// The common title bar of the frameless windows: logo, title, system buttons,
// drag to move and double click to maximize. What the buttons do is left to
// the subclasses.
class CTitleBar : public QFrame
{
    Q_OBJECT
public:
    explicit CTitleBar(QWidget *parent);

    void initSkin(const QString &skinPath);
    void setTitleAlignment(Qt::Alignment alignment);
    void setTitleColor(const QColor &color);
    void setMinButtonHidden(bool hidden);
    void hideMaxButton();

    QString title() const { return m_title; }
    bool isMaximized() const { return m_maximized; }
    QToolButton *minButton() const { return m_min; }
    QToolButton *maxButton() const { return m_max; }
    QToolButton *closeButton() const { return m_close; }

public slots:
    void setTitle(const QString &title);
    virtual void onMinimal() = 0;
    virtual void onMaxNormal(bool checked) = 0;
    // Forwards to the virtual overload with false. A subclass that overrides onMaxNormal(bool)
    // hides this one for calls made through the subclass type, unless it adds a using declaration.
    void onMaxNormal() { onMaxNormal(false); }
    virtual void onClose() = 0;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    QWidget *m_window;
    bool m_maximized = false;
    QRect m_normalGeometry;
    QColor m_titleColor = Qt::black;
    QString m_title = QStringLiteral("test title");
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
    QPixmap m_logo;
    // Holds no window by default, and its press() returns false until it is given one.
    CWindowMover m_mover;
    QSize m_sysButtonSize = QSize(20, 20);
    QToolButton *m_min;
    QToolButton *m_max;
    QToolButton *m_close;
    bool m_minHidden = false;
};

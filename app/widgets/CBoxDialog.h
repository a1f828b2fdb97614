#pragma once

#include "CWindowMover.h"

#include <QBitmap>
#include <QDialog>

class QToolButton;

// The frame of the skinned dialog boxes: no system frame, a title band in the
// skin's colours, rounded corners, and moved by dragging any spot where no
// child widget lies. Its object name, the style sheet's selector, is
// "BoxDialog_" + the class name (of a dialog class that has Q_OBJECT) unless
// the dialog sets one itself.
class CBoxDialog : public QDialog
{
    Q_OBJECT
public:
    // Skinned: the band in the skin's colours at the height, corner radius
    // and font size of the settings. FixedColours: a grey band 35 pixels
    // high, black bold 11-point title, corner radius 15, whatever the skin.
    enum class TitleLook
    {
        Skinned,
        FixedColours
    };

    explicit CBoxDialog(QWidget *parent = nullptr, TitleLook look = TitleLook::Skinned);

    TitleLook titleLook() const { return m_look; }
    static int titleHeight(TitleLook look);
    static int cornerRadius(TitleLook look);
    // The title band and its separator strip over the top of widget, with
    // title centred in the band; nothing below it.
    static void paintTitle(QWidget &widget, TitleLook look, const QString &title);
    // The window mask of the look for a widget of that size.
    static QBitmap cornerMask(const QSize &size, TitleLook look);

protected:
    // A dialog of the device configuration family stays where it was placed
    // when shown (no centring over its parent).
    void setKeepsPlaceOnShow(bool keep) { m_keepPlace = keep; }

    // The close button at the right end of the title band ("SysClose",
    // 20 x 20, 25 pixels from the right edge); it keeps its place when the
    // dialog is resized. The caller connects its clicked().
    QToolButton *addTitleCloseButton();

    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void placeTitleCloseButton();

    CWindowMover m_mover;
    QToolButton *m_titleClose = nullptr;
    TitleLook m_look = TitleLook::Skinned;
    bool m_keepPlace = false;
};

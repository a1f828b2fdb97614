#pragma once

#include <QDialog>

// A picture dialog with the skinned title band of the dialog frame, its
// window title as the painted title, and, when rounded, the frame's rounded
// corners; unlike the frame it cannot be dragged by its inside, and it keeps
// the window flags it is given.
class CTitledDialog : public QDialog
{
    Q_OBJECT
public:
    CTitledDialog(QWidget *parent, Qt::WindowFlags flags, bool rounded);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool m_rounded;
};

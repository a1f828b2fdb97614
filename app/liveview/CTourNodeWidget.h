#pragma once

#include "HalvoClient.h"

#include <QWidget>

class CTourNodeWnd;
class QLabel;
class QToolButton;

// One tour on the tour page: caption, layout miniature (click to edit) and
// a close button (click to remove).
class CTourNodeWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CTourNodeWidget(QWidget *parent);

    void setProject(int index, const Halvo_ProjectInfo &project);
    int index() const { return m_index; }
    QLabel *caption() const { return m_caption; }
    CTourNodeWnd *miniature() const { return m_wnd; }
    QToolButton *closeButton() const { return m_close; }

signals:
    void edit(int index);
    void remove(int index);

public slots:
    void onClose();
    void onEdit();

private:
    int m_index = -1;
    QLabel *m_caption;
    CTourNodeWnd *m_wnd;
    QToolButton *m_close;
};

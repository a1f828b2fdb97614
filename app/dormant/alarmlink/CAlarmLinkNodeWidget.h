#pragma once

#include "AlarmLinkSetInfo.h"

#include <QWidget>

class CTourNodeWnd;
class QLabel;
class QToolButton;

// One entry of a list of alarm-link projects: a title with a close button
// over a miniature of the project's window layout. A click on the miniature
// asks for the project to be edited, the close button for it to be removed;
// both name the project by its index.
class CAlarmLinkNodeWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CAlarmLinkNodeWidget(QWidget *parent);

    void setProject(int nIndex, const AlarmLinkSetInfo &info);

    int projectIndex() const { return m_index; }
    QLabel *titleLabel() const { return m_title; }
    QToolButton *closeButton() const { return m_close; }
    CTourNodeWnd *miniature() const { return m_miniature; }

signals:
    void edit(int index);
    void remove(int index);

public slots:
    void onClose();
    void onEdit();

private:
    QLabel *m_title;
    QToolButton *m_close;
    CTourNodeWnd *m_miniature;
    int m_index = -1;
};

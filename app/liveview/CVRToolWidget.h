#pragma once

#include <QWidget>

class QButtonGroup;
class QGridLayout;
class QToolButton;

// The fisheye tool: picture buttons for the camera's mount and the dewarped
// display shape. It offers the buttons that fit the fisheye kind, keeps one
// checked and emits the chosen mount and shape.
class CVRToolWidget : public QWidget
{
    Q_OBJECT
public:
    CVRToolWidget(int fishKind, int mount, int shape, QWidget *parent);

    void setState(int mount, int shape);
    void setSmallButtons(int mode);
    // 1 for the two-row kinds, 2 for the one-row kinds, 0 otherwise.
    int rowLayout() const;

    int mount() const { return m_mount; }
    int shape() const { return m_shape; }
    QToolButton *ceilingButton() const { return m_ceiling; }
    QToolButton *wallButton() const { return m_wall; }
    QButtonGroup *shapeGroup() const { return m_group; }

signals:
    void sig_setVRMountAndShapeType(int mount, int shape);

public slots:
    void onBtnClicked(int id);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QToolButton *makeButton(const QString &picture, const QString &tip);
    void addShape(int row, int column, int mount, int shape, const char *picture = nullptr);

    int m_kind;
    int m_mount = 0;
    int m_shape = 0;
    int m_sizeMode = -1;
    QGridLayout *m_layout;
    QButtonGroup *m_group;
    QToolButton *m_ceiling = nullptr;
    QToolButton *m_wall = nullptr;
};

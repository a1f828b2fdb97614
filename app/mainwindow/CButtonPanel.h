#pragma once

#include <QIcon>
#include <QWidget>

class QButtonGroup;
class QGroupBox;
class FlowLayout;
class QLabel;

// A titled row of picture buttons with a tip line that shows the hovered
// button's tip. Used by the home page and the device configuration menu.
// Buttons that do not fit the width go on to a further row.
class CButtonPanel : public QWidget
{
    Q_OBJECT
public:
    explicit CButtonPanel(QWidget *parent = nullptr);

    int appendButton(const QString &title, const QString &tip, const QIcon &icon, int id, const QSize &size,
                     const QString &key);
    void setButtonHidden(int id, bool hidden);
    void setTitle(const QString &title);
    QButtonGroup *buttonGroup() const { return m_group; }
    QLabel *tipLabel() const { return m_tip; }

signals:
    void btnClicked(int id);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QGroupBox *m_box;
    FlowLayout *m_row;
    QLabel *m_tip;
    QButtonGroup *m_group;
};

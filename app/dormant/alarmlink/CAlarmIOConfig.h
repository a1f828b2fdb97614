#pragma once

#include <QWidget>

class CConfigPageBase;
class QTabWidget;
class QToolButton;

// The alarm input and alarm output pages of a device side by side as two
// tabs, with Apply, OK and Cancel under them. Each showing starts from fresh
// pages, which read their records themselves; Apply asks the visible page to
// save.
class CAlarmIOConfig : public QWidget
{
    Q_OBJECT
public:
    explicit CAlarmIOConfig(QWidget *parent = nullptr);

    void setChildrenEnabled(bool on);
    QTabWidget *tabs() const { return m_tabs; }
    QToolButton *applyButton() const { return m_apply; }
    QToolButton *okButton() const { return m_ok; }
    QToolButton *cancelButton() const { return m_cancel; }

signals:
    void returnToMainPanel();

public slots:
    void onOk();
    void onApply();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QTabWidget *m_tabs;
    QToolButton *m_apply;
    QToolButton *m_ok;
    QToolButton *m_cancel;
};

#pragma once

#include <QDialog>

class CWindow;

// A half-transparent dark backdrop over which its own frameless window (a
// separate top-level window with rounded corners) is centred.
class CFancyDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CFancyDialog(QWidget *parent = nullptr);

    CWindow *window() const { return m_window; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void centreWindow();

    CWindow *m_window;
};

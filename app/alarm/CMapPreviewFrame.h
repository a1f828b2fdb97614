#pragma once

#include <QDialog>
#include <QPoint>

class CDialogTitle;
class CVideoWnd;

// The small live-video window of the e-map: one video window of its own,
// registered with the library as window 384 + index, on top of every
// other window. GUI thread only.
class CMapPreviewFrame : public QDialog
{
    Q_OBJECT
public:
    static constexpr int WindowNumberOrigin = 384;

    CMapPreviewFrame(QWidget *parent, int index, int number, const QString &text);

    // Shows the channel at a screen position; a running preview of another
    // device or channel is stopped first.
    void startPreview(int device, const QPoint &position, int windowOffset, int channel);
    void stopPreview() { onClosed(); }

    int device() const { return m_device; }
    int channel() const { return m_channel; }
    int windowNumber() const { return WindowNumberOrigin + m_index; }
    CVideoWnd *grid() const { return m_grid; }

public slots:
    void onClosed();

private:
    int m_device = 0;
    int m_channel = 0;
    int m_index = 0;
    int m_number = 0;
    QString m_text;
    CDialogTitle *m_title = nullptr;
    CVideoWnd *m_grid = nullptr;
};

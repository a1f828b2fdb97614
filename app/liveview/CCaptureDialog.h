#pragma once

#include <QDialog>
#include <QImage>
#include <QString>

class QGroupBox;
class QLabel;
class QLineEdit;
class QTextEdit;

// Shows a snapshot just taken with its device, channel, time, format, size
// and folder; Save accepts (the caller keeps the file), Cancel rejects.
// The dialog never writes, moves or deletes files.
class CCaptureDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CCaptureDialog(QWidget *parent);

    // 0 when the picture was loaded, -1 when not (the third value is not used).
    int setCapture(long device, int channel, int third, const QString &path);

    // Fills a dialog with the snapshot and runs it: its result (1 Save), or
    // -1 when the picture cannot be loaded.
    static int run(long device, int channel, int third, const QString &path);

    // The picture format named by the file's suffix, case-insensitively;
    // empty for a suffix that names none.
    static QString formatOf(const QString &path);

    QString deviceText() const;
    QString channelText() const;
    QString timeText() const;
    QString formatText() const;
    QString sizeText() const;
    QString savePathText() const;
    QString titleText() const;

public slots:
    void onSavePicure();
    void onBrowseSavePath();
    void onCancel();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QGroupBox *m_group;
    QLabel *m_picture;
    QLabel *m_device;
    QLabel *m_channel;
    QLabel *m_time;
    QLabel *m_format;
    QLabel *m_size;
    QLineEdit *m_savePath;
    QString m_path;
    bool m_loaded = false;
    QImage m_image;
};

#pragma once

#include <QByteArray>
#include <QFrame>
#include <QString>

// The frame inside a render surface. Kind 0 is the video frame whose native
// window the core library draws into (its native id is the window handle);
// kind 1 is the image overlay. The library's fisheye renderer connects to the
// four signals below by name, so their names and arguments are fixed.
class CVideoFrame : public QFrame
{
    Q_OBJECT
public:
    CVideoFrame(QWidget *parent, int kind);

    int kind() const { return m_kind; }
    bool hasPicture() const { return m_hasPicture; }
    int pictureWidth() const { return m_width; }
    int pictureHeight() const { return m_height; }
    int pictureLength() const { return m_length; }
    const QByteArray &picture() const { return m_buffer; }
    bool showImage() const { return m_showImage; }
    QString imagePath() const { return m_imagePath; }

signals:
    void setWndStatus(int status);
    void sig_setVRFishType(int kind, int mount, int shape);
    void sig_setVRMountAndShapeType(int mount, int shape);
    void sig_vrMouseEventType(int type, int x, int y, int flag);

public slots:
    // buffer 0 clears the picture and frees it, 1 clears it and keeps the
    // memory, anything else is the address of length bytes of picture.
    void slot_BufferChanged(ulong buffer, int width, int height, int length);
    void slot_setImageBack(int show, int, QString caption, QString imagePath, QString note, char *, char *);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_kind;
    int m_width = 0;
    int m_height = 0;
    int m_length = 0;
    bool m_hasPicture = false;
    QByteArray m_buffer;
    QString m_caption;
    QString m_imagePath;
    QString m_note;
    bool m_showImage = false;
};

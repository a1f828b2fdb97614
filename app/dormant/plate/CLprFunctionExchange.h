#pragma once

#include <QObject>

class CGlobalLogic;

// One page's exchange of one function code with a licence-plate camera. It
// remembers the device and channel each request went to and passes on only
// the answer to that request: another camera's or channel's answer, or a
// second page's, never fills this page. The record lent with a read must
// stay alive and unchanged until the answer.
class CLprFunctionExchange : public QObject
{
    Q_OBJECT
public:
    CLprFunctionExchange(int code, QObject *parent);

    void setDeviceChannel(long device, int channel);
    long device() const { return m_device; }
    int channel() const { return m_channel; }
    int code() const { return m_code; }
    bool readPending() const { return m_read.pending; }
    bool writePending() const { return m_write.pending; }

    // Queue the request; false when the library refused it at once (no
    // answer will come). The list operations carry their operation value
    // (which their answer names in the channel's place) and a file path.
    bool read(void *record, int length, int operation = 0, const char *text = nullptr);
    bool write(const void *record, int length);

signals:
    void readAnswered(int result);
    void writeAnswered(int result);

private:
    struct Asked
    {
        bool pending = false;
        long device = 0;
        int channel = 0;
        const void *record = nullptr; // lent to the library until the answer
    };
    bool matches(Asked &asked, long device, int channel, int code);
    void onRead(long device, int channel, int code, int result);
    void onWrite(long device, int channel, int code, int result);

    const int m_code;
    long m_device = 0;
    int m_channel = 0;
    Asked m_read, m_write;
};
